#pragma once
// Where a line given to ccl_compile_line comes from, when it is a numbered part of a source
// (the edit window's selection): its compile error then names the line. Empty for a typed
// line, which is no line of a source; ccl_compile_line empties it.

#include <string>

extern std::string ccl_line_source;
