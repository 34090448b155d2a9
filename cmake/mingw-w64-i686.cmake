# Windows 32-bit (i686): the programs that are released, for 32- and 64-bit
# Windows alike.
set(QNL_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
