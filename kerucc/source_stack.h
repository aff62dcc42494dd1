#pragma once
// The stack of open message sources: the top-level file and the files it includes. It
// delivers raw characters to the lexer, takes characters and macro texts back, counts
// lines per file and pops a file when it ends, so reading continues in the includer.
#include <string>

inline constexpr int CP_MAX_SOURCES = 10;

// 0, -12 (ten sources open already) or -13 (cannot be opened). search: look beside the
// including file first.
int CPpush_source(const std::string& path, int search);
// A byte 0-255; 0 once when the last source has ended; negative when no source is
// active or a read failed.
int CPget_char();
void CPunget_char(int c);
// 0, or -7 when the pending pushed-back text would exceed 500 bytes.
int CPunget_text(const std::string& text);
// Drops the pushed-back texts still pending on top of the active source.
void CPdiscard_pushed_texts();
// True when the next character comes from a pushed-back text and is not its last one.
bool CPnext_char_inside_text();
// True when the next character is the last one of a pushed-back text.
bool CPnext_char_ends_text();
// Called right after a newline was read.
void CPcount_newline();
// The file-name part of the active source's name; "UNDEFINED" before any push.
std::string CPsource_name();
int CPsource_line();
// Characters taken from the source files so far, pushed-back ones not counted again.
long CPfile_chars_read();
// Closes every source and forgets them: the state of a fresh process.
void CPreset_sources();
