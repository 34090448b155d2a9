# Faults staged from the host around qnlconv.exe under Wine: a file-size limit,
# a full tmpfs, one that fills during the run, the immutable flag, a data file
# held by another Wine process for good or for a moment, and names that Wine
# reaches where Linux has two files (QUIRNEL.QNL beside quirnel.qnl, a link as
# the backup, also to a far target), plain files in a deep folder on a drive
# and on a share, current data in the VirtualStore of the Wine prefix, and two
# runs in one directory at once.
# And the states names tell: a damaged version-8 file beside its original, a
# data file that is a link, a backup that cannot be read, an older backup kept
# under a free name, and the old program holding the data file open for
# writing.
# Called by CTest with WINE_RUN, QNLCONV, MAKE_SAMPLE, HOLD_FILE, ROBUSTNESS_TESTS,
# WORK, CASE.
# Prints SKIPPED where the host does not allow the case.
set(dir ${WORK}/${CASE})
if(EXISTS ${dir})
  execute_process(COMMAND chattr -R -i ${dir} OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND umount -l ${dir} OUTPUT_QUIET ERROR_QUIET)
endif()
file(REMOVE_RECURSE ${dir} ${dir}.sh ${dir}.held)
file(MAKE_DIRECTORY ${dir})
set(data ${dir}/quirnel.qnl)
set(backup ${dir}/quirnel.qnb)

include(${CMAKE_CURRENT_LIST_DIR}/../support/test_script.cmake)

# Runs the given command line and checks the exit code, the output against
# the pattern WANT, and that the data file still holds the bytes it had before
# and no backup is left.
function(expect_unchanged want_code)
  file(SHA256 ${data} before)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  execute_process(COMMAND chattr -i ${data} OUTPUT_QUIET ERROR_QUIET)
  file(SHA256 ${data} after)
  if(NOT code STREQUAL want_code OR NOT out MATCHES "${WANT}")
    message(FATAL_ERROR "exit ${code}, want ${want_code}\noutput: ${out}\nwant output: ${WANT}\n"
                        "errors: ${err}")
  endif()
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "quirnel.qnl changed\noutput: ${out}")
  endif()
  if(EXISTS ${backup} AND NOT KEEP_BACKUP)
    message(FATAL_ERROR "a quirnel.qnb was left\noutput: ${out}")
  endif()
  message("exit ${code}: ${out}")
  set(err "${err}" PARENT_SCOPE)
endfunction()

set(qnlconv ${WINE_RUN} ${QNLCONV} Z:${dir})

if(CASE STREQUAL "file_size_limit")
  # 20 records make 236480 bytes; the limit stops the run halfway. SIGXFSZ is
  # ignored across exec, so the limit shows to Wine as a failed write.
  sample(20 ${data})
  set(WANT "Schreibfehler")
  file(WRITE ${dir}.sh "trap '' XFSZ\nexec prlimit --fsize=120000 \"$@\"\n")
  expect_unchanged(2 sh ${dir}.sh ${qnlconv})
elseif(CASE MATCHES "^disk_")
  execute_process(COMMAND mount -t tmpfs -o size=1m tmpfs ${dir} RESULT_VARIABLE code
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT code EQUAL 0)
    skip("cannot mount a tmpfs here")
  endif()
  if(CASE STREQUAL "disk_full")
    # The new file would need 1182400 bytes: refused before anything is touched.
    sample(100 ${data})
    set(WANT "Es fehlen 1 MB Speicherplatz\\.")
    expect_unchanged(5 ${qnlconv})
  else()
    # The run fits at its check; another program fills the disk before it writes.
    expect_exit(0 "\\[       OK \\]" ${CMAKE_COMMAND} -E env QNL_SMALL_DISK=Z:${dir} ${WINE_RUN}
                ${ROBUSTNESS_TESTS} --gtest_filter=FaultTableWin32.DiskFillsDuringTheRun)
  endif()
  execute_process(COMMAND umount -l ${dir})
elseif(CASE MATCHES "^twin_")
  # quirnel.qnl and QUIRNEL.QNL side by side, which a Linux folder allows: under
  # Wine either name reaches the other once the first is renamed.
  sample(10 ${data})
  if(CASE STREQUAL "twin_data")
    set(twin ${dir}/QUIRNEL.QNL)
    set(WANT "quirnel.qnl gibt es zweimal")
  else()
    sample(3 ${backup})
    set(twin ${dir}/QUIRNEL.QNB)
    set(WANT "quirnel.qnb gibt es zweimal")
    set(KEEP_BACKUP ON)
  endif()
  file(WRITE ${twin} "another program's file")
  expect_unchanged(5 ${qnlconv})
  file(READ ${twin} after)
  if(NOT after STREQUAL "another program's file")
    message(FATAL_ERROR "the twin changed")
  endif()
elseif(CASE MATCHES "^backup_link")
  # Under Wine, erasing this older backup deleted the link's target. A target
  # more than 520 characters deep, with the data file's bytes, was not even
  # seen as a link's, and the run erased it as a copy of the data file.
  sample(10 ${data})
  if(CASE STREQUAL "backup_link_far")
    string(REPEAT "x" 150 part)
    file(MAKE_DIRECTORY ${dir}/${part}/${part}/${part}/${part})
    set(target ${dir}/${part}/${part}/${part}/${part}/copy.qnl)
    set(link_to ${target})
    file(COPY_FILE ${data} ${target})
  else()
    set(target ${dir}/elsewhere.dat)
    set(link_to elsewhere.dat)
    file(WRITE ${target} "an unrelated file")
  endif()
  file(CREATE_LINK ${link_to} ${backup} SYMBOLIC)
  set(KEEP_BACKUP ON)
  set(WANT "quirnel.qnb ist ein Verweis\\.")
  expect_unchanged(5 ${qnlconv})
  if(NOT EXISTS ${target} OR NOT IS_SYMLINK ${backup})
    message(FATAL_ERROR "the link or its target is gone")
  endif()
elseif(CASE MATCHES "^deep_folder")
  # More than 300 characters of folder, with a copy as older backup, on a
  # drive and on a share (\\server\qnl-tief, a link in the prefix's
  # dosdevices/unc): plain files there are no links, and the run converts.
  # Wine has no MAX_PATH limit; its trace of the file API shows that every
  # path into the folder went there with the prefix, \\?\ or \\?\UNC\, which
  # Windows needs.
  string(REPEAT "y" 150 part)
  set(deep ${dir}/${part}/${part})
  file(MAKE_DIRECTORY ${deep})
  sample(10 ${deep}/quirnel.qnl)
  file(COPY_FILE ${deep}/quirnel.qnl ${deep}/quirnel.qnb)
  # The root as given and as traced, its path in C notation (\\ for \).
  if(CASE STREQUAL "deep_folder_share")
    set(prefix $ENV{WINEPREFIX})
    if(NOT prefix)
      get_filename_component(prefix ${WINE_RUN}/../../build/wineprefix ABSOLUTE)
    endif()
    file(MAKE_DIRECTORY ${prefix}/dosdevices/unc/server)
    file(REMOVE ${prefix}/dosdevices/unc/server/qnl-tief)
    file(CREATE_LINK ${dir} ${prefix}/dosdevices/unc/server/qnl-tief SYMBOLIC)
    set(given "\\\\server\\qnl-tief\\${part}\\${part}")
    set(plain_root "....server")
    set(prefixed_root "....[?]..UNC..server")
  else()
    string(REPLACE "/" "\\" given "Z:${deep}")
    set(plain_root "Z:")
    set(prefixed_root "....[?]..Z:")
  endif()
  expect_exit(0 "^Datei wurde konvertiert" ${CMAKE_COMMAND} -E env WINEDEBUG=+file,+volume
              ${WINE_RUN} ${QNLCONV} ${given})
  set(call "trace:[a-z]+:[A-Za-z]+W [(]?L\"")
  string(REGEX MATCHALL "${call}${plain_root}[^\"]*yyyyyyyyyy" plain "${err}")
  string(REGEX MATCHALL "${call}${prefixed_root}[^\"]*yyyyyyyyyy" prefixed "${err}")
  if(plain)
    message(FATAL_ERROR "calls without the prefix: ${plain}")
  endif()
  foreach(function CreateFileW MoveFileWithProgressW FindFirstFileExW GetFileAttributesW
                   GetDiskFreeSpaceExW)
    if(NOT prefixed MATCHES ":${function} ")
      message(FATAL_ERROR "no ${function} with the prefix in the trace:\n${err}")
    endif()
  endforeach()
  # The user's own form where the user reads it.
  file(READ ${deep}/quirnel-konverter.log log)
  string(FIND "${log}" "Ordner: ${given}" named)
  string(FIND "${log}" "\\\\?\\" prefixed_in_log)
  if(named EQUAL -1 OR NOT prefixed_in_log EQUAL -1)
    message(FATAL_ERROR "the log does not name the folder as given:\n${log}")
  endif()
elseif(CASE MATCHES "^virtual_store")
  # An old program wrote the current data into the VirtualStore; qnlconv runs in
  # the installation folder in Program Files and changes nothing. The prefix is
  # a 64-bit Windows: a 32-bit qnlconv.exe sees its ProgramFiles as Program
  # Files (x86), and the old installation may lie in either folder.
  if(CASE STREQUAL "virtual_store_x86")
    set(program_files "Program Files (x86)")
  else()
    set(program_files "Program Files")
  endif()
  function(unix_path windows_path out)
    execute_process(COMMAND ${WINE_RUN} winepath -u ${windows_path} OUTPUT_VARIABLE path
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${out} ${path} PARENT_SCOPE)
  endfunction()
  execute_process(COMMAND ${WINE_RUN} cmd /c echo %LOCALAPPDATA% OUTPUT_VARIABLE local
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  unix_path("C:\\${program_files}\\qnl-wine-faults" install)
  unix_path("${local}\\VirtualStore\\${program_files}\\qnl-wine-faults" stored)
  file(REMOVE_RECURSE ${install} ${stored})
  file(MAKE_DIRECTORY ${install} ${stored})
  set(data ${install}/quirnel.qnl)
  set(backup ${install}/quirnel.qnb)
  sample(10 ${data})
  sample(3 ${stored}/quirnel.qnl)
  set(WANT "Neuere quirnel.qnl im VirtualStore\\.")
  expect_unchanged(5 ${WINE_RUN} ${QNLCONV} "C:\\${program_files}\\qnl-wine-faults")
  file(REMOVE_RECURSE ${install} ${stored})
elseif(CASE STREQUAL "immutable_data")
  sample(10 ${data})
  execute_process(COMMAND chattr +i ${data} RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
  if(NOT code EQUAL 0)
    skip("no immutable flag here")
  endif()
  # Windows sees no read-only attribute (the file has its write bits): the
  # refusal is a matter of rights.
  set(WANT "Keine Schreibrechte im Ordner\\.")
  expect_unchanged(5 ${qnlconv})
elseif(CASE STREQUAL "immutable_backup" OR CASE STREQUAL "immutable_older")
  # A copy of the data file is erased, any other older backup renamed aside.
  sample(10 ${data})
  if(CASE STREQUAL "immutable_backup")
    sample(10 ${backup})
  else()
    sample(3 ${backup})
  endif()
  file(SHA256 ${backup} older)
  execute_process(COMMAND chattr +i ${backup} RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
  if(NOT code EQUAL 0)
    skip("no immutable flag here")
  endif()
  set(KEEP_BACKUP ON)
  # Wine's DeleteFileW reports success here and the file stays: the run must
  # still see that the older backup was not erased.
  set(WANT "Ältere .qnb lässt sich nicht löschen\\.")
  if(CASE STREQUAL "immutable_older")
    set(WANT "Ältere .qnb lässt sich nicht umbenennen")
  endif()
  expect_unchanged(5 ${qnlconv})
  execute_process(COMMAND chattr -i ${backup})
  expect_same_bytes(${backup} ${older} "the older backup")
elseif(CASE MATCHES "^held_")
  # The holder keeps the file for a while; qnlconv starts once it says so. For a
  # moment it waits (a virus scanner); for 8 s it gives up without a change.
  # The old program on another workstation holds it open for writing, sharing
  # everything: the run's own open denies writing and so keeps it out.
  sample(10 ${data})
  file(WRITE ${dir}.sh [=[
"$1" "$2" "$3" "$7" $8 > "$6" &
for i in $(seq 50); do grep -q held "$6" && break; sleep 0.2; done
grep -q held "$6" || exit 9
"$1" "$4" "$5"
code=$?
wait
exit $code
]=])
  set(holding sh ${dir}.sh ${WINE_RUN} ${HOLD_FILE} Z:${data} ${QNLCONV} Z:${dir} ${dir}.held)
  if(CASE STREQUAL "held_by_another_process")
    set(WANT "quirnel.qnl offen, an allen PCs beenden\\.")
    expect_unchanged(5 ${holding} 8)
    # Support learns from the log how long the run waited for the file.
    file(READ ${dir}/quirnel-konverter.log log)
    if(NOT log MATCHES "\nFehler: Öffnen quirnel.qnl, Systemcode 3[23], 2,0 s gewartet: ")
      message(FATAL_ERROR "the log does not say how long the run waited:\n${log}")
    endif()
    # The refusal's text gives no system error; the error stream does.
    if(NOT err MATCHES "^qnlconv: Ursache: Öffnen quirnel.qnl, Systemcode 3[23], 2,0 s gewartet: ")
      message(FATAL_ERROR "no cause on the error stream: ${err}")
    endif()
  elseif(CASE STREQUAL "held_for_writing_shared")
    set(WANT "quirnel.qnl offen, an allen PCs beenden\\.")
    expect_unchanged(5 ${holding} 8 shared)
  else()
    execute_process(COMMAND ${holding} 0.5 RESULT_VARIABLE code OUTPUT_VARIABLE out)
    if(NOT code EQUAL 0 OR NOT out MATCHES "^Datei wurde konvertiert" OR NOT EXISTS ${backup})
      message(FATAL_ERROR "exit ${code}: ${out}")
    endif()
  endif()
elseif(CASE STREQUAL "version8_damaged")
  # Regression: a version-8 file cut short with a stale byte, beside the old
  # file it came from, was taken for old records; the original was erased as
  # an older backup and the partial file converted.
  sample(60 ${data})
  expect_exit(0 "" ${qnlconv})
  execute_process(COMMAND truncate -s 471040 ${data})
  execute_process(COMMAND sh -c "printf k | dd of='${data}' bs=1 seek=470000 conv=notrunc"
                  OUTPUT_QUIET ERROR_QUIET)
  file(SHA256 ${backup} original)
  set(KEEP_BACKUP ON)
  set(WANT "quirnel.qnl ist Version 8, beschädigt\\.")
  expect_unchanged(6 ${qnlconv})
  expect_same_bytes(${backup} ${original} "the original")
elseif(CASE STREQUAL "data_link")
  # Regression: finishing what looked like an interrupted run erased the target
  # of a data file that is a link. No name is erased through a link: a version-8
  # file behind it beside an old backup is converted already.
  sample(10 ${data})
  execute_process(COMMAND ${qnlconv} OUTPUT_QUIET)
  file(RENAME ${data} ${dir}/elsewhere.dat)
  file(CREATE_LINK elsewhere.dat ${data} SYMBOLIC)
  file(SHA256 ${dir}/elsewhere.dat target)
  set(KEEP_BACKUP ON)
  set(WANT "Bereits konvertiert")
  expect_unchanged(1 ${qnlconv})
  expect_same_bytes(${dir}/elsewhere.dat ${target} "the link's target")
  if(NOT IS_SYMLINK ${data})
    message(FATAL_ERROR "the link is gone")
  endif()
elseif(CASE STREQUAL "backup_unreadable")
  # No data file, and a backup another program holds without sharing: the text
  # names the backup, never "no backup".
  sample(10 ${backup})
  file(WRITE ${dir}.sh [=[
"$1" "$2" "$3" 8 > "$4" &
for i in $(seq 50); do grep -q held "$4" && break; sleep 0.2; done
"$1" "$5" "$6"
code=$?
wait
exit $code
]=])
  execute_process(COMMAND sh ${dir}.sh ${WINE_RUN} ${HOLD_FILE} Z:${backup} ${dir}.held ${QNLCONV}
                          Z:${dir} RESULT_VARIABLE code OUTPUT_VARIABLE out)
  if(NOT code EQUAL 5 OR NOT out MATCHES "quirnel.qnl fehlt, .qnb nicht lesbar\\."
     OR EXISTS ${data})
    message(FATAL_ERROR "exit ${code}: ${out}")
  endif()
elseif(CASE STREQUAL "older_kept")
  # An older backup that is not a copy keeps its records as quirnel-1.qnb.
  sample(10 ${data})
  sample(3 ${backup})
  file(SHA256 ${backup} older)
  expect_exit(0 "Ältere .qnb heißt jetzt quirnel-1.qnb\\." ${qnlconv})
  expect_same_bytes(${dir}/quirnel-1.qnb ${older} "the older backup kept as quirnel-1.qnb")
elseif(CASE STREQUAL "two_runs")
  # Started together, six times, every second time beside an older backup: one
  # converts, the other changes nothing, whoever comes second: it finds the
  # first running (5) or done (1).
  file(WRITE ${dir}.sh [=[
out=$1; shift
"$@" > "$out.1" & pid=$!
"$@" > "$out.2"; second=$?
wait $pid; first=$?
echo "$first $second"
cat "$out.1" "$out.2"
]=])
  foreach(round RANGE 1 6)
    file(REMOVE ${data} ${backup} ${dir}/quirnel-1.qnb)
    sample(200 ${data})
    math(EXPR older "${round} % 2")
    if(older)
      sample(3 ${backup})
    endif()
    execute_process(COMMAND sh ${dir}.sh ${dir}.out ${qnlconv} OUTPUT_VARIABLE out)
    # Beside an older backup the one that converts names where that went.
    if(NOT out MATCHES "^(0 [15]|[15] 0)\n"
       OR NOT out MATCHES "(Datei wurde konvertiert|Ältere .qnb heißt jetzt quirnel-1.qnb)"
       OR NOT out MATCHES "(läuft schon eine|Bereits konvertiert)")
      message(FATAL_ERROR "round ${round}: ${out}")
    endif()
    file(SIZE ${backup} old_size)
    file(SIZE ${data} new_size)
    if(NOT old_size EQUAL 36800 OR NOT new_size EQUAL 2364800)
      message(FATAL_ERROR "round ${round}: quirnel.qnb ${old_size} bytes, quirnel.qnl ${new_size}")
    endif()
    message("round ${round}: ${out}")
  endforeach()
endif()
