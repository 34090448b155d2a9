# Windows x86-64: built beside the released 32-bit programs so that neither
# word size hides a fault.
set(QNL_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
