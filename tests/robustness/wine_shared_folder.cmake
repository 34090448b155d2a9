# A data folder that several workstations share, staged under Wine: helper
# processes stand for the old program at another workstation, a second Wine
# prefix for a second workstation (its own Wine server: no share modes between
# the two, only the host's record locks), the native qnlconv for a Linux client.
# Each case runs in a drive folder (Z:) and in a share (\\server\daten, a link
# in the prefix's dosdevices/unc).
# Called by CTest with WINE_RUN, QNLCONV, MAKE_SAMPLE, HOLD_FILE, OTHER_PROGRAM,
# NATIVE_QNLCONV, WORK, CASE (the case, then _drive or _unc).
#
# Every case ends one of two ways, and the script checks which:
#   converted        quirnel.qnl is exactly the conversion of quirnel.qnb (the
#                    check of a second run says so), and quirnel.qnb holds every
#                    record the others wrote before the run took the file;
#   nothing changed  quirnel.qnl holds every record anyone wrote, and there is
#                    no quirnel.qnb.
include(${CMAKE_CURRENT_LIST_DIR}/../support/test_script.cmake)
string(REGEX REPLACE "_(drive|unc)$" "" what ${CASE})
string(REGEX MATCH "(drive|unc)$" where ${CASE})
set(share ${WORK}/share)
set(dir ${share}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
set(data ${dir}/quirnel.qnl)
set(backup ${dir}/quirnel.qnb)
set(records 20000)

# The second workstation: a prefix of its own, made once.
set(prefix2 ${WORK}/prefix2)
get_filename_component(wine_run ${WINE_RUN} DIRECTORY)
if(NOT EXISTS ${prefix2}/system.reg)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${prefix2} ${WINE_RUN} wineboot -i
                  OUTPUT_QUIET ERROR_QUIET)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${prefix2} ${WINE_RUN} cmd /c exit
                OUTPUT_QUIET ERROR_QUIET)
set(first_prefix $ENV{WINEPREFIX})
if(NOT first_prefix)
  get_filename_component(first_prefix ${wine_run}/../build/wineprefix ABSOLUTE)
endif()
foreach(prefix ${first_prefix} ${prefix2})
  file(MAKE_DIRECTORY ${prefix}/dosdevices/unc/server)
  file(REMOVE ${prefix}/dosdevices/unc/server/daten)
  file(CREATE_LINK ${share} ${prefix}/dosdevices/unc/server/daten SYMBOLIC)
endforeach()

if(where STREQUAL "unc")
  set(win_dir "\\\\server\\daten\\${CASE}")
else()
  set(win_dir "Z:${dir}")
  string(REPLACE "/" "\\" win_dir "${win_dir}")
endif()
set(win_data "${win_dir}\\quirnel.qnl")
set(win_lock "${win_dir}\\quirnel.lck")

sample(${records} ${data})
file(SHA256 ${data} original)

# Checks the two outcomes; expects `others` records written by the others
# before the run took the file.
function(expect_one_outcome code out others)
  math(EXPR old_size "(${records} + ${others}) * 184")
  math(EXPR new_size "(${records} + ${others}) * 11824")
  if(EXISTS ${dir}/quirnel.lck)
    message(FATAL_ERROR "the lock file was left\n${out}")
  endif()
  if(code EQUAL 0)
    file(SIZE ${backup} size)
    if(NOT size EQUAL old_size)
      message(FATAL_ERROR "converted, but quirnel.qnb has ${size} bytes, want ${old_size}\n${out}")
    endif()
    if(others EQUAL 0)
      file(SHA256 ${backup} kept)
      if(NOT kept STREQUAL original)
        message(FATAL_ERROR "converted, but quirnel.qnb is not the original\n${out}")
      endif()
    endif()
    execute_process(COMMAND ${WINE_RUN} ${QNLCONV} -p Z:${dir} OUTPUT_VARIABLE check)
    file(SIZE ${data} size)
    if(NOT check MATCHES "Bereits konvertiert" OR NOT size EQUAL new_size)
      message(FATAL_ERROR "converted, but quirnel.qnl (${size} bytes, want ${new_size}) is not "
                          "the conversion of quirnel.qnb\n${out}\n${check}")
    endif()
    message("converted: ${out}")
  elseif(code EQUAL 5)
    file(SIZE ${data} size)
    if(EXISTS ${backup} OR NOT size EQUAL old_size)
      message(FATAL_ERROR "nothing changed, but quirnel.qnl has ${size} bytes, want ${old_size}, "
                          "or a quirnel.qnb was left\n${out}")
    endif()
    message("nothing changed: ${out}")
  else()
    message(FATAL_ERROR "exit ${code}\n${out}")
  endif()
endfunction()

if(what STREQUAL "appending" OR what STREQUAL "writing_new_file")
  # The other program works during the whole run; it stops when the run's lock
  # file has come and gone.
  if(what STREQUAL "appending")
    set(mode append)
  else()
    set(mode write)
  endif()
  file(WRITE ${dir}.sh [=[
"$1" "$2" "$3" "$4" "$8" > "$6.other" &
for i in $(seq 100); do grep -q started "$6.other" && break; sleep 0.1; done
"$1" "$5" "$7" > "$6.run"
code=$?
touch "$6/quirnel.lck.stop"
wait
echo "$code"
cat "$6.other" "$6.run"
]=])
  execute_process(COMMAND sh ${dir}.sh ${WINE_RUN} ${OTHER_PROGRAM} ${mode} ${win_data}
                          ${QNLCONV} ${dir} ${win_dir} ${win_lock} OUTPUT_VARIABLE out)
  file(REMOVE ${dir}/quirnel.lck.stop)
  if(NOT out MATCHES "^([0-9]+)\nstarted\nwritten ([0-9]+)\n")
    message(FATAL_ERROR "${out}")
  endif()
  set(code ${CMAKE_MATCH_1})
  set(written ${CMAKE_MATCH_2})
  if(mode STREQUAL "write")
    if(written GREATER 0)
      message(FATAL_ERROR "another program wrote into the new quirnel.qnl during the run\n${out}")
    endif()
    expect_one_outcome(${code} "${out}" 0)
  else()
    expect_one_outcome(${code} "${out}" ${written})
  endif()
elseif(what STREQUAL "held_shared")
  # The old program holds the data file open, reading and writing shared, for
  # longer than the run waits.
  file(WRITE ${dir}.sh [=[
"$1" "$2" "$3" 8 shared > "$4.held" &
for i in $(seq 50); do grep -q held "$4.held" && break; sleep 0.2; done
"$1" "$5" "$6"
code=$?
wait
echo "$code"
]=])
  execute_process(COMMAND sh ${dir}.sh ${WINE_RUN} ${HOLD_FILE} ${win_data} ${dir} ${QNLCONV}
                          ${win_dir} OUTPUT_VARIABLE out)
  if(NOT out MATCHES "\n([0-9]+)\n$")
    message(FATAL_ERROR "${out}")
  endif()
  expect_one_outcome(${CMAKE_MATCH_1} "${out}" 0)
elseif(what STREQUAL "two_prefixes" OR what STREQUAL "native_beside_wine")
  # First a run of this prefix holds the lock (the holder takes it as a run
  # does) and a run at the other workstation comes: the lock file alone must
  # keep it out. Then two runs start, the second once the first one's lock file
  # is there: one converts, the other changes nothing. Which one is open: the
  # first makes the file before it locks it, and the second may lock it first.
  set(here ${WINE_RUN} ${QNLCONV} ${win_dir})
  if(what STREQUAL "two_prefixes")
    set(other ${CMAKE_COMMAND} -E env WINEPREFIX=${prefix2} ${WINE_RUN} ${QNLCONV} ${win_dir})
  else()
    if(NOT EXISTS "${NATIVE_QNLCONV}" OR where STREQUAL "unc")
      skip("no native qnlconv (build the linux preset), or a share")
    endif()
    set(other ${NATIVE_QNLCONV} ${dir})
  endif()
  set(holder ${WINE_RUN} ${HOLD_FILE} --lock ${win_dir} 10)
  foreach(run here other holder)
    set(${run}_line "")
    foreach(arg ${${run}})
      string(APPEND ${run}_line " '${arg}'")
    endforeach()
  endforeach()
  file(WRITE ${dir}.sh "${holder_line} > ${dir}.held &
for i in \$(seq 100); do grep -q held ${dir}.held && break; sleep 0.1; done
${other_line}; echo \"exit \$?\"
wait
")
  execute_process(COMMAND sh ${dir}.sh OUTPUT_VARIABLE out)
  if(NOT out MATCHES "^Nichts geändert: Es läuft schon eine Konvertierung.\nexit 5\n$")
    message(FATAL_ERROR "the lock file did not keep the other workstation out\n${out}")
  endif()
  expect_one_outcome(5 "${out}" 0)
  foreach(order "here;other" "other;here")
    list(GET order 0 first)
    list(GET order 1 second)
    file(WRITE ${dir}.sh "${${first}_line} > ${dir}.1 &
for i in \$(seq 1000); do [ -e ${dir}/quirnel.lck ] && break; sleep 0.01; done
${${second}_line} > ${dir}.2; second=\$?
wait \$!; first=\$?
echo \"\$first \$second\"
cat ${dir}.1 ${dir}.2
")
    execute_process(COMMAND sh ${dir}.sh OUTPUT_VARIABLE out)
    if(NOT out MATCHES "^(0 [15]|[15] 0)\n" OR NOT out MATCHES "(Es läuft schon eine Konvertierung|Bereits konvertiert)")
      message(FATAL_ERROR "${first} then ${second}: not one conversion\n${out}")
    endif()
    expect_one_outcome(0 "${out}" 0)
    file(REMOVE ${data})
    file(RENAME ${backup} ${data})
  endforeach()
endif()
