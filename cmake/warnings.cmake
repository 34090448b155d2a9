# The warning flags of our own code, for the main build and the fuzz project:
# it builds warning-free; third-party code does not get these flags.
add_library(qnl_warnings INTERFACE)
target_compile_options(qnl_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Werror)
