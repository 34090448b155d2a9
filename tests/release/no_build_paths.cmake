# Fails when PROGRAM carries the path of this checkout (SOURCE_DIR) or of its
# build directory (BUILD_DIR), in its code or its debug data: the release must
# come out the same wherever it is built.
foreach(path IN ITEMS "${SOURCE_DIR}" "${BUILD_DIR}")
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${path}")
  file(STRINGS ${PROGRAM} found REGEX "${pattern}" LIMIT_COUNT 3)
  if(found)
    list(JOIN found "\n  " listed)
    message(FATAL_ERROR "${PROGRAM} holds ${path}:\n  ${listed}")
  endif()
endforeach()
