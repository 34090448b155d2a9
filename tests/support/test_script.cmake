# What the test scripts CTest runs with `cmake -P` share: a sample data file, a
# case the host does not allow, and checks of a file afterwards. WINDOWS is
# set for the Windows build, whose programs WINE_RUN starts under Wine, where
# the host's root is drive Z:; both are empty for the native build.

# Ends the case as skipped (CTest looks for "SKIPPED:"). A macro, so that its
# return() ends the script; inside a function it would end only the function
# and the case would go on, so it refuses to be called there.
macro(skip why)
  if(CMAKE_CURRENT_FUNCTION)
    message(FATAL_ERROR "skip() in ${CMAKE_CURRENT_FUNCTION}() would not stop the case")
  endif()
  message("SKIPPED: ${why}")
  return()
endmacro()

# The host path as the program under test sees it.
function(program_path path out)
  if(WINDOWS)
    set(${out} Z:${path} PARENT_SCOPE)
  else()
    set(${out} ${path} PARENT_SCOPE)
  endif()
endfunction()

# Writes an old data file of `records` generated records to `file`, or the
# unusual old file a make_sample case name (unusual-N) stands for.
function(sample records file)
  program_path(${file} path)
  execute_process(COMMAND ${WINE_RUN} ${MAKE_SAMPLE} ${records} ${path} RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "make_sample ${records} ${file} failed: ${code}")
  endif()
endfunction()

# Runs the command after the exit code and the pattern its output must match;
# leaves the output in `out` and the error stream in `err` for further checks.
function(expect_exit want_code want_output)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE err)
  if(NOT code STREQUAL want_code OR NOT output MATCHES "${want_output}")
    list(JOIN ARGN " " line)
    message(FATAL_ERROR "${line}\nexit ${code}, want ${want_code}\noutput: ${output}\n"
                        "want output matching: ${want_output}\nerrors: ${err}")
  endif()
  set(out "${output}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_size file bytes)
  file(SIZE ${file} size)
  if(NOT size EQUAL bytes)
    message(FATAL_ERROR "${file}: ${size} bytes, want ${bytes}")
  endif()
endfunction()

# Fails unless file still holds the bytes whose SHA-256 sum is `before`.
function(expect_same_bytes file before what)
  file(SHA256 ${file} after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "${what} changed")
  endif()
endfunction()
