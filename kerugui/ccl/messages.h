#pragma once
// Message lookup by number in the open message file, and the error reporter of the run
// time. Message number n is index entry n + 4000 of the file.

#include <string>
#include <vector>

#include "ccl/amo_access.h"

constexpr int msg_ring_size = 744;
constexpr int msg_entry_offset = 4000;
extern const char* const msg_fallback_text;

// The open message file, read whole as it opens: a lookup took two seeks and two reads of
// the file, and start-up alone looks up some thirty messages.
extern std::vector<unsigned char> msg_file_bytes;
extern int msg_count;  // N, the highest index entry; 0 when no message file is open
extern char msg_ring[msg_ring_size];
extern int msg_ring_pos;
extern const char* msg_last_text;
// Counts the openings of a message file, so that texts kept from an earlier file are read again.
extern int msg_file_generation;

// Report state shared with the interpreter.
extern std::string ccl_error_subject;
extern std::string error_source_name;
extern std::string msg_buffer;
extern int msg_prefix_length;

int amo_load_messages();
// The report of status_prepared: the host's prepared message, else the run time's message
// buffer (where a refusal with a limit, and a build tool's reports, put it).
std::string prepared_report_text();
void amo_close_messages();
// The text of message n in the ring (valid until later lookups wrap over it), or the
// fallback text. The level (severity) goes to level when given: 2 for the fallback.
const char* msg_text(int n, int* level = nullptr);
void amo_report_error(int code);
// While one lives, failure reports are not shown: a caller that only tries a text, and keeps
// what it had when the text fails, says nothing.
struct quiet_reports {
  quiet_reports();
  ~quiet_reports();
  quiet_reports(const quiet_reports&) = delete;
  quiet_reports& operator=(const quiet_reports&) = delete;
};
// While one lives, a report does not name the argument in progress: the report of an answer
// typed at a prompt stands under the prompt, which names it already.
struct reports_under_prompt {
  reports_under_prompt();
  ~reports_under_prompt();
  reports_under_prompt(const reports_under_prompt&) = delete;
  reports_under_prompt& operator=(const reports_under_prompt&) = delete;
};

// Formats a message text the way reports do: with four zeros when its first conversion
// stands after the first character and has a width, otherwise with subject for every text
// conversion. Conversions that do not fit the argument get a zero or an empty text, so no
// text can make the formatting read an argument that is not there.
std::string msg_format_text(const std::string& format, const std::string& subject);
// The same with one integer for the first integer conversion.
std::string msg_format_number(const std::string& format, int number);

void ccl_reset_messages();
