# Runs qnlconv in a scratch directory and checks its exit code and output.
# Called by CTest with QNLCONV, MAKE_SAMPLE, EMULATOR (empty for native), WORK,
# VERSION (the project's), CASE.
set(dir ${WORK}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
set(arg ${dir})
if(EMULATOR)
  set(arg Z:${dir})  # Wine sees the host's root as drive Z:
endif()

function(run_qnlconv expected_code expected_output)
  execute_process(COMMAND ${EMULATOR} ${QNLCONV} ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expected_code OR NOT out MATCHES "${expected_output}")
    message(FATAL_ERROR "qnlconv ${ARGN}: exit ${code}, want ${expected_code}\n"
                        "output: ${out}\nerrors: ${err}\nwanted output matching: ${expected_output}")
  endif()
endfunction()

function(expect_size file bytes)
  file(SIZE ${file} size)
  if(NOT size EQUAL bytes)
    message(FATAL_ERROR "${file}: ${size} bytes, want ${bytes}")
  endif()
endfunction()

if(CASE STREQUAL "help")
  foreach(option --help -h /?)
    run_qnlconv(0 "Aufruf: qnlconv \\[VERZEICHNIS\\].*quirnel.qnb.*4 falscher Aufruf" ${option})
  endforeach()
elseif(CASE STREQUAL "version")
  string(REPLACE "." "\\." version "${VERSION}")
  run_qnlconv(0 "^qnlconv ${version}\n$" --version)
elseif(CASE STREQUAL "bad_option")
  # A usage error has an exit code of its own: 1 means the data file was looked at.
  run_qnlconv(4 "^$" --force)
  run_qnlconv(4 "^$" ${arg} ${arg})
elseif(CASE STREQUAL "missing")
  run_qnlconv(1 "^Nichts geändert: quirnel.qnl nicht gefunden.\n$" ${arg})
elseif(CASE STREQUAL "converted" OR CASE STREQUAL "second_run")
  execute_process(COMMAND ${EMULATOR} ${MAKE_SAMPLE} 10 ${arg}/quirnel.qnl RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "make_sample failed: ${code}")
  endif()
  run_qnlconv(0 "^Datei wurde konvertiert\n$" ${arg})
  expect_size(${dir}/quirnel.qnl 118240)
  expect_size(${dir}/quirnel.qnb 1840)
  if(CASE STREQUAL "second_run")
    run_qnlconv(1 "bereits konvertiert" ${arg})
    expect_size(${dir}/quirnel.qnl 118240)
    expect_size(${dir}/quirnel.qnb 1840)
  endif()
endif()
