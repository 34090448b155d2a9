// The digests a provider compares with sha256sum and certutil -hashfile.
#include "sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch_directory.h"

namespace qnl::testing {
namespace {

TEST(Sha256, GivesTheStandardDigestsOfMemoryAndOfFiles) {
  const std::string million_a(1'000'000, 'a');
  const struct {
    const char* name;
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // More than one read piece of a file.
      {"a million a", million_a + million_a,
       "bcf7f9d1b4311c3352e60502255ce09a6744df84e8f2c89f79c4b5d74933a95a"},
  };
  ScratchDirectory dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sha256 hash;
    // Fed in two parts: a digest does not depend on the pieces.
    hash.Update(c.bytes.data(), c.bytes.size() / 3);
    hash.Update(c.bytes.data() + c.bytes.size() / 3, c.bytes.size() - c.bytes.size() / 3);
    EXPECT_EQ(hash.HexDigest(), c.digest);
    WriteBytes(dir / "datei", c.bytes);
    EXPECT_EQ(FileSha256(NativeFileSystem(), dir / "datei"), c.digest);
  }
  EXPECT_EQ(FileSha256(NativeFileSystem(), dir / "fehlt"), "");
}

}  // namespace
}  // namespace qnl::testing
