# 64-bit file offsets in every POSIX build, a 32-bit one too: without them
# off_t has 32 bits there and no file past 2 GiB can be read or written.
if(NOT WIN32)
  add_compile_definitions(_FILE_OFFSET_BITS=64)
endif()
