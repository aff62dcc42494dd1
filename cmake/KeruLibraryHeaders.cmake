# The standard headers the kerugui libraries' public headers bring into nearly every source,
# parsed once for all of the libraries (kerugui/CMakeLists.txt hands it to each): parsing them
# again in each source cost close to half of the libraries' compile time. As with the tests'
# header (KeruTest.cmake) it is built from a target of its own with no compile definitions, so
# that each library's definitions (Qt's and the like) are ones the header never saw; a static
# library, as they are, so that it is compiled position-independent alike.
add_library(keru_library_headers STATIC EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/keru_library_headers.cpp)
target_precompile_headers(keru_library_headers PRIVATE
  <array> <cstddef> <cstdint> <cstdio> <functional> <memory> <optional> <span> <string>
  <string_view> <variant> <vector>)

# keru_parse_standard_headers(<sources...>): these sources of the calling folder read the
# standard headers themselves, under gcc. libstdc++ turns off -Warray-bounds and
# -Wstringop-overflow around std::char_traits' copies with `#pragma GCC diagnostic`, and gcc 12
# drops such pragmas from a precompiled header; in these files the inlined std::string copies
# then draw false reports of copying past a string's local buffer. Parsed from the text the
# pragmas hold again, and no warning of the tree is turned off. Clang has no such reports, so
# there the files keep the shared header.
function(keru_parse_standard_headers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${ARGN} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()
