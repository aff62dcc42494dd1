#pragma once
// Where a line given to ccl_compile_line comes from, when it is a numbered part of a source
// (the edit window's selection), or the file of a text given to ccl_compile_and_run with its
// first line's number (a script section): its compile error then names the line. Empty for
// a typed line, which is no line of a source; both empty it once the text is compiled.

#include <string>

extern std::string ccl_line_source;
// The number that source gives the text's first line (the edit window's line where the
// selection begins), so that an error names the line the user sees. ccl_compile_line sets it
// back to 1.
extern int ccl_line_source_first;

// The reader a line given to ccl_compile_line comes from, when that reader gives its lines
// one after another (the program's input, headless; another program's lines): a positive
// number its caller chooses, the same for each of its lines. 0 for a line that comes by
// itself (a line typed on screen, a menu item's, a sheet's, a dialog's, a window's).
// ccl_compile_line empties it.
extern int ccl_line_reader;
// The reader of the top-level line running or last run: ccl_line_reader as it was given, or
// for a line by itself a negative number of its own, never given again. What a line leaves
// for the lines after it (the rows of a refused new lens to skip) belongs to its reader, and
// a line of another reader is not one of them.
extern int ccl_running_reader;
// Told when a top-level line has run: the scripts and procedures it ran have ended with it,
// and so has its reader unless that gives more lines. Null: nobody is told.
extern void (*ccl_line_ended)();
// Told of a top-level line that did not compile, before ccl_line_ended: what the line would
// have begun (a lens entry) has not. Null: nobody is told.
extern void (*ccl_line_not_compiled)(const char* line);
// Asked of a top-level line that did not compile: true when none of its calls would have run
// (rows skipped up to their END), so that its failure goes unsaid. Null: every failure is said.
extern bool (*ccl_line_skipped)(const char* line);
