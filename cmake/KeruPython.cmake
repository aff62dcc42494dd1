# The interpreter of the build's generators and of the tests. The tests' check scripts
# import the modules of scripts/test-dependencies, which scripts/install-deps brings as
# Debian packages: only the system's /usr/bin/python3 sees those, not a version manager's
# python3 (pyenv) first on PATH. The first interpreter that imports them all is taken: one
# named with -DPython3_EXECUTABLE, then /usr/bin/python3, then python3 on PATH. Each is
# taken as the program its sys.executable names: pyenv's python3 is a shim that picks the
# interpreter on every start, over a second each time on a busy machine, and the tests
# start Python hundreds of times.

file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/test-dependencies keru_module_rows REGEX "^module ")
set(keru_python_modules "")
foreach(row IN LISTS keru_module_rows)
  string(REGEX REPLACE "^module +([^ ]+).*" "\\1" module "${row}")
  list(APPEND keru_python_modules ${module})
endforeach()
list(JOIN keru_python_modules ", " keru_python_import)

find_program(keru_path_python python3 NO_CACHE)
set(keru_python_first "")
set(keru_python_chosen "")
foreach(candidate IN ITEMS "${Python3_EXECUTABLE}" /usr/bin/python3 "${keru_path_python}")
  if(NOT candidate OR NOT EXISTS "${candidate}")
    continue()
  endif()
  execute_process(COMMAND ${candidate} -c "import sys; print(sys.executable)"
                  OUTPUT_VARIABLE itself OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT EXISTS "${itself}")
    continue()
  endif()
  if(NOT keru_python_first)
    set(keru_python_first "${itself}")
  endif()
  execute_process(COMMAND ${itself} -c "import ${keru_python_import}" RESULT_VARIABLE failed
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT failed)
    set(keru_python_chosen "${itself}")
    break()
  endif()
endforeach()

if(NOT keru_python_chosen AND keru_python_first)
  message(WARNING "No Python interpreter here imports ${keru_python_import}, which the tests' check "
                  "scripts need: scripts/install-deps installs them for /usr/bin/python3. The tests "
                  "run ${keru_python_first}.")
  set(keru_python_chosen "${keru_python_first}")
endif()
if(keru_python_chosen AND NOT keru_python_chosen STREQUAL Python3_EXECUTABLE)
  if(Python3_EXECUTABLE)
    message(STATUS "Python: ${Python3_EXECUTABLE} does not import ${keru_python_import}; "
                   "taking ${keru_python_chosen}")
  endif()
  set(Python3_EXECUTABLE "${keru_python_chosen}" CACHE FILEPATH
      "The Python interpreter of the build and the tests" FORCE)
endif()
