#include "shell/tip_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"
#include "Platform/Dialog.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "shell/program_folders.h"
#include "shell/program_hooks.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_placement.h"

namespace {

constexpr int id_close = 31000;
constexpr int id_next = 31001;
constexpr int id_show_at_start = 31002;
constexpr int id_panel = 31003;
constexpr int id_heading = 31004;
constexpr int id_tip = 31005;
constexpr int id_icon = 31006;
constexpr int message_title = -229;
constexpr int message_close = -230;
constexpr int message_next = -231;
constexpr int message_show_at_start = -232;
constexpr int message_heading = -233;
constexpr int tip_line_length = 384;

struct tip_state {
  std::vector<std::string> tips;
  int current = 0;
  bool at_startup = false;
  bool shown_at_start = false;  // the check box as it was when the window opened
  std::string path;
  platform::Window window;
};
tip_state tip;

std::string tips_path() { return public_directory + "/hlp/" + program_hooks.app_prefix + "tips.txt"; }

std::string current_text() {
  if (tip.tips.empty()) return "No tip file found in " + tip.path;
  return tip.tips[tip.current];
}

void show_current() {
  platform::set_item_text(tip.window, id_tip, current_text());
  if (platform::is_headless()) std::fprintf(stderr, "%s: %s\n", msg_text(message_title), current_text().c_str());
}

void next_tip() {
  if (tip.tips.empty()) return;
  tip.current = (tip.current + 1) % static_cast<int>(tip.tips.size());
  show_current();
}

void run_startup_command() {
  if (!pref_bool(pref_program_startup_command)) return;
  const char* command = msg_text(message_startup_command);
  if (ccl_find_command(command) >= 0) ccl_execute_string(command, 0);
}

void close_tip_window() {
  if (!tip.window) return;
  const bool checked = platform::is_item_checked(tip.window, id_show_at_start);
  if (checked != tip.shown_at_start) set_pref_bool(pref_show_tips_at_startup, checked ? 1 : 0);
  if (main_window) platform::enable_window(main_window, true);
  platform::destroy_window(tip.window);
  tip.window = platform::no_window;
  tip.tips.clear();
  start_tip_number = tip.current + 1;
  if (tip.at_startup) run_startup_command();
}

std::intptr_t tip_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t) {
  // Only a click acts: the focus reaching the check box as the window opens is no change of
  // the user's, and must not turn the box against the switch it shows.
  if (code != platform::msg_command || platform::high_word(param) != platform::notify_clicked) return 0;
  const int id = platform::low_word(param);
  if (id == id_close) close_tip_window();
  else if (id == id_next) next_tip();
  else if (id == id_show_at_start) platform::set_item_checked(w, id, !platform::is_item_checked(w, id));
  else return 0;
  return 1;
}

// Centred over the frame's client, where the documents are, never left of or above it.
void centre_over_documents(platform::Window w) {
  const platform::Rect client = frame_client_on_screen();
  const platform::Rect r = platform::window_rect(w);
  const int left = std::max(client.left, client.left + (client.width() - r.width()) / 2);
  const int top = std::max(client.top, client.top + (client.height() - r.height()) / 2);
  platform::move_window(w, platform::rect_of_size(left, top, r.width(), r.height()));
}

void answer_headless() {
  const std::optional<std::string> answer = platform::next_dialog_answer();
  const std::string presses = answer ? *answer : "";
  std::size_t start = 0;
  while (tip.window && start <= presses.size()) {
    const std::size_t end = std::min(presses.find(',', start), presses.size());
    const std::string press = presses.substr(start, end - start);
    start = end + 1;
    if (press == "next") next_tip();
    else if (press == "check") tip_procedure(tip.window, platform::msg_command, id_show_at_start, 0);
    else close_tip_window();
  }
  close_tip_window();
}

}  // namespace

std::vector<std::string> read_tips(const std::string& path) {
  std::vector<std::string> tips;
  int refused = 0;
  std::FILE* file = open_user_file(path, refused);
  if (!file) return tips;
  char line[tip_line_length + 1];
  while (std::fgets(line, sizeof line, file)) {
    line[std::strcspn(line, "\r\n")] = '\0';
    if (std::strlen(line) >= 2) tips.emplace_back(line);
  }
  std::fclose(file);
  return tips;
}

int first_tip(int start_number, int count) { return start_number >= 0 && start_number < count ? start_number : 0; }

void open_tip_window(bool at_startup) {
  if (tip.window) return;
  tip.at_startup = at_startup;
  tip.path = tips_path();
  tip.tips = read_tips(tip.path);
  tip.current = first_tip(start_tip_number, static_cast<int>(tip.tips.size()));
  tip.shown_at_start = pref_bool(pref_show_tips_at_startup) != 0;
  platform::DialogTemplate t;
  t.title = msg_text(message_title);
  t.rect = {0, 0, 250, 140};
  t.ok_id = t.cancel_id = id_close;
  // The tip stands on a white panel, beside the icon under the bold heading.
  t.items = {
      {platform::ControlKind::static_text, id_panel, "", {6, 6, 244, 108}, platform::control_white_panel},
      {platform::ControlKind::static_text, id_icon, "", {14, 12, 34, 32}, platform::control_information_icon},
      {platform::ControlKind::static_text, id_heading, msg_text(message_heading), {40, 12, 240, 26}, 0},
      {platform::ControlKind::static_text,
       id_tip,
       "",
       {40, 30, 238, 104},
       platform::control_no_prefix | platform::control_word_wrap},
      {platform::ControlKind::check_box,
       id_show_at_start,
       msg_text(message_show_at_start),
       {8, 115, 110, 127},
       platform::control_manual_check},
      {platform::ControlKind::push_button, id_next, msg_text(message_next), {120, 113, 180, 127}, 0},
      {platform::ControlKind::default_button, id_close, msg_text(message_close), {184, 113, 244, 127}, 0},
  };
  t.place = centre_over_documents;
  tip.window = platform::create_dialog(t, main_window, tip_procedure);
  platform::set_control_font(platform::control_of(tip.window, id_heading),
                             platform::Font(platform::FontSpec{.height = -18, .weight = 700, .face = "Arial"}));
  platform::set_control_font(platform::control_of(tip.window, id_tip),
                             platform::Font(platform::FontSpec{.height = -12, .face = "Arial"}));
  platform::set_item_checked(tip.window, id_show_at_start, tip.shown_at_start);
  if (main_window) platform::enable_window(main_window, false);
  show_current();
  if (platform::is_headless()) answer_headless();
}

void greet_at_start() {
  // Headless there is no window to show a tip in, nor anybody to close it.
  if (pref_bool(pref_show_tips_at_startup) && !platform::is_headless()) open_tip_window(true);
  else run_startup_command();
}

int tip_command() {
  open_tip_window(false);
  return 0;
}

void reset_tip_window() {
  if (tip.window) platform::destroy_window(tip.window);
  tip = tip_state{};
  start_tip_number = 0;
}
