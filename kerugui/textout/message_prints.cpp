// Messages by number: the text from the message file, formatted with typed arguments and
// delivered to the output line, the message line, a box, the prompt or a shared buffer.

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/loss_question.h"
#include "textout/textout.h"
#include "textout/textout_state.h"

int message_box_active = 0;

namespace {

constexpr int continue_question = -88;
constexpr int default_prompt = -1;
constexpr std::size_t cached_length = 27;
constexpr std::array<int, 18> cached_numbers = {-39,  -58,  -65,  -66,  -68,  -98,  -127, -128, -158,
                                                -197, -218, -225, -227, -235, -236, -237, -238, -239};

std::string string_buffer;
std::array<std::string, cached_numbers.size()> msg_cache;
std::array<bool, cached_numbers.size()> msg_cache_filled{};
int cache_generation = -1;


std::string cut(std::string text, std::size_t buffer_size) {
  if (text.size() > buffer_size - 1) text.resize(whole_characters(text, buffer_size - 1));
  return text;
}

// The text with its middle given up for "...", at most length bytes long (but never less than
// what keeps a few characters at either end), cut between whole characters.
std::string without_middle(const std::string& text, std::size_t length) {
  constexpr std::size_t kept_least = 16;
  const std::size_t kept = std::max(length, kept_least + 3) - 3;
  const std::size_t head = whole_characters(text, kept / 2);
  std::size_t tail = text.size() - (kept - head);
  while (tail < text.size() && (static_cast<unsigned char>(text[tail]) & 0xC0) == 0x80) ++tail;
  return text.substr(0, head) + "..." + text.substr(tail);
}

// A message for the text windows, the message line, a box or the prompt. A text put into
// it is most often the user's (a name, a title, a word): shown so that no byte of it breaks
// the message, its line ends kept for the program's own lines. Pictures format their texts
// apart, with the escapes of the stroke font in them. A message that must fit a buffer of
// limit bytes gives up the middle of its longest texts first, never its end: a long path
// would else take the reason after it.
std::string message_text(int n, message_args args, int* severity = nullptr, std::size_t limit = 0) {
  int level = 0;
  const std::string text = msg_lookup(n, &level);
  if (severity) *severity = level;
  std::vector<std::string> shown;
  std::vector<message_arg> safe(args.begin(), args.end());
  for (const message_arg& a : args)
    if (a.kind == message_arg::text) shown.push_back(shown_lines(a.s));
  const auto format = [&] {
    for (std::size_t i = 0, t = 0; i < safe.size(); ++i)
      if (safe[i].kind == message_arg::text) safe[i] = message_arg(shown[t++]);
    return format_message(text, std::span<const message_arg>(safe));
  };
  std::string formatted = format();
  while (limit > 0 && formatted.size() > limit - 1 && !shown.empty()) {
    std::string& longest = *std::max_element(shown.begin(), shown.end(),
                                             [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    const std::size_t excess = formatted.size() - (limit - 1);
    if (longest.size() <= excess || without_middle(longest, longest.size() - excess).size() >= longest.size()) break;
    longest = without_middle(longest, longest.size() - excess);
    formatted = format();
  }
  return formatted;
}

void show_in_message_line(int severity, const std::string& text) {
  msg_buffer = cut(text, message_buffer_size);
  if (main_loop_running() && ccl_host.show_message_line) {
    ccl_host.show_message_line(severity, msg_buffer.c_str());
  } else {
    rt_message_box(msg_buffer.c_str());
  }
}

// An option item: a round mark in the two blanks before its label.
void print_option(int code, int id, int marked, const char* label) {
  const std::string text = std::string("  ") + (label ? label : "");
  if (!print_entry_to_line(text.c_str())) return;
  const int kind_bits = (marked & 1) && !(code & 0x8000) ? 0x3000 : 0x2000;
  begin_output_field(code | kind_bits, id);
  output_text(cut(text, print_buffer_size), 1);
}

}  // namespace


const char* msg_lookup(int n, int* severity) { return msg_text(n, severity); }

void msg_print(int n, message_args args) {
  const std::string text = cut(message_text(n, args, nullptr, print_buffer_size), print_buffer_size);
  if (!print_entry_to_line(text.c_str())) return;
  output_text(text, 1);
}

// The run time reports a prepared text (status_prepared) from the message buffer, whose
// room it keeps: the path it names is shown whole, or without its middle when it cannot be.
int msg_format(int n, message_args args) {
  string_buffer = cut(message_text(n, args, nullptr, message_buffer_size), message_buffer_size);
  msg_buffer = string_buffer;
  return static_cast<int>(string_buffer.size());
}

const std::string& get_string_buffer() { return string_buffer; }

void msg_box(int n, message_args args) {
  int severity = 0;
  const std::string text = message_text(n, args, &severity, message_buffer_size);
  show_in_message_line(severity, text);
}

void show_box_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = c_vformat(message_buffer_size, format, args);
  va_end(args);
  show_in_message_line(0, text);
}

namespace {

int confirm_with(bool (*ask)(const char*), int n, message_args args) {
  message_box_active = 1;
  if (n == 0) n = continue_question;
  std::string text = message_text(n, args, nullptr, message_buffer_size);
  // A one-line text that only tells is asked with the question after it; one that asks
  // already is the question, and a second would leave the user unsure which OK answers.
  // Whether it asks is the message's own text, not a name put into it ("a?.len").
  // The question alone is asked once, as a question of its own.
  if (n == continue_question) {
    const std::size_t first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
  } else if (text.find('\n') == std::string::npos && std::strchr(msg_lookup(n, nullptr), '?') == nullptr) {
    text += msg_lookup(continue_question, nullptr);
  }
  msg_buffer = cut(text, message_buffer_size);
  const bool ok = !ask || ask(msg_buffer.c_str());
  message_box_active = 0;
  return ok ? 0 : status_cancelled;
}

}  // namespace

int msg_confirm(int n, message_args args) { return confirm_with(sink::question, n, args); }

int msg_confirm_loss(int n, message_args args) { return confirm_with(sink::loss_question, n, args); }

void msg_prompt(int n, message_args args) {
  if (n == 0) n = default_prompt;
  msg_buffer = cut(message_text(n, args, nullptr, message_buffer_size), message_buffer_size);
  const std::string text = msg_buffer;
  set_prompt(text.c_str());
  if (output_echo_on() && n != default_prompt) echo_lines(text);
}

const char* msg_text_cached(int n) {
  if (cache_generation != msg_file_generation) clear_message_cache();
  const auto at = std::find(cached_numbers.begin(), cached_numbers.end(), n);
  if (at == cached_numbers.end()) return "?";
  const std::size_t slot = static_cast<std::size_t>(at - cached_numbers.begin());
  if (!msg_cache_filled[slot]) {
    msg_cache[slot] = std::string(msg_lookup(n, nullptr)).substr(0, cached_length);
    msg_cache_filled[slot] = true;
  }
  return msg_cache[slot].c_str();
}

void clear_message_cache() {
  for (auto& text : msg_cache) text.clear();
  msg_cache_filled.fill(false);
  cache_generation = msg_file_generation;
}

void msg_print_field(int code, int id, int marked, int n) {
  const std::string label = n == 0 ? std::string() : std::string(msg_lookup(n, nullptr));
  print_option(code, id, marked, label.c_str());
}

void print_text_field(int code, int item, int argument, int marked, const char* label) {
  print_option(code, 0x4000 + argument * 0x400 + item, marked, label);
}

void reset_message_prints() {
  string_buffer.clear();
  clear_message_cache();
  message_box_active = 0;
}
