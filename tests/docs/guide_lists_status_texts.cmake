# Fails naming every text the program shows that docs/anleitung.md does not
# quote (status texts, the caption, the buttons, the error box), and every
# quoted status text the program cannot show. Called by CTest with SOURCE
# (the project's source directory), LISTER (the program that prints the list
# of these texts) and WINE_RUN (empty for native).
#
# A text counts as quoted between „…“. The list is checked for gaps too: every
# text constant in status_texts.h has to be part of a listed text, and every
# window text but the hidden Memo2 is listed.
cmake_minimum_required(VERSION 3.25)

set(guide_path ${SOURCE}/docs/anleitung.md)
file(READ ${guide_path} guide)
# A quotation may be wrapped across lines.
string(REGEX REPLACE "[ \n]+" " " guide "${guide}")

execute_process(COMMAND ${WINE_RUN} ${LISTER} OUTPUT_VARIABLE listing RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${LISTER} failed: ${code}")
endif()
string(REPLACE "\r" "" listing "${listing}")
# CMake lists split at ";", which no status text holds.
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(problems)
set(all_texts "")
set(quoted_forms)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([^\t]+)\t([^\t]+)\t([^\t]+)$")
    list(APPEND problems "unreadable line from the list: ${line}")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(quoted "${CMAKE_MATCH_3}")
  string(APPEND all_texts "${CMAKE_MATCH_2}\n")
  list(APPEND quoted_forms "${quoted}")
  string(FIND "${guide}" "„${quoted}“" german)
  if(german EQUAL -1)
    list(APPEND problems "${name}: not quoted: „${quoted}“")
  endif()
endforeach()

# Every literal in status_texts.h is in the list, whole or as part of a
# composed text.
file(READ ${SOURCE}/src/conversion/status_texts.h header)
string(REGEX MATCHALL "constexpr char k[A-Za-z0-9]+\\[\\] =[ \n]*\"[^\"]*\"" definitions
       "${header}")
if(NOT definitions)
  list(APPEND problems "status_texts.h no longer reads as this check expects")
endif()
foreach(definition IN LISTS definitions)
  string(REGEX REPLACE ".* (k[A-Za-z0-9]+)\\[\\].*" "\\1" name "${definition}")
  string(REGEX REPLACE ".*\"([^\"]*)\"$" "\\1" text "${definition}")
  string(FIND "${all_texts}" "${text}" at)
  if(at EQUAL -1)
    list(APPEND problems "${name}: missing from all_status_texts.cpp")
  endif()
endforeach()

# Every wide text of the window is in the list: a status text under its name
# (kStatusTexts in ui_texts.h), any other as "window:" and its name
# (list_status_texts.cpp); only Memo2 is never shown.
file(READ ${SOURCE}/src/ui/ui_texts.h window_header)
string(REGEX MATCHALL "constexpr wchar_t k[A-Za-z0-9]+\\[\\]" window_definitions
       "${window_header}")
foreach(definition IN LISTS window_definitions)
  string(REGEX REPLACE ".* (k[A-Za-z0-9]+)\\[\\]" "\\1" name "${definition}")
  if(NOT name STREQUAL "kMemo2" AND NOT "${listing}" MATCHES "(^|\n)(window:)?${name}\t")
    string(CONCAT problem "${name}: neither in kStatusTexts (ui_texts.h) nor listed as "
           "window:${name} (list_status_texts.cpp)")
    list(APPEND problems "${problem}")
  endif()
endforeach()

# What the guide quotes as a status text: a quotation opening as the run's
# texts open.
set(openings "Nichts geändert: |Nicht nötig: |Fehlgeschlagen|Abgebrochen|Konvertierung läuft")
string(REPLACE "„" "\"" plain_quotes "${guide}")
string(REPLACE "“" "\"" plain_quotes "${plain_quotes}")
string(REGEX MATCHALL "\"(${openings})[^\"\n]*\"" quotations "${plain_quotes}")
foreach(quotation IN LISTS quotations)
  string(REGEX REPLACE "^\"(.*)\"$" "\\1" text "${quotation}")
  if(NOT text IN_LIST quoted_forms)
    list(APPEND problems "quoted, but the program never shows it: \"${text}\"")
  endif()
endforeach()

if(problems)
  list(REMOVE_DUPLICATES problems)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR "${guide_path}:\n  ${listed}")
endif()
list(LENGTH quoted_forms count)
message(STATUS "${count} texts of the program quoted in ${guide_path}")
