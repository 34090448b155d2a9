// Preloaded into Wine's 32-bit loader where qemu-i386 runs it (a kernel without
// 32-bit support). qemu 7.2 takes MAP_FIXED_NOREPLACE for a mere hint and maps
// elsewhere, so the loader never gets the address space it reserves, and
// Debian ships no wine-preloader that would reserve it otherwise. This gives
// the flag its kernel meaning back: a mapping that did not land where it was
// asked for fails with EEXIST. Where the kernel honours the flag it changes
// nothing; the x86-64 build only keeps 64-bit processes quiet about the
// preload.
#define _GNU_SOURCE
#include <errno.h>
#include <stdint.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

static void* RawMap(void* addr, size_t length, int prot, int flags, int fd, uint64_t offset) {
#ifdef SYS_mmap2
  // mmap2 counts the offset in pages.
  if (offset & 4095) {
    errno = EINVAL;
    return MAP_FAILED;
  }
  return (void*)syscall(SYS_mmap2, addr, length, prot, flags, fd, (unsigned long)(offset >> 12));
#else
  return (void*)syscall(SYS_mmap, addr, length, prot, flags, fd, (long)offset);
#endif
}

static void* MapNoReplace(void* addr, size_t length, int prot, int flags, int fd, uint64_t offset) {
  void* mapped = RawMap(addr, length, prot, flags, fd, offset);
  if (mapped != MAP_FAILED && (flags & MAP_FIXED_NOREPLACE) && !(flags & MAP_FIXED) &&
      mapped != addr) {
    syscall(SYS_munmap, mapped, length);
    errno = EEXIST;
    return MAP_FAILED;
  }
  return mapped;
}

void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
  return MapNoReplace(addr, length, prot, flags, fd, (uint64_t)(unsigned long)offset);
}

void* mmap64(void* addr, size_t length, int prot, int flags, int fd, off64_t offset) {
  return MapNoReplace(addr, length, prot, flags, fd, (uint64_t)offset);
}
