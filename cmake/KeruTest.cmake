include(GoogleTest)

# keru_add_test(<name> SOURCES <files...> LIBS <targets...>)
# A GoogleTest program whose cases CTest lists one by one. Tests run headless on Qt's
# offscreen platform and find fixtures through KERU_TEST_DATA (the test's source folder).
# With KERU_TEST_PROGRAMS_WHOLE (the sanitizer check), CTest runs each program once with all
# its cases instead (scripts/test-program-whole).
function(keru_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A test's own code is thin glue around the libraries it checks, yet optimising it with full
  # debug info took most of the build's compile time; GoogleTest's headers and the standard
  # ones nearly every test includes are parsed once per program.
  target_compile_options(${name} PRIVATE -O0 -g1)
  target_precompile_headers(${name} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <cmath> <cstring> <filesystem> <fstream> <functional> <map> <memory>
    <sstream> <string> <vector>)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                           BUILD_RPATH "${KERU_BIN_DIR}")
  target_compile_definitions(${name} PRIVATE
    KERU_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}"
    KERU_BIN_DIR="${KERU_BIN_DIR}")
  set(environment "KERU_HEADLESS=1;QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  if(KERU_TEST_PROGRAMS_WHOLE)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-program-whole $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 1800)
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
  endif()
endfunction()

# keru_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(keru_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
                                           BUILD_RPATH "${KERU_BIN_DIR}")
endfunction()
