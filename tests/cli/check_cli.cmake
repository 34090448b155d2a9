# Runs qnlconv in a scratch directory and checks its exit code and output.
# Called by CTest with QNLCONV, MAKE_SAMPLE, COMPARE (compare_conversion),
# WINDOWS and WINE_RUN (see test_script.cmake), WORK, VERSION (the project's),
# CASE.
set(dir ${WORK}/${CASE})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
set(arg ${dir})
if(WINDOWS)
  set(arg Z:${dir})  # Wine sees the host's root as drive Z:
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../support/test_script.cmake)

# A log that a data folder refuses goes to the user's XDG state folder: here
# one of the test's own, never the home of whoever runs the tests.
# Beside the case's folder, which a case may make immutable.
set(state ${WORK}/${CASE}-state)
file(REMOVE_RECURSE ${state})
set(ENV{XDG_STATE_HOME} ${state})

function(run_qnlconv expected_code expected_output)
  expect_exit(${expected_code} "${expected_output}" ${WINE_RUN} ${QNLCONV} ${ARGN})
  set(out "${out}" PARENT_SCOPE)
endfunction()

# A usage error: nothing on standard output, the reason on standard error.
function(run_qnlconv_refused expected_errors)
  execute_process(COMMAND ${WINE_RUN} ${QNLCONV} ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 4 OR NOT out STREQUAL "" OR NOT err MATCHES "${expected_errors}")
    message(FATAL_ERROR "qnlconv ${ARGN}: exit ${code}, want 4\n"
                        "output: ${out}\nerrors: ${err}\nwanted errors matching: ${expected_errors}")
  endif()
endfunction()

# The check and the run, while target is immutable, both refuse with the text
# said and exit 5 (to be mended there); the flag goes again before anything is
# judged.
function(expect_refused_while_immutable target said)
  execute_process(COMMAND ${WINE_RUN} ${QNLCONV} --pruefen ${arg} RESULT_VARIABLE check_code
                  OUTPUT_VARIABLE check_out)
  execute_process(COMMAND ${WINE_RUN} ${QNLCONV} ${arg} RESULT_VARIABLE run_code
                  OUTPUT_VARIABLE run_out ERROR_VARIABLE run_err)
  execute_process(COMMAND chattr -i ${target})
  set(err "${run_err}" PARENT_SCOPE)
  if(NOT check_code EQUAL 5 OR NOT check_out MATCHES "\nErgebnis: ${said}\n$"
     OR NOT run_code EQUAL 5 OR NOT run_out MATCHES "^${said}\n$")
    message(FATAL_ERROR "check: exit ${check_code}\n${check_out}\nrun: exit ${run_code}\n${run_out}")
  endif()
endfunction()

# The figure that the first group of pattern finds in out, its thousands'
# dots dropped, lies within tolerance of want.
function(expect_figure_near pattern want tolerance what)
  string(REGEX MATCH "${pattern}" ignored "${out}")
  string(REPLACE "." "" shown "${CMAKE_MATCH_1}")
  math(EXPR difference "${shown} - ${want}")
  if(difference GREATER ${tolerance} OR difference LESS -${tolerance})
    message(FATAL_ERROR "${what} shown: ${shown}, want about ${want}")
  endif()
endfunction()

if(CASE STREQUAL "help")
  foreach(option --help -h /?)
    run_qnlconv(0 "Aufruf: qnlconv \\[--pruefen\\] \\[--als-alt\\] ORDNER\n.*quirnel.qnb.*Strg\\+C.*-p, --pruefen.*/p, /pruefen, --prüfen.*\\(ERRORLEVEL\\).*0 konvertiert.*1 nicht nötig.*2 fehlgeschlagen.*3 fehlgeschlagen.*4 falscher Aufruf.*5 nichts geändert.*6 nichts geändert.*7 mit Strg\\+C abgebrochen.*UTF-8.*Zaruvaduzedodo8_00.exe" ${option})
  endforeach()
elseif(CASE STREQUAL "version")
  string(REPLACE "." "\\." version "${VERSION}")
  run_qnlconv(0 "^qnlconv ${version}\n$" --version)
elseif(CASE STREQUAL "bad_option")
  # A usage error has an exit code of its own: 1 means the data file was looked at.
  # Every unknown option is refused by its name, never taken for a folder.
  set(options --force -x -v -? -)
  if(WINDOWS)
    list(APPEND options /x /h /help)  # on Windows a slash starts an option too
  endif()
  foreach(option ${options})
    string(REGEX REPLACE "([?])" "\\\\\\1" shown "${option}")
    run_qnlconv_refused("^qnlconv: Unbekannte Angabe „${shown}“\\. Hilfe: qnlconv --help\n$" ${option})
    run_qnlconv_refused("Unbekannte Angabe „${shown}“" ${arg} ${option})
  endforeach()
  run_qnlconv_refused("Unbekannte Angabe „--pruefen“" --pruefen --pruefen)
  file(GLOB left ${dir}/*)
  if(left)
    message(FATAL_ERROR "a refused call left ${left}")
  endif()
elseif(CASE STREQUAL "as_old")
  # One short name in 23 version-8 records is also one old record of it and
  # 1,477 blank ones: the check cannot tell, IT overrules it, and the names
  # tell the run after that the folder is converted.
  execute_process(COMMAND sh -c "printf '\\003Ott' >quirnel.qnl && truncate -s 271952 quirnel.qnl"
                  WORKING_DIRECTORY ${dir})
  run_qnlconv(6 "^Nichts geändert: quirnel\\.qnl, Format nicht sicher erkannt\\.\n$" ${arg})
  run_qnlconv(0 "\nPrüfung übergangen \\(--als-alt\\): Nichts geändert: quirnel\\.qnl, Format[^\n]*\nErgebnis: würde konvertieren\n"
              --pruefen --als-alt ${arg})
  run_qnlconv(0 "^Datei wurde konvertiert\n$" --als-alt ${arg})
  expect_size(${dir}/quirnel.qnb 271952)
  expect_size(${dir}/quirnel.qnl 17475872)
  file(READ ${dir}/quirnel-konverter.log log)
  if(NOT log MATCHES "\nFormatprüfung übergangen \\(--als-alt\\), sie ergab: Nichts geändert: quirnel\\.qnl, Format")
    message(FATAL_ERROR "the log does not say that the check was overruled:\n${log}")
  endif()
  run_qnlconv(1 "^Nicht nötig: Bereits konvertiert, Original in quirnel\\.qnb\\.\n$" --als-alt ${arg})
  expect_size(${dir}/quirnel.qnl 17475872)
elseif(CASE STREQUAL "no_folder")
  # Without a folder nothing is converted, not even in the current one: the
  # short usage, a wrong call.
  sample(10 ${dir}/quirnel.qnl)
  foreach(options "" --pruefen)
    execute_process(COMMAND ${WINE_RUN} ${QNLCONV} ${options} WORKING_DIRECTORY ${dir}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 4 OR NOT out STREQUAL ""
       OR NOT err MATCHES "^Aufruf: qnlconv \\[--pruefen\\] ORDNER\n[^\n]*qnlconv \\.[^\n]*qnlconv --help\n$")
      message(FATAL_ERROR "qnlconv ${options} without a folder: exit ${code}, want 4\n"
                          "output: ${out}\nerrors: ${err}")
    endif()
  endforeach()
  expect_size(${dir}/quirnel.qnl 1840)
  file(GLOB left RELATIVE ${dir} ${dir}/*)
  if(NOT left STREQUAL "quirnel.qnl")
    message(FATAL_ERROR "a call without a folder left ${left}")
  endif()
  # "." is the current folder, said so.
  execute_process(COMMAND ${WINE_RUN} ${QNLCONV} . WORKING_DIRECTORY ${dir}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out)
  if(NOT code EQUAL 0 OR NOT out STREQUAL "Datei wurde konvertiert\n")
    message(FATAL_ERROR "qnlconv . in the folder: exit ${code}\n${out}")
  endif()
elseif(CASE STREQUAL "folder_not_found")
  # A typo is a wrong call (4), not a folder without data (1), in both modes;
  # so is a file given for the folder, and said so.
  file(WRITE ${dir}/a-file "")
  foreach(check "" --pruefen)
    foreach(folder_said "${arg}/gibtsnicht|Ordner „@“ nicht gefunden"
                        "${arg}/a-file|„@“ ist eine Datei, kein Ordner")
      string(REGEX MATCH "^([^|]*)\\|(.*)$" ignored "${folder_said}")
      set(folder ${CMAKE_MATCH_1})
      set(said ${CMAKE_MATCH_2})
      string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" shown "${folder}")
      string(REPLACE "@" "${shown}" said "${said}")
      run_qnlconv_refused("^qnlconv: ${said}\\.\n$" ${check} ${folder})
    endforeach()
  endforeach()
  # Help and version stand alone; with a folder beside them nothing is done.
  foreach(option --help -h --version)
    run_qnlconv_refused("^qnlconv: „${option}“ steht allein, ohne ORDNER: qnlconv ${option}\n$"
                        ${option} ${arg})
  endforeach()
elseif(CASE STREQUAL "check_spellings")
  # Every spelling of the check gives the check, and only one check is asked.
  sample(10 ${dir}/quirnel.qnl)
  set(spellings -p --pruefen --prüfen -P --PRUEFEN --Prüfen --PRÜFEN)
  if(WINDOWS)
    list(APPEND spellings /p /pruefen /prüfen /P /PRUEFEN /PRÜFEN)
  endif()
  foreach(spelling ${spellings})
    run_qnlconv(0 "^Ordner: [^\n]*\nquirnel.qnb: keine\nDatensätze: 10\n.*Ergebnis: würde konvertieren\n$"
                ${spelling} ${arg})
  endforeach()
  run_qnlconv_refused("Unbekannte Angabe „-p“" --pruefen -p ${arg})
  expect_size(${dir}/quirnel.qnl 1840)
  file(GLOB left RELATIVE ${dir} ${dir}/*)
  if(NOT left STREQUAL "quirnel.qnl")
    message(FATAL_ERROR "the checks left ${left}")
  endif()
elseif(CASE STREQUAL "trailing_quote")
  # "C:\Pfad\" reaches the program as C:\Pfad": the backslash escaped the quote;
  # cmd keeps the blank before a redirection inside it: "C:\Pfad\" > bericht.txt.
  sample(10 ${dir}/quirnel.qnl)
  run_qnlconv(0 "^Ordner: [^\n\"]*[/\\]trailing_quote\n.*würde konvertieren" --pruefen "${arg}\"")
  run_qnlconv(0 "^Ordner: [^\n\" ]*[/\\]trailing_quote\n.*würde konvertieren" --pruefen "${arg}\" ")
  run_qnlconv(0 "^Datei wurde konvertiert\n$" "${arg}\" ")
  expect_size(${dir}/quirnel.qnl 118240)
elseif(CASE STREQUAL "batch")
  # One call over the folders of an office's IT: each gets its row, the
  # summary counts them, and the exit code is the most severe of the rows.
  foreach(folder alt konvertiert leer)
    file(MAKE_DIRECTORY ${dir}/${folder})
  endforeach()
  sample(10 ${dir}/alt/quirnel.qnl)
  sample(10 ${dir}/konvertiert/quirnel.qnl)
  file(SHA256 ${dir}/alt/quirnel.qnl original)
  run_qnlconv(0 "^Datei wurde konvertiert\n$" ${arg}/konvertiert)
  # The list: a byte order mark, CR LF, a blank line.
  string(ASCII 239 187 191 bom)
  file(WRITE ${dir}/liste.txt "${bom}${arg}/leer\r\n\r\n${arg}/gibtsnicht\r\n")
  set(report ${arg}/bericht.csv)
  run_qnlconv_refused("^qnlconv: Bericht „[^“]*“ lässt sich nicht anlegen; nichts konvertiert\\.\n$"
                      --bericht ${arg}/gibtsnicht/bericht.csv ${arg}/alt)
  expect_size(${dir}/alt/quirnel.qnl 1840)
  run_qnlconv(6 "^Ordner: [^\n]*alt\nDatei wurde konvertiert\nOrdner: [^\n]*konvertiert\nNicht nötig: Bereits konvertiert, Original in quirnel.qnb.\nOrdner: [^\n]*leer\nNichts geändert: quirnel.qnl ist nicht in diesem Ordner.\nOrdner: [^\n]*gibtsnicht\nOrdner „[^\n]*“ nicht gefunden.\nZusammenfassung: 1 konvertiert, 1 nicht nötig, 0 behebbar, 1 nicht konvertierbar, 0 fehlgeschlagen, 1 kein Ordner\n$"
              --BERICHT ${report} ${arg}/alt ${arg}/konvertiert --liste ${arg}/liste.txt)
  file(READ ${dir}/bericht.csv csv)
  file(READ ${dir}/bericht.csv head LIMIT 3 HEX)
  file(SHA256 ${dir}/alt/quirnel.qnb kept)
  file(SHA256 ${dir}/alt/quirnel.qnl converted)
  set(row "[0-9]+-[0-9]+-[0-9a-f]+;[-0-9]+T[:0-9]+[+-][:0-9]+;[^;\n]*")
  if(NOT head STREQUAL "efbbbf" OR NOT kept STREQUAL original
     OR NOT csv MATCHES "^...Lauf;Zeit;Ordner;Modus;Schlüssel;Rückgabewert;Meldung;Datensätze;[^\n]*\n${row}alt;Konvertierung;KONVERTIERT;0;Datei wurde konvertiert;10;0;0;118240;${converted};1840;${original};;;;;[0-9]+\r?\n${row}konvertiert;Konvertierung;NICHT_NOETIG_KONVERTIERT;1;[^\n]*\n${row}leer;Konvertierung;KEINE_DATENDATEI;6;[^\n]*\n${row}gibtsnicht;Konvertierung;ORDNER_FEHLT;4;[^\n]*\n$"
     OR EXISTS ${dir}/bericht.csv.neu)
    message(FATAL_ERROR "the report:\n${csv}")
  endif()
  # The check over the same folders, as JSON lines; it writes no log.
  file(SHA256 ${dir}/alt/quirnel-konverter.log log_before)
  run_qnlconv(1 "^Ordner: [^\n]*alt\nquirnel.qnb: vorhanden\n.*\n\nOrdner: [^\n]*konvertiert\nquirnel.qnb: vorhanden\n.*Zusammenfassung: 0 konvertiert, 2 nicht nötig, 0 behebbar, 0 nicht konvertierbar, 0 fehlgeschlagen\n$"
              --pruefen --bericht-json ${arg}/bericht.json ${arg}/alt ${arg}/konvertiert)
  file(READ ${dir}/bericht.json json)
  file(SHA256 ${dir}/alt/quirnel-konverter.log log_after)
  if(NOT json MATCHES "^{\"lauf\":\"[0-9]+-[0-9]+-[0-9a-f]+\",[^\n]*\"modus\":\"Prüfung\",\"schluessel\":\"NICHT_NOETIG_KONVERTIERT\",\"rueckgabewert\":1,[^\n]*\"qnb_sha256\":\"${original}\"[^\n]*}\n{[^\n]*}\n$"
     OR NOT log_before STREQUAL log_after)
    message(FATAL_ERROR "the check's report:\n${json}")
  endif()
elseif(CASE STREQUAL "progress")
  # --fortschritt into a file, as a scheduled task keeps it: a line for each
  # tenth of the work, the last one at 100 %; nothing without it.
  sample(3000 ${dir}/quirnel.qnl)
  file(COPY ${dir}/quirnel.qnl DESTINATION ${dir}/zweiter)
  foreach(given "--fortschritt|${arg}" "|${arg}/zweiter")
    string(REGEX MATCH "^([^|]*)\\|(.*)$" ignored "${given}")
    set(option ${CMAKE_MATCH_1})
    execute_process(COMMAND ${WINE_RUN} ${QNLCONV} ${option} ${CMAKE_MATCH_2}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX MATCHALL "Konvertierung läuft … [0-9]+ %\r?\n" lines "${err}")
    list(LENGTH lines count)
    if(NOT code EQUAL 0 OR NOT out STREQUAL "Datei wurde konvertiert\n"
       OR (option AND (count LESS 2 OR count GREATER 10 OR NOT err MATCHES "100 %\r?\n$"))
       OR (NOT option AND NOT err STREQUAL ""))
      message(FATAL_ERROR "qnlconv ${given}: exit ${code}\n${out}\nerrors: ${err}")
    endif()
  endforeach()
elseif(CASE STREQUAL "own_console")
  # In a console of its own, shown on the desktop: without a folder (a
  # double-click) it converts nothing; with one (start /wait, a shortcut) it
  # converts. Either way it then waits for a key, so that its words stay.
  if("$ENV{DISPLAY}" STREQUAL "")
    skip("no display to show a console of its own")
  endif()
  sample(10 ${dir}/quirnel.qnl)
  # Under a name of its own: the script ends it by its name, and the other
  # cases' qnlconv.exe run beside it.
  file(COPY_FILE ${QNLCONV} ${dir}/qnlconv-own-console.exe)
  foreach(given_seen "||waits|1840" "${arg}|${dir}/quirnel-konverter.log|waits|118240")
    string(REGEX MATCH "^([^|]*)\\|([^|]*)\\|([^|]*)\\|(.*)$" ignored "${given_seen}")
    set(want ${CMAKE_MATCH_3})
    set(size ${CMAKE_MATCH_4})
    execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/own_console_run.sh "${CMAKE_MATCH_2}"
                            ${WINE_RUN} ${dir}/qnlconv-own-console.exe ${CMAKE_MATCH_1}
                    OUTPUT_VARIABLE seen OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT seen STREQUAL want)
      message(FATAL_ERROR "qnlconv ${CMAKE_MATCH_1} in a console of its own: ${seen}, want ${want}")
    endif()
    expect_size(${dir}/quirnel.qnl ${size})
  endforeach()
elseif(CASE STREQUAL "beside_check")
  # Regression: a run started together with --pruefen met the forecast's lock
  # and said "Es läuft schon eine Konvertierung." (18 of 20 pairs natively).
  # It waits for the forecast now. Each pair starts at once, as a pipeline;
  # the forecast may meet the run's lock instead.
  foreach(round RANGE 1 5)
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${dir})
    sample(10000 ${dir}/quirnel.qnl)
    execute_process(COMMAND ${WINE_RUN} ${QNLCONV} --pruefen ${arg}
                    COMMAND ${WINE_RUN} ${QNLCONV} ${arg}
                    RESULTS_VARIABLE codes OUTPUT_VARIABLE out ERROR_VARIABLE err)
    list(GET codes 1 run_code)
    if(NOT run_code EQUAL 0 OR NOT out STREQUAL "Datei wurde konvertiert\n")
      message(FATAL_ERROR "round ${round}, the run beside a forecast: exit ${run_code}\n"
                          "output: ${out}\nerrors: ${err}")
    endif()
  endforeach()
elseif(CASE STREQUAL "interrupt")
  # Ctrl+C while the new file is written: the run stops between two writes,
  # erases it and says so, exit 3; the original is untouched.
  sample(30000 ${dir}/quirnel.qnl)
  file(SHA256 ${dir}/quirnel.qnl before)
  execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/interrupt_run.sh ${dir}/quirnel.neu
                          ${WINE_RUN} ${QNLCONV} ${arg}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 7 OR NOT out STREQUAL "Abgebrochen: nichts geändert.\n")
    message(FATAL_ERROR "Ctrl+C during a run: exit ${code}, want 7\noutput: ${out}\nerrors: ${err}")
  endif()
  expect_same_bytes(${dir}/quirnel.qnl ${before} "the data file")
  if(EXISTS ${dir}/quirnel.neu OR EXISTS ${dir}/quirnel.qnb)
    message(FATAL_ERROR "a stopped run left quirnel.neu or quirnel.qnb")
  endif()
elseif(CASE STREQUAL "other_user")
  # The check holds for whoever runs it: as a user who may read the data but
  # not write it, or not write in the folder, it says what the run then says.
  # Root may write anything, so the calls run as nobody.
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_program(SETPRIV setpriv)
  if(NOT uid EQUAL 0)
    skip("not root: no second user to run qnlconv as")
  endif()
  if(NOT SETPRIV)
    skip("no setpriv to run qnlconv as nobody")
  endif()
  set(as_nobody ${SETPRIV} --reuid=nobody --regid=nogroup --clear-groups)
  execute_process(COMMAND ${as_nobody} ${QNLCONV} --version RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
  if(NOT code EQUAL 0)
    skip("nobody cannot start ${QNLCONV}")
  endif()
  # A folder nobody may write keeps no log: the run's goes to nobody's own
  # state folder, and stderr says where; where that is refused too, it says so.
  file(MAKE_DIRECTORY ${state})
  execute_process(COMMAND chmod 777 ${state})
  set(fallback_log ${state}/quirnel-konverter/quirnel-konverter.log)
  # folder mode, data file mode, what check and run say
  set(rows
      "755|644|Nichts geändert: Keine Schreibrechte im Ordner\\."
      "777|444|Nichts geändert: quirnel.qnl ist schreibgeschützt\\."
      "755|666|Nichts geändert: Keine Schreibrechte im Ordner\\."
      "777|666|")
  foreach(row IN LISTS rows)
    string(REGEX MATCH "^([0-9]+)\\|([0-9]+)\\|(.*)$" ignored "${row}")
    set(folder_mode ${CMAKE_MATCH_1})
    set(data_mode ${CMAKE_MATCH_2})
    set(said "${CMAKE_MATCH_3}")
    set(where ${dir}/${folder_mode}-${data_mode})
    file(MAKE_DIRECTORY ${where})
    sample(10 ${where}/quirnel.qnl)
    execute_process(COMMAND chmod ${data_mode} ${where}/quirnel.qnl)
    execute_process(COMMAND chmod ${folder_mode} ${where})
    if(said)
      expect_exit(5 "\nErgebnis: ${said}\n$" ${as_nobody} ${QNLCONV} --pruefen ${where})
      expect_exit(5 "^${said}\n$" ${as_nobody} ${QNLCONV} ${where})
      expect_size(${where}/quirnel.qnl 1840)
      if(folder_mode STREQUAL "755")
        string(FIND "${err}" "qnlconv: Protokoll: im Datenordner nicht möglich, steht in ${fallback_log}\n" told)
        file(READ ${fallback_log} fallback)
        string(FIND "${fallback}" "\nOrdner: ${where}" logged)
        if(told EQUAL -1 OR logged EQUAL -1 OR EXISTS ${where}/quirnel-konverter.log)
          message(FATAL_ERROR "${where}: the log not told or not in ${fallback_log}\nerrors: ${err}")
        endif()
      endif()
    else()
      expect_exit(0 "\nErgebnis: würde konvertieren\n$" ${as_nobody} ${QNLCONV} --pruefen ${where})
      file(GLOB left RELATIVE ${where} ${where}/*)
      if(NOT left STREQUAL "quirnel.qnl")
        message(FATAL_ERROR "the check as nobody left ${left}")
      endif()
      expect_exit(0 "^Datei wurde konvertiert\n$" ${as_nobody} ${QNLCONV} ${where})
    endif()
  endforeach()
  # A state folder nobody may write either: the log is lost, and said to be.
  file(REMOVE_RECURSE ${state}/quirnel-konverter)
  execute_process(COMMAND chmod 755 ${state})
  set(where ${dir}/755-644)
  expect_exit(5 "^Nichts geändert: Keine Schreibrechte im Ordner\\.\n$" ${as_nobody} ${QNLCONV} ${where})
  string(FIND "${err}" "qnlconv: Protokoll: nicht geschrieben, weder im Datenordner noch in ${fallback_log}\n" told)
  if(told EQUAL -1)
    message(FATAL_ERROR "a log refused everywhere was not told\nerrors: ${err}")
  endif()
  file(REMOVE_RECURSE ${dir})
elseif(CASE STREQUAL "folder_not_writable")
  # A folder nobody may write in, root and Wine included: the data file opens
  # for writing, a new file does not come. The check says what the run says.
  sample(10 ${dir}/quirnel.qnl)
  execute_process(COMMAND chattr +i ${dir} RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
  if(NOT code EQUAL 0)
    skip("no immutable flag here")
  endif()
  expect_refused_while_immutable(${dir} "Nichts geändert: Keine Schreibrechte im Ordner\\.")
  expect_size(${dir}/quirnel.qnl 1840)
  # The log goes to the user's own folder (under Wine the prefix's
  # %LOCALAPPDATA%\Quirnel-Konverter), and stderr says where.
  if(WINDOWS)
    set(fallback_log "\\\\Quirnel-Konverter\\\\quirnel-konverter\\.log")
  else()
    set(fallback_log "${state}/quirnel-konverter/quirnel-konverter\\.log")
  endif()
  if(NOT err MATCHES "qnlconv: Protokoll: im Datenordner nicht möglich, steht in [^\n]*${fallback_log}\r?\n")
    message(FATAL_ERROR "the log's place not told\nerrors: ${err}")
  endif()
elseif(CASE STREQUAL "read_only_attribute")
  # A data file without write bits carries the read-only attribute (Wine reads
  # it from the bits); immutable, it stops root and Wine too. The check says
  # what the run says: "schreibgeschützt", where the attribute is set.
  sample(10 ${dir}/quirnel.qnl)
  execute_process(COMMAND chmod a-w ${dir}/quirnel.qnl)
  execute_process(COMMAND chattr +i ${dir}/quirnel.qnl RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
  if(NOT code EQUAL 0)
    skip("no immutable flag here")
  endif()
  expect_refused_while_immutable(${dir}/quirnel.qnl
                                 "Nichts geändert: quirnel.qnl ist schreibgeschützt\\.")
  expect_size(${dir}/quirnel.qnl 1840)
elseif(CASE STREQUAL "taken_back")
  # Taken back by hand as the guide says, the marker included: the check and
  # the run change nothing (5, mended there by removing the marker) and the
  # check names the kept version-8 file; without the marker it converts again.
  sample(10 ${dir}/quirnel.qnl)
  run_qnlconv(0 "^Datei wurde konvertiert\n$" ${arg})
  set(kept ${dir}/quirnel-v8-20261218-064500.qnl)
  file(RENAME ${dir}/quirnel.qnl ${kept})
  file(RENAME ${dir}/quirnel.qnb ${dir}/quirnel.qnl)
  file(WRITE ${dir}/quirnel.zurueck "")
  set(said "Nichts geändert: Zurückgenommen \\(quirnel\\.zurueck\\)\\.")
  run_qnlconv(5 "\nquirnel\\.qnb: keine\nVersion 8 daneben: quirnel-v8-20261218-064500\\.qnl, 0,1 MB \\(118\\.240 Bytes\\)\n.*\nErgebnis: ${said}\n$"
              --pruefen ${arg})
  run_qnlconv(5 "^${said}\n$" ${arg})
  expect_size(${dir}/quirnel.qnl 1840)
  expect_size(${kept} 118240)
  if(EXISTS ${dir}/quirnel.qnb)
    message(FATAL_ERROR "a run beside the marker made a backup")
  endif()
  file(READ ${dir}/quirnel-konverter.log log)
  if(NOT log MATCHES "Schlüssel: GESPERRT_ZURUECKGENOMMEN, Rückgabewert 5")
    message(FATAL_ERROR "the log does not name the take-back:\n${log}")
  endif()
  # A folder under the marker's name is in the way as under any other name.
  file(REMOVE ${dir}/quirnel.zurueck)
  file(MAKE_DIRECTORY ${dir}/quirnel.zurueck)
  run_qnlconv(5 "^Nichts geändert: quirnel\\.zurueck ist keine normale Datei\\.\n$" ${arg})
  file(REMOVE_RECURSE ${dir}/quirnel.zurueck)
  run_qnlconv(0 "^Datei wurde konvertiert\n$" ${arg})
  expect_size(${dir}/quirnel.qnb 1840)
  expect_size(${kept} 118240)
elseif(CASE STREQUAL "missing")
  # The folder searched, absolute, whatever the separator.
  run_qnlconv(6 "^Nichts geändert: quirnel.qnl ist nicht in diesem Ordner.\nOrdner: [^\n]*[/\\]missing\n$" ${arg})
elseif(CASE STREQUAL "check")
  sample(10 ${dir}/quirnel.qnl)
  run_qnlconv(0 "^Ordner: [^\n]*[/\\]check\nquirnel.qnb: keine\nDatensätze: 10\nFormat: 10 alte Datensätze, keiner unmöglich\nNeue Datei: 0,1 MB \\(118.240 Bytes\\)\nFreier Speicherplatz: [0-9.]+,[0-9] [MG]B \\([0-9.]+ Bytes\\)\nErgebnis: würde konvertieren\n$"
              --pruefen ${arg})
  expect_size(${dir}/quirnel.qnl 1840)
  if(EXISTS ${dir}/quirnel.qnb OR EXISTS ${dir}/quirnel-konverter.log)
    message(FATAL_ERROR "the check left a backup or a log")
  endif()
  file(SHA256 ${dir}/quirnel.qnl original_sum)
  run_qnlconv(0 "^Datei wurde konvertiert\n$" ${arg})
  run_qnlconv(1 "quirnel.qnb: vorhanden\n.*Ergebnis: Nicht nötig: Bereits konvertiert" ${arg} -p)
  # The run left its record for support, the check none: UTF-8 with a byte
  # order mark and CR LF, as every Notepad reads it, figures as German texts
  # write them.
  file(READ ${dir}/quirnel-konverter.log log)
  file(READ ${dir}/quirnel-konverter.log bytes HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
  string(REGEX MATCHALL "0a " line_ends "${bytes}")
  string(REGEX MATCHALL "0d 0a " crlf_ends "${bytes}")
  list(LENGTH line_ends lines)
  list(LENGTH crlf_ends crlf_lines)
  # file(READ) drops the CRs; the bytes show them.
  set(eol "\r?\n")
  if(NOT bytes MATCHES "^ef bb bf " OR NOT lines EQUAL crlf_lines OR NOT log MATCHES "^...=== [-0-9]+ [:0-9]+ [+-][0-9][0-9]:[0-9][0-9]  qnlconv [0-9.]+${eol}Lauf: [0-9]+-[0-9]+-[0-9a-f]+${eol}Programm: [^\n]*qnlconv[^\n]*${eol}System: [^\n]+ Bit [^\n]+${eol}Computer: [^\n]+, Benutzer: [^\n]*, [^\n]+${eol}Ordner: [^\n]*check${eol}Ergebnis: konvertiert${eol}Statuszeile: Datei wurde konvertiert${eol}Schlüssel: KONVERTIERT, Rückgabewert 0${eol}Datensätze: 10 von 10${eol}Format: 10 alte Datensätze, keiner unmöglich${eol}quirnel.qnl: 118.240 Bytes${eol}quirnel.qnb: 1.840 Bytes${eol}Original SHA-256: ${original_sum}${eol}Dauer: [0-9.]+,[0-9][0-9] s${eol}$")
    message(FATAL_ERROR "log after one run and a check (${lines} lines, ${crlf_lines} with CR LF):\n${log}")
  endif()
  # An older backup that is not a copy keeps its records under a free name, and
  # both the check and the run say so.
  file(RENAME ${dir}/quirnel.qnl ${dir}/v8.qnl)
  sample(3 ${dir}/quirnel.qnl)
  run_qnlconv(0 "quirnel.qnb: vorhanden, bleibt als quirnel-1.qnb erhalten\n" ${arg} -p)
  run_qnlconv(0 "^Konvertiert. Ältere .qnb heißt jetzt quirnel-1.qnb.\n$" ${arg})
  expect_size(${dir}/quirnel-1.qnb 1840)
  expect_size(${dir}/quirnel.qnb 552)
elseif(CASE STREQUAL "compare")
  # Reading only: the verdict and both checksums, nothing written, no log.
  sample(10 ${dir}/quirnel.qnl)
  run_qnlconv(0 "^Datei wurde konvertiert\n$" ${arg})
  file(SHA256 ${dir}/quirnel.qnl data_sum)
  file(SHA256 ${dir}/quirnel.qnb backup_sum)
  file(SHA256 ${dir}/quirnel-konverter.log log_sum)
  run_qnlconv(0 "^Vergleich: 10 von 10 Datensätzen gleich\\.\nquirnel\\.qnl SHA-256: ${data_sum}\nquirnel\\.qnb SHA-256: ${backup_sum}\n$"
              --vergleichen ${arg})
  expect_same_bytes(${dir}/quirnel-konverter.log ${log_sum} "the log")
  file(GLOB left RELATIVE ${dir} ${dir}/*)
  if(NOT left STREQUAL "quirnel-konverter.log;quirnel.qnb;quirnel.qnl")
    message(FATAL_ERROR "the comparison left ${left}")
  endif()
  # Version 8 at work since: a name changed in record 4, two records added.
  execute_process(COMMAND sh -c "printf Z | dd of=quirnel.qnl bs=1 seek=35474 conv=notrunc 2>/dev/null && truncate -s +23648 quirnel.qnl"
                  WORKING_DIRECTORY ${dir})
  run_qnlconv(1 "^Vergleich: seit der Konvertierung geändert: 1 Datensatz anders \\(erster: Nr\\. 4\\), 2 neu, 0 fehlen\\.\n"
              --VERGLEICHEN ${arg})
  run_qnlconv(1 "^Ordner: [^\n]*\nVergleich: seit der Konvertierung geändert: 1 Datensatz anders[^\n]*\nquirnel[^\n]*\nquirnel[^\n]*\nZusammenfassung: 0 gleich, 1 geändert, 0 behebbar, 0 nicht vergleichbar, 0 fehlgeschlagen\n$"
              --vergleichen --bericht ${arg}/bericht.csv ${arg})
  file(READ ${dir}/bericht.csv report)
  file(SHA256 ${dir}/quirnel.qnl data_sum)
  if(NOT report MATCHES ";Vergleich;VERGLEICH_GEAENDERT;1;[^;]*;10;;;141888;${data_sum};1840;${backup_sum};")
    message(FATAL_ERROR "the report's row:\n${report}")
  endif()
  file(REMOVE ${dir}/bericht.csv)
  file(RENAME ${dir}/quirnel.qnb ${dir}/original.alt)
  run_qnlconv(6 "^Vergleich nicht möglich: quirnel\\.qnb fehlt\\.\nquirnel\\.qnl SHA-256: ${data_sum}\n$"
              --vergleichen ${arg})
  # One thing at a time.
  run_qnlconv_refused("gehen nicht zusammen" --vergleichen --pruefen ${arg})
  run_qnlconv_refused("gehen nicht zusammen" --vergleichen --zuruecknehmen ${arg})
elseif(CASE STREQUAL "take_back")
  # An untouched conversion goes back; version 8 stays under its dated name.
  sample(10 ${dir}/quirnel.qnl)
  file(SHA256 ${dir}/quirnel.qnl original_sum)
  run_qnlconv(0 "^Datei wurde konvertiert\n$" ${arg})
  file(SHA256 ${dir}/quirnel.qnl converted_sum)
  run_qnlconv(0 "^Zurückgenommen\\. Version 8 liegt als (quirnel-v8-[0-9]+-[0-9]+\\.qnl) daneben\\.\n$"
              --zuruecknehmen ${arg})
  string(REGEX MATCH "quirnel-v8-[0-9]+-[0-9]+\\.qnl" version8 "${out}")
  expect_same_bytes(${dir}/quirnel.qnl ${original_sum} "the original")
  expect_same_bytes(${dir}/${version8} ${converted_sum} "the version-8 file")
  file(READ ${dir}/quirnel.zurueck marker)
  string(REPLACE "\r" "" marker "${marker}")
  if(NOT marker MATCHES "\nVersion 8: ${version8}\nVersion 8 SHA-256: ${converted_sum}\nOriginal SHA-256: ${original_sum}\n")
    message(FATAL_ERROR "the marker:\n${marker}")
  endif()
  file(READ ${dir}/quirnel-konverter.log log)
  if(NOT log MATCHES "--zuruecknehmen.*Ergebnis: zurückgenommen.*Version 8: ${version8}, SHA-256: ${converted_sum}")
    message(FATAL_ERROR "the log:\n${log}")
  endif()
  if(EXISTS ${dir}/quirnel.qnb)
    message(FATAL_ERROR "quirnel.qnb is still there")
  endif()
  run_qnlconv(1 "^Nicht nötig: Bereits zurückgenommen \\(quirnel\\.zurueck\\)\\.\n$" --zuruecknehmen ${arg})

  # Changed since: refused and said how much, unless told.
  set(changed ${dir}/changed)
  program_path(${changed} changed_arg)
  file(MAKE_DIRECTORY ${changed})
  sample(10 ${changed}/quirnel.qnl)
  run_qnlconv(0 "^Datei wurde konvertiert\n$" ${changed_arg})
  execute_process(COMMAND truncate -s +23648 quirnel.qnl WORKING_DIRECTORY ${changed})
  run_qnlconv(5 "^Nichts geändert: seit der Konvertierung 0 Datensätze geändert, 2 neu\\. Mit --trotz-aenderungen zurücknehmen; die Daten der Version 8 bleiben als eigene Datei\\.\n$"
              --zuruecknehmen ${changed_arg})
  expect_size(${changed}/quirnel.qnl 141888)
  run_qnlconv_refused("gehen nicht zusammen" --trotz-aenderungen ${changed_arg})
  run_qnlconv(0 "^Ordner: [^\n]*\nZurückgenommen\\. [^\n]*\nZusammenfassung: 1 zurückgenommen, "
              --zuruecknehmen --trotz-aenderungen --bericht-json ${arg}/bericht.json ${changed_arg})
  file(GLOB kept ${changed}/quirnel-v8-*.qnl)
  expect_size(${kept} 141888)
  expect_size(${changed}/quirnel.qnl 1840)
  file(SHA256 ${kept} kept_sum)
  get_filename_component(kept_name ${kept} NAME)
  file(READ ${dir}/bericht.json report)
  if(NOT report MATCHES "\"modus\":\"Zurücknahme\",\"schluessel\":\"ZURUECKGENOMMEN\",\"rueckgabewert\":0,.*\"datensaetze\":10,.*\"qnl_bytes\":1840,.*\"qnb_bytes\":null,.*\"aeltere_qnb\":\"${kept_name}\",\"aeltere_qnb_sha256\":\"${kept_sum}\"")
    message(FATAL_ERROR "the report's row:\n${report}")
  endif()
  file(REMOVE ${dir}/bericht.json)

  # Halfway, as a power loss leaves it: the run refuses, the next
  # --zuruecknehmen finishes; a folder under the marker's name is refused.
  set(half ${dir}/half)
  program_path(${half} half_arg)
  file(MAKE_DIRECTORY ${half})
  sample(10 ${half}/quirnel.qnb)
  file(COPY_FILE ${dir}/${version8} ${half}/quirnel-v8-20260101-000000.qnl)
  file(WRITE ${half}/quirnel.zurueck "Version 8: quirnel-v8-20260101-000000.qnl\r\n")
  run_qnlconv(5 "^Nichts geändert: Zurücknehmen ist nicht fertig\\.\n" ${half_arg})
  run_qnlconv(5 "Ergebnis: Nichts geändert: Zurücknehmen ist nicht fertig\\.\n" --pruefen ${half_arg})
  run_qnlconv(0 "^Zurückgenommen\\. Version 8 liegt als quirnel-v8-20260101-000000\\.qnl daneben\\.\n$"
              --zuruecknehmen ${half_arg})
  expect_same_bytes(${half}/quirnel.qnl ${original_sum} "the original")
  file(REMOVE ${half}/quirnel.zurueck)
  file(MAKE_DIRECTORY ${half}/quirnel.zurueck)
  run_qnlconv(5 "^Nichts geändert: quirnel\\.zurueck ist keine normale Datei\\.\n$" --zuruecknehmen ${half_arg})
elseif(CASE STREQUAL "converted" OR CASE STREQUAL "second_run")
  sample(10 ${dir}/quirnel.qnl)
  run_qnlconv(0 "^Datei wurde konvertiert\n$" ${arg})
  expect_size(${dir}/quirnel.qnl 118240)
  expect_size(${dir}/quirnel.qnb 1840)
  if(CASE STREQUAL "second_run")
    run_qnlconv(1 "Bereits konvertiert" ${arg})
    expect_size(${dir}/quirnel.qnl 118240)
    expect_size(${dir}/quirnel.qnb 1840)
  endif()
elseif(CASE MATCHES "^unusual-[0-9]+$")
  # Empty records and a damaged length byte: genuine old files that convert.
  sample(${CASE} ${dir}/quirnel.qnl)
  file(SIZE ${dir}/quirnel.qnl old_size)
  # The damaged record is told, as its lengths are clamped.
  set(clamped "")
  if(CASE STREQUAL "unusual-2")
    set(clamped "Gekürzte Datensätze: 1 \\(erster: Nr\\. 2\\)\n")
  endif()
  run_qnlconv(0 "^Datei wurde konvertiert\n${clamped}$" ${arg})
  expect_size(${dir}/quirnel.qnb ${old_size})
  math(EXPR new_size "${old_size} / 184 * 11824")
  expect_size(${dir}/quirnel.qnl ${new_size})
elseif(CASE MATCHES "^past_4_gib")
  # 363,242 records are the first whose conversion passes 4 GiB. Every size,
  # offset and count on the way must be 64 bits wide in a 32-bit program too:
  # the check's figures and its space check (past_4_gib_check, 67 MB on the
  # disk), then the writes and the result (past_4_gib, 4.3 GB for a minute).
  set(new_size 4295659200)
  execute_process(COMMAND df --output=avail -B1 ${dir} OUTPUT_VARIABLE df_out)
  string(REGEX MATCH "[0-9]+" available "${df_out}")
  if(CASE STREQUAL "past_4_gib" AND available LESS 8589934592)
    skip("less than 8 GiB free here")
  endif()
  # Within 100 MB of the new file's size the free space may change before the
  # check reads it.
  math(EXPR fits "${available} - ${new_size} - 100000000")
  math(EXPR short "${new_size} - ${available} - 100000000")
  if(fits LESS 0 AND short LESS 0)
    skip("free space too close to 4.3 GB to tell what the check must say")
  endif()
  # 100 copies of 3,633 records: an old data file all the same, made in
  # seconds, under emulation too.
  sample(3633 ${dir}/part.qnl)
  execute_process(COMMAND sh -c "for i in $(seq 100); do cat part.qnl; done >quirnel.qnl"
                  WORKING_DIRECTORY ${dir} RESULT_VARIABLE code)
  file(REMOVE ${dir}/part.qnl)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "could not make quirnel.qnl of 363,300 records")
  endif()
  if(short GREATER_EQUAL 0)
    math(EXPR missing "(${short} + 100000000 + 1048575) / 1048576")
    run_qnlconv(5 "Ergebnis: Nichts geändert: Es fehlen [0-9.]+ MB Speicherplatz\\.\n$" --pruefen ${arg})
    expect_figure_near("Es fehlen ([0-9.]+) MB" ${missing} 1024 "missing space in MB")
    file(REMOVE_RECURSE ${dir})
    return()
  endif()
  run_qnlconv(0 "Datensätze: 363.300\nFormat: 363.300 alte Datensätze, keiner unmöglich\nNeue Datei: 4,0 GB \\(4.295.659.200 Bytes\\)\nFreier Speicherplatz: [0-9.]+,[0-9] [MG]B \\([0-9.]+ Bytes\\)\nErgebnis: würde konvertieren\n$"
              --pruefen ${arg})
  expect_figure_near("Freier Speicherplatz: [^(]*\\(([0-9.]+) Bytes" ${available} 1073741824
                     "free space in bytes")
  if(CASE STREQUAL "past_4_gib_check")
    file(REMOVE_RECURSE ${dir})
    return()
  endif()
  run_qnlconv(0 "^Datei wurde konvertiert\n$" ${arg})
  expect_size(${dir}/quirnel.qnb 66847200)
  expect_size(${dir}/quirnel.qnl ${new_size})
  execute_process(COMMAND ${WINE_RUN} ${COMPARE} ${arg}/quirnel.qnb ${arg}/quirnel.qnl
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE_RECURSE ${dir})
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the new file is not the conversion: ${out}${err}")
  endif()
endif()
