# What makes a shipped Windows program of this project, for the directories
# that define one (src/ui, src/cli):
# - QNL_PROCESSOR_ARCHITECTURE for the manifests: Windows refuses to start a
#   program whose manifest names another processor.
# - qnl_windows_program(TARGET): Windows 7 (6.1) as the subsystem and OS
#   version in the header, and an entry that keeps DLLs to the system
#   directory before any other code of the program runs (src/start/).
# - Every DLL but kernel32 and the C runtime is delay-loaded: loaded at the
#   first call into it, after that entry, so that neither it nor what it pulls
#   in by name comes from the program's folder, which is the data folder and
#   writable by every workstation. Targets link the delayed import libraries
#   as qnl_delayed_<dll>; in these directories they also come before the
#   toolchain's import libraries, so that whatever else a program links
#   (the C++ runtime, the core) imports no other DLL at load time either.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(QNL_PROCESSOR_ARCHITECTURE x86)
else()
  set(QNL_PROCESSOR_ARCHITECTURE amd64)
endif()

set(QNL_DELAYED_DLLS user32 gdi32 comctl32 shell32 ole32 oleaut32 advapi32 shlwapi uxtheme
    version)

# The delayed import libraries, made once per build directory from the
# toolchain's import libraries: every function they import (not their data,
# which cannot be delay-loaded).
get_property(made GLOBAL PROPERTY QNL_DELAYED_IMPORTS_MADE)
if(NOT made)
  set_property(GLOBAL PROPERTY QNL_DELAYED_IMPORTS_MADE TRUE)
  set(delayed_dir ${PROJECT_BINARY_DIR}/delayed_imports)
  file(MAKE_DIRECTORY ${delayed_dir})
  foreach(dll ${QNL_DELAYED_DLLS})
    set(library ${delayed_dir}/lib${dll}_delayed.a)
    set(source ${CMAKE_FIND_ROOT_PATH}/lib/lib${dll}.a)
    if(NOT EXISTS ${library} OR ${source} IS_NEWER_THAN ${library}
       OR ${CMAKE_CURRENT_LIST_FILE} IS_NEWER_THAN ${library})
      execute_process(COMMAND ${CMAKE_NM} -g --defined-only ${source}
                      OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
      # 32-bit names carry a leading underscore and keep their @N; the DLL
      # exports them without (dlltool -k).
      if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(prefix _)
        set(kill_at -k)
      else()
        set(prefix "")
        set(kill_at)
      endif()
      string(REGEX MATCHALL " I __imp_${prefix}[^\n]+" imports "${symbols}")
      string(REGEX MATCHALL " T ${prefix}[^\n]+" thunks "${symbols}")
      list(TRANSFORM thunks REPLACE "^ T ${prefix}" "")
      set(definitions "LIBRARY ${dll}.dll\nEXPORTS\n")
      foreach(import ${imports})
        string(REGEX REPLACE "^ I __imp_${prefix}" "" name "${import}")
        if(name IN_LIST thunks)
          string(APPEND definitions "${name}\n")
        endif()
      endforeach()
      file(WRITE ${delayed_dir}/${dll}.def "${definitions}")
      execute_process(COMMAND ${CMAKE_DLLTOOL} ${kill_at} -d ${delayed_dir}/${dll}.def
                              -D ${dll}.dll -y ${library}
                      COMMAND_ERROR_IS_FATAL ANY)
      # The 32-bit linker drops a code section of an import library that no
      # symbol names, taking it for the jump stub of a plain import. The code
      # calls through __imp_ slots only, so every stub would go, and with it
      # what the slot of a delay-loaded function first points to: the first
      # call would jump to address 0. As data the stubs stay; the name still
      # places them with the program's code.
      execute_process(COMMAND ${CMAKE_OBJCOPY}
                              --rename-section .text=.text$delay,alloc,load,readonly,data,contents
                              ${library}
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
    add_library(qnl_delayed_${dll} STATIC IMPORTED GLOBAL)
    set_target_properties(qnl_delayed_${dll} PROPERTIES IMPORTED_LOCATION ${library})
  endforeach()
endif()

set(delayed_libraries)
foreach(dll ${QNL_DELAYED_DLLS})
  list(APPEND delayed_libraries ${PROJECT_BINARY_DIR}/delayed_imports/lib${dll}_delayed.a)
endforeach()
set(QNL_DELAYED_LIBRARIES ${delayed_libraries})
list(JOIN delayed_libraries " " delayed_libraries)
set(CMAKE_CXX_STANDARD_LIBRARIES "${delayed_libraries} ${CMAKE_CXX_STANDARD_LIBRARIES}")

function(qnl_windows_program target)
  target_link_libraries(${target} PRIVATE qnl_start)
  get_target_property(window ${target} WIN32_EXECUTABLE)
  if(window)
    set(entry qnl_window_entry)
  else()
    set(entry qnl_console_entry)
  endif()
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(entry _${entry})
  endif()
  target_link_options(${target} PRIVATE -Wl,--entry,${entry}
                      -Wl,--major-subsystem-version,6 -Wl,--minor-subsystem-version,1
                      -Wl,--major-os-version,6 -Wl,--minor-os-version,1)
  # Linked as standard libraries, which a target does not depend on by itself.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${QNL_DELAYED_LIBRARIES})
endfunction()
