#include "shell/dde_server.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/LocalServer.h"
#include "SysUtilities/TextBytes.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "shell/main_loop.h"
#include "shell/shell_windows.h"
#include "textout/textout.h"

namespace {

constexpr const char* server_name = "kerugui";
constexpr const char* lens_topic = "Lens";
constexpr int message_listening = -3990;
constexpr int message_stopped = -3991;
constexpr int message_cannot_listen = -3992;
constexpr int message_unsafe_socket_folder = -3993;
constexpr int message_not_a_socket = -3994;
constexpr int message_listening_in_short_folder = -3995;

// A line from outside runs as a typed one, after the command running now; never inside a
// question that waits for the user's answer.
bool run_line(const std::vector<std::string>& arguments, std::string& result) {
  if (interaction_active != 0) {
    result = "busy";
    return false;
  }
  platform::post_message(platform::no_window, platform::msg_console_line, line_from_another_program, 0, arguments[0]);
  return true;
}

// The lens title as the title command would set it, refused while a command runs (it
// would see its lens change under it), when it does not fit and when it holds a byte the one
// rule of texts refuses (a line break, DEL, a NUL), which the saved lens could not give back.
bool poke_title(const std::string&, const std::string&, const std::string& data) {
  if (interaction_active != 0 || ccl_call_depth > 0 || ccl_run_nesting > 0) return false;
  if (data.size() >= lens_title_capacity) return false;
  if (!std::all_of(data.begin(), data.end(), [](char c) { return TextByteKept(static_cast<unsigned char>(c)); }))
    return false;
  std::memcpy(lens_title, data.c_str(), data.size() + 1);
  std::memcpy(lens_title_copy, lens_title, sizeof lens_title);
  return true;
}

void register_topics() {
  platform::add_execute_command(lens_topic, {"Run", 1, 1, run_line});
  platform::add_item(lens_topic, "LensFile", [](const std::string&, const std::string&) {
    const char* file = pref_string(pref_lens_file);
    return std::optional<std::string>(file ? file : "");
  });
  platform::add_item(
      lens_topic, "Title",
      [](const std::string&, const std::string&) { return std::optional<std::string>(lens_title); }, poke_title);
}

}  // namespace

int dde_server_command() {
  if (argument_int(0) == 0) {
    if (platform::is_local_server_running()) {
      stop_dde_server();
      msg_box(message_stopped);
    }
    return 0;
  }
  if (platform::is_local_server_running()) return 0;
  register_topics();
  const platform::LocalSocketPlace place = platform::local_socket_place(server_name);
  platform::LocalServerRefusal refusal;
  if (!platform::start_local_server(server_name, main_window, &refusal)) {
    const int message = refusal.reason == platform::LocalServerRefusal::unsafe_folder  ? message_unsafe_socket_folder
                        : refusal.reason == platform::LocalServerRefusal::not_a_socket ? message_not_a_socket
                                                                                       : message_cannot_listen;
    msg_format(message, {refusal.path});
    return status_prepared;
  }
  // One message: the message line shows the last, and where the server listens comes first.
  if (place.too_long.empty()) msg_box(message_listening, {place.path});
  else
    msg_box(message_listening_in_short_folder, {place.path, place.too_long, static_cast<int>(place.too_long.size()),
                                                static_cast<int>(platform::local_socket_path_limit())});
  return 0;
}

bool handle_print_request(std::uint32_t code, std::intptr_t text) {
  if (code != platform::print_request_message()) return false;
  if (text) print_text(reinterpret_cast<const char*>(text));
  refresh_output_window();
  return true;
}

void stop_dde_server() { platform::stop_local_server(); }
