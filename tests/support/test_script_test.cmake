# The shared helpers of the test scripts: a skipped case stops where skip() is
# called, and skip() refuses a place where it could not stop the case.
# Called by CTest with WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(helpers ${CMAKE_CURRENT_LIST_DIR}/test_script.cmake)

# Runs the script body after the include; checks the exit code and the output.
function(expect_script name body want_code want_output)
  file(WRITE ${WORK}/${name}.cmake "include(${helpers})\n${body}")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK}/${name}.cmake RESULT_VARIABLE code
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT code STREQUAL want_code OR NOT out MATCHES "${want_output}" OR out MATCHES "went on")
    message(FATAL_ERROR "${name}: exit ${code}, want ${want_code}\n${out}")
  endif()
  message("${name}: ${out}")
endfunction()

expect_script(at_top_level [=[
set(code 32)
if(NOT code EQUAL 0)
  skip("no tmpfs here")
endif()
file(WRITE ${CMAKE_CURRENT_LIST_DIR}/filler "went on")
message(FATAL_ERROR "went on")
]=] 0 "^SKIPPED: no tmpfs here\n$")
if(EXISTS ${WORK}/filler)
  message(FATAL_ERROR "the skipped case went on and wrote its file")
endif()

expect_script(in_a_function [=[
function(mount_small_disk)
  skip("no tmpfs here")
endfunction()
mount_small_disk()
]=] 1 "skip\\(\\) in mount_small_disk\\(\\) would not stop the case")
