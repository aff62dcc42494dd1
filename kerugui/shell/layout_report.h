#pragma once
// What a session's "# layouts" line shows: every column layout of the program with its
// heading row as the message file now makes it, for the suite's check of heading rows.

#include <string>

std::string describe_column_layouts();
