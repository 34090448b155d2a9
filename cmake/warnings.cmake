# The warning flags of our own code, for the main build and the fuzz project;
# third-party code does not get these flags. Warnings stop the build only in
# the presets CI runs (CMAKE_COMPILE_WARNING_AS_ERROR), never a user's own.
add_library(qnl_warnings INTERFACE)
target_compile_options(qnl_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
