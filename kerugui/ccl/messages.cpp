#include "ccl/messages.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/base.h"
#include "ccl/ccl_values.h"
#include "ccl/definitions.h"
#include "ccl/runtime_host.h"
#include "ccl/shown_text.h"

const char* const msg_fallback_text = "Cannot access message file";

std::vector<unsigned char> msg_file_bytes;
int msg_count = 0;
char msg_ring[msg_ring_size];
int msg_ring_pos = 0;
const char* msg_last_text = nullptr;
int msg_file_generation = 0;

std::string ccl_error_subject;
std::string error_source_name;
std::string msg_buffer;
int msg_prefix_length = 0;

namespace {

constexpr int fallback_level = 2;
constexpr int message_argument_prefix = -83;
constexpr std::size_t report_text_limit = 248;  // bytes after the prefix, terminator included
// A prepared text names its file or folder whole, which may be a long path: it keeps the
// room of the message buffer it was prepared in.
constexpr std::size_t prepared_text_limit = 768;
int quiet_depth = 0;
int under_prompt_depth = 0;

// Opens one candidate message file; N when it is usable, 0 otherwise (closed then). A
// header of another build sets wrong_build.
int open_candidate(bool is_public, const char* name, amo_handle& file, bool& wrong_build) {
  wrong_build = false;
  file = amo_open_file(is_public, name);
  if (!file) return -1;
  const int status = amo_check_header(file, "amms_03");
  if (status != 0) {
    wrong_build = status == amo_status_wrong_file;
    close_file(&file);
    return -1;
  }
  unsigned char b[2];
  return read_bytes(file, b, 2) ? amo_get_u16be(b) : 0;
}

// The whole of an open file, from its first byte; false when it cannot be read.
bool read_whole(amo_handle file, std::vector<unsigned char>& bytes) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  bytes.resize(static_cast<std::size_t>(size));
  return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

void show_report(int level, const std::string& text) {
  if (quiet_depth > 0) return;
  const bool main_loop = ccl_host.main_loop_running && ccl_host.main_loop_running();
  if (main_loop && ccl_host.show_message_line) {
    ccl_host.show_message_line(level, text.c_str());
    return;
  }
  if (!main_loop) {
    if (ccl_host.close_splash) ccl_host.close_splash();
    if (sink::text_box(text.c_str()) != sink::box_not_shown) return;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
}

// The descriptor name of the argument in progress, or message -83 with its number.
std::string argument_prefix() {
  std::string prefix;
  if (ccl_descriptor) {
    prefix = ccl_string_at(ccl_descriptor->name);
    for (char& c : prefix) {
      if (c == '_') c = ' ';
    }
  } else {
    prefix = msg_format_number(msg_text(message_argument_prefix), ccl_arg_index + 1);
  }
  return prefix + ": ";
}

// Only the first subject is shortened; the second is quoted whole. The subject is what the
// user gave (a name, a word, a line), shown so that no byte of it can break the report.
std::string quoted_subject() {
  if (ccl_error_subject.empty()) return error_source_name;
  const bool main_loop = ccl_host.main_loop_running && ccl_host.main_loop_running();
  const std::size_t limit = main_loop ? 48 : 496;
  const std::string shown = shown_text(ccl_error_subject);
  return shown.size() > limit ? shown_text(ccl_error_subject, limit - 3) : shown;
}

}  // namespace

namespace {

// printf over one message text and at most one argument, conversion by conversion: the
// first conversion receives the argument when its kind fits it, every other conversion a
// zero or an empty text, so no text can make the formatting read a missing argument.
std::string format_one(const std::string& format, const std::string* text, const int* number) {
  bool used = false;
  std::string out;
  for (std::size_t k = 0; k < format.size(); ++k) {
    if (format[k] != '%') {
      out += format[k];
      continue;
    }
    if (k + 1 < format.size() && format[k + 1] == '%') {
      out += '%';
      ++k;
      continue;
    }
    std::size_t e = k + 1;
    std::string directive = "%";
    while (e < format.size() && std::strchr("-+ #0", format[e])) directive += format[e++];
    while (e < format.size() && (std::isdigit(static_cast<unsigned char>(format[e])) || format[e] == '.'))
      directive += format[e++];
    while (e < format.size() && std::strchr("*hlLqjzt", format[e])) ++e;
    if (e >= format.size()) {
      out += format.substr(k);
      break;
    }
    const char conversion = format[e];
    const bool first = !used;
    char piece[512] = "";
    if (conversion == 's') {
      std::snprintf(piece, sizeof piece, (directive + 's').c_str(), first && text ? text->c_str() : "");
    } else if (std::strchr("di", conversion)) {
      std::snprintf(piece, sizeof piece, (directive + 'd').c_str(), first && number ? *number : 0);
    } else if (std::strchr("uxXo", conversion)) {
      std::snprintf(piece, sizeof piece, (directive + conversion).c_str(),
                    first && number ? static_cast<unsigned>(*number) : 0u);
    } else if (std::strchr("eEfFgGaA", conversion)) {
      std::snprintf(piece, sizeof piece, (directive + conversion).c_str(), 0.0);
    } else if (!std::strchr("cpn", conversion)) {
      out += format.substr(k, e - k + 1);
      k = e;
      continue;
    }
    used = true;
    out += piece;
    k = e;
  }
  return out;
}

// A text whose one subject ends it after a lead-in (": %s", " at %s") would, without a
// subject, leave the lead-in over nothing ("Syntax error at; the file is not read."): the
// text then ends before the lead-in, with a full stop.
std::string without_subject(const std::string& format) {
  constexpr std::string_view conversion = "%s";
  if (!format.ends_with(conversion) || format.find('%') != format.size() - conversion.size()) return format;
  const std::string_view before = std::string_view(format).substr(0, format.size() - conversion.size());
  for (const std::string_view lead_in : {": ", " at "}) {
    if (before.ends_with(lead_in)) return std::string(before.substr(0, before.size() - lead_in.size())) + '.';
  }
  return format;
}

}  // namespace

std::string msg_format_text(const std::string& format_given, const std::string& subject) {
  const std::string format = subject.empty() ? without_subject(format_given) : format_given;
  const std::size_t first = format.find('%');
  const bool zeros = first != std::string::npos && first > 0 && first + 1 < format.size() &&
                     std::isdigit(static_cast<unsigned char>(format[first + 1]));
  // The subject is a name or a word of the user's; a source's name after a line end is the
  // program's own line.
  const std::string shown = shown_lines(subject);
  return format_one(format, zeros ? nullptr : &shown, nullptr);
}

std::string msg_format_number(const std::string& format, int number) { return format_one(format, nullptr, &number); }

int amo_load_messages() {
  amo_close_messages();
  amo_handle file = nullptr;
  bool wrong_build = false;
  int n = -1;
  if (!ccl_recompile_flag) n = open_candidate(false, "usmsgs.amo", file, wrong_build);
  if (n < 0) n = open_candidate(true, "usmsgs.amo", file, wrong_build);
  if (n < 0) {
    n = open_candidate(true, "rtmsgs.amo", file, wrong_build);
    if (wrong_build && !(ccl_host.main_loop_running && ccl_host.main_loop_running())) {
      char text[400];
      std::snprintf(text, sizeof text, "%s is not a valid amo file or is from a different version of KERU.",
                    amo_path.c_str());
      show_report(fallback_level, text);
    }
  }
  if (n > 0 && read_whole(file, msg_file_bytes)) {
    close_file(&file);
    msg_count = n;
    ++msg_file_generation;
    return 0;
  }
  close_file(&file);
  ccl_error_subject = amo_path;
  amo_report_error(msg_cannot_open_file);
  return -1;
}

void amo_close_messages() {
  msg_file_bytes.clear();
  msg_count = 0;
}

const char* msg_text(int n, int* level) {
  if (level) *level = fallback_level;
  const std::vector<unsigned char>& file = msg_file_bytes;
  if (msg_count == 0 || file.empty()) return msg_fallback_text;
  long e = static_cast<long>(n) + msg_entry_offset;
  if (e < 0 || e > msg_count) e = 0;
  const std::size_t at = 14 + 4 * static_cast<std::size_t>(e);
  if (at + 4 > file.size()) return msg_fallback_text;
  const unsigned char* entry = file.data() + at;
  const std::size_t offset = std::size_t{entry[3] & 3u} << 16 | std::size_t{entry[0]} << 8 | entry[1];
  const int length = entry[2];
  if (offset + static_cast<std::size_t>(length) > file.size()) return msg_fallback_text;
  if (msg_ring_pos + length > msg_ring_size - 1) msg_ring_pos = 0;
  char* text = msg_ring + msg_ring_pos;
  std::memcpy(text, file.data() + offset, static_cast<std::size_t>(length));
  text[length] = '\0';
  msg_ring_pos += length + 1;
  msg_last_text = text;
  if (level) *level = entry[3] >> 2;
  return text;
}

std::string prepared_report_text() { return ccl_host.prepared_message ? ccl_host.prepared_message() : msg_buffer; }

void amo_report_error(int code) {
  int level = fallback_level;
  std::string text;
  if (code == status_prepared) {
    text = prepared_report_text();
  } else {
    // Copied out of the ring at once: the prefix below looks up a second message.
    text = msg_text(code, &level);
  }
  msg_buffer.resize(msg_prefix_length);
  if ((level == fallback_level || code == status_prepared) && ccl_current_call >= 0 && ccl_arg_index >= 0 &&
      under_prompt_depth == 0) {
    msg_buffer += argument_prefix();
  }
  std::string body = code == status_prepared ? text : msg_format_text(text, quoted_subject());
  const std::size_t limit = code == status_prepared ? prepared_text_limit : report_text_limit;
  if (body.size() > limit - 1) body.resize(limit - 1);
  msg_buffer += body;
  show_report(level, msg_buffer);
  ccl_error_subject.clear();
  error_source_name.clear();
}

quiet_reports::quiet_reports() { ++quiet_depth; }
reports_under_prompt::reports_under_prompt() { ++under_prompt_depth; }
reports_under_prompt::~reports_under_prompt() { --under_prompt_depth; }
quiet_reports::~quiet_reports() { --quiet_depth; }

void ccl_reset_messages() {
  amo_close_messages();
  msg_ring_pos = 0;
  msg_last_text = nullptr;
  ccl_error_subject.clear();
  error_source_name.clear();
  msg_buffer.clear();
  msg_prefix_length = 0;
}
