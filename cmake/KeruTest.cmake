# GoogleTest's headers and the standard ones nearly every test includes, parsed once for the
# whole tree: each program parsing them for itself cost more CPU than compiling all the tests'
# own code. The header is built from a target with no compile definitions of its own, since a
# macro the header was built with must be defined alike wherever it is used; the definitions
# each program adds (KERU_TEST_DATA and the like) are ones the header never saw, which both
# compilers accept. It is a program, as the tests are, because position-independent code for a
# program and for a library are different settings the header must share.
add_executable(keru_test_headers EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/keru_test_headers.cpp)
target_link_libraries(keru_test_headers PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
# Qt asks its users for -fPIC, which then wins over a program's -fPIE; every test program
# gets it, Qt's users or not, so that all of them match the one header.
set(keru_test_compile_options -O0 -g1 -fPIC)
target_compile_options(keru_test_headers PRIVATE ${keru_test_compile_options})
target_precompile_headers(keru_test_headers PRIVATE
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <cmath> <cstring> <filesystem> <fstream> <functional> <map> <memory>
  <sstream> <string> <vector>)

# keru_add_test(<name> SOURCES <files...> LIBS <targets...>)
# A GoogleTest program that CTest runs whole, all its cases in one process
# (scripts/test-program-whole, which names the failed cases and runs each again alone).
# Starting a process of the program costs about half a CPU second, and a sanitized one more;
# case by case that came to nearly half of the suite's test time. Tests run headless on Qt's
# offscreen platform and find fixtures through KERU_TEST_DATA (the test's source folder).
function(keru_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A test's own code is thin glue around the libraries it checks, yet optimising it with full
  # debug info took most of the build's compile time. A shared header that does not fit the
  # program is said, not silently parsed again.
  target_compile_options(${name} PRIVATE ${keru_test_compile_options} -Winvalid-pch)
  target_precompile_headers(${name} REUSE_FROM keru_test_headers)
  # Compiled eight sources at a time: each compile reads the large shared header anew, which
  # cost as much as the test code itself. A test file's helpers in its anonymous namespace
  # therefore need names of their own within its program. The warning is about the
  # anonymous-namespace fixtures, which the batching makes look as if they came from headers.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                           BUILD_RPATH "${KERU_BIN_DIR}"
                                           UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_compile_definitions(${name} PRIVATE
    KERU_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}"
    KERU_BIN_DIR="${KERU_BIN_DIR}")
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-program-whole $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "KERU_HEADLESS=1;QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 1800)
endfunction()

# keru_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(keru_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
                                           BUILD_RPATH "${KERU_BIN_DIR}")
endfunction()
