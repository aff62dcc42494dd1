#pragma once
// Where the glass code's messages go. The numbered messages carry their arguments as
// text; their wording lives in the message file. Every message is also kept in a log
// so that a caller (and the tests) can see what a run reported.

#include <string>
#include <vector>

enum class glass_output_kind { printed, box, prepared };

struct glass_output_line {
    glass_output_kind kind;
    int message;       // 0 for plain formatted text
    std::string text;  // the formatted text, or the message's arguments joined by tabs
};

void glass_print(const std::string& text);
void glass_msg_print(int message, const std::string& arguments = {});
void glass_msg_box(int message, const std::string& arguments = {});
void glass_msg_prepare(int message, const std::string& arguments = {});
void glass_beep();
// A text shown in a box of its own.
void glass_show_box(const std::string& text);

const std::vector<glass_output_line>& glass_output_log();
bool glass_output_has(int message);
std::string glass_output_text();
void reset_glass_output();

// printf-style formatting in the C locale, whatever the process locale is.
std::string c_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
