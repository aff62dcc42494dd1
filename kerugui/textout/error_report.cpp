// The report of a failed command: a header naming the command (or the compiler's place),
// then the message with the argument and subject in progress, then in debug mode the chain
// of calls that led there.

#include <algorithm>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/textout.h"
#include "textout/textout_state.h"

namespace {

constexpr int msg_compile_error = -77;
constexpr int msg_compile_error_at = -78;
constexpr int msg_error_in_call = -79;
constexpr int msg_error_in_command = -81;
constexpr int msg_error = -82;
constexpr int msg_called_from = -90;
constexpr std::size_t token_limit = 16;
constexpr std::size_t source_name_limit = 48;

bool debug_mode_on() { return pref_bool(pref_debug_mode) != 0; }

// The command's name in a report: a menu item's where its line named the command.
std::string reported_name(int id) {
  if (id == running_menu_item.command && !running_menu_item.name.empty()) return running_menu_item.name;
  return command_report_name(id);
}

std::string report_header() {
  if (ccl_compiling) {
    // The token is cut, not the subject: a name the compiler did not know is shown as the
    // subject, whole up to the reporter's own limit.
    if (ccl_token.size() > token_limit) ccl_token.resize(token_limit);
    // A typed line or a command text is no numbered line of a source: no place is named.
    if (ccl_line_source.empty() || ccl_source_line <= 0) return msg_lookup(msg_compile_error, nullptr);
    return format_message(msg_lookup(msg_compile_error_at, nullptr), {ccl_source_line, ccl_line_source});
  }
  if (ccl_current_call >= 0) {
    std::string header = msg_lookup(msg_error_in_call, nullptr);
    return header + reported_name(ccl_current_call) + ": ";
  }
  if (ccl_command >= 0) {
    std::string header = msg_lookup(msg_error_in_command, nullptr);
    return header + reported_name(ccl_command) + ": ";
  }
  return std::string(msg_lookup(msg_error, nullptr)) + ": ";
}

std::string prepared_text;
bool report_running = false;

}  // namespace

menu_item_line running_menu_item;

const char* prepared_message() { return report_running ? prepared_text.c_str() : msg_buffer.c_str(); }

void report_command_status() {
  if (ccl_error == status_cancelled) return;
  // A prepared text waits in the message buffer, where the header goes.
  prepared_text = msg_buffer;
  msg_buffer = report_header() + "\n";
  if (msg_buffer.size() > message_buffer_size / 2) msg_buffer.resize(message_buffer_size / 2);
  msg_prefix_length = static_cast<int>(msg_buffer.size());
  report_running = true;
  amo_report_error(ccl_error);
  report_running = false;
  msg_prefix_length = 0;
  if (debug_mode_on() && ccl_call_depth > 0) print_command_traceback(ccl_call_depth);
}

void msg_report_error(int status) {
  if (status == status_cancelled) return;
  amo_report_error(status);
}

void print_command_traceback(int depth) {
  if (!debug_mode_on() || depth <= 0) return;
  msg_print(msg_called_from);
  print_newline();
  for (int level = std::min(depth, ccl_max_call_depth + 1) - 1; level >= 0; --level) {
    print_formatted("   %s\n", command_report_name(ccl_call_ids[static_cast<std::size_t>(level)]));
  }
}

void set_error_source_name(const char* name) {
  error_source_name = '\n' + shown_text(name ? name : "", source_name_limit);
}
