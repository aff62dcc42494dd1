#include "shell/help_topics.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "Platform/Application.h"
#include "Platform/Help.h"
#include "ccl/ccl.h"
#include "shell/main_loop.h"
#include "shell/program_folders.h"
#include "shell/window_table.h"
#include "textout/textout.h"
#include "textout/textout_windows.h"

namespace {

constexpr int status_no_help = -100;
constexpr int no_help_topic = 8191;
constexpr std::size_t command_line_read_limit = 256;
constexpr int fallback_message_level = 2;
// The dialog mode while the top level is a command's sheet of arguments (a level opened
// over it counts further down).
constexpr int sheet_dialog_form = -2;

help_target page(std::string p) { return {help_target::kind::page, std::move(p)}; }
help_target nothing() { return {help_target::kind::nothing, {}}; }
help_target failed() { return {help_target::kind::failed, {}}; }

help_target command_page_by_number(int number) {
  if (number < 0) return failed();
  const std::string name = command_full_name(number);
  return name == "?" ? failed() : page(command_help_page(name));
}

std::string first_argument_text() { return ccl_nargs > 0 ? text_of(builtin_argument(0)) : std::string(); }

int open_page(const std::string& topic, platform::Window asked_from) {
  if (!platform::help_topic_exists(topic)) return status_no_help;
  if (platform::is_headless()) {
    std::fprintf(stderr, "Help: %s\n", topic.c_str());
    return 0;
  }
  return platform::show_help_topic(topic, asked_from) ? 0 : status_no_help;
}

int show_help_beside(int kind, int value, platform::Window asked_from) {
  const help_target target = resolve_help_request(kind, value);
  switch (target.outcome) {
    case help_target::kind::page: return open_page(target.page, asked_from);
    case help_target::kind::failed: return status_no_help;
    default: return 0;
  }
}

// The number stored under "[[" in the current command's record: the context of its
// spreadsheet's default help.
int default_sheet_context() {
  const char* text = command_text_by_key('[', '[');
  return text ? std::atoi(text) : 0;
}

// The level's help opens beside the spreadsheet window that shows it.
int show_sheet_topic(platform::Window sheet) {
  if (sheet_help_topic == no_help_topic) return 0;
  if (sheet_help_topic == 0) {
    if (const int context = default_sheet_context(); context != 0) return show_help_beside(1, context, sheet);
    // A command's own sheet of arguments, without a page of its own: the command's page.
    if (ccl_dialog_mode == sheet_dialog_form && level_saved_args.command > 0)
      return show_help_beside(3, level_saved_args.command, sheet);
    return 0;
  }
  // A topic of the context map opens as that context; any other positive topic is the
  // page of its title message. A level that named no topic, or one whose page the help
  // folder does not hold, still offers the contents rather than a refusal.
  if (sheet_help_topic > 0 && !platform::help_context_file(sheet_help_topic).empty())
    return show_help_beside(1, sheet_help_topic, sheet);
  if (sheet_help_topic > 0 && show_help_beside(4, sheet_help_topic, sheet) == 0) return 0;
  return show_help_beside(0, sheet_help_topic, sheet);
}

}  // namespace

std::string message_help_page(const std::string& text) {
  if (text.find(".htm") != std::string::npos) return text;
  std::string slug;
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) && u < 0x80) slug += static_cast<char>(std::tolower(u));
    else if (!slug.empty() && slug.back() != '_') slug += '_';
  }
  while (!slug.empty() && slug.back() == '_') slug.pop_back();
  return slug.empty() ? std::string() : "topics/" + slug + ".htm";
}

help_target resolve_help_request(int kind, int value) {
  switch (kind) {
    case 0: return page("index.html");
    case 1: {
      const std::string file = platform::help_context_file(value);
      return file.empty() ? failed() : page(file);
    }
    case 2: return failed();
    case 3: return command_page_by_number(value);
    case 4: {
      int level = 0;
      const std::string text = msg_text(-value, &level);
      const std::string p = level == fallback_message_level ? std::string() : message_help_page(text);
      return p.empty() ? failed() : page(p);
    }
    case 5: {
      const std::string name = first_argument_text();
      const int number = ccl_find_command(name.c_str());
      return number < 0 ? nothing() : command_page_by_number(number);
    }
    case 6: {
      const std::string name = first_argument_text();
      return name.empty() ? failed() : page(command_help_page(name));
    }
    default: return nothing();
  }
}

int show_help_topic(int kind, int value) { return show_help_beside(kind, value, platform::no_window); }

void command_area_help() {
  std::string line = textout_hooks.command_edit_text ? textout_hooks.command_edit_text(nullptr, nullptr) : "";
  if (line.size() > command_line_read_limit) line.resize(command_line_read_limit);
  int number = line.empty() ? -1 : ccl_find_command(line.c_str());
  // While a command asks for an argument the line holds the answer, not a command: the help
  // is the asking command's page.
  if (number < 0 && interaction_active != 0 && ccl_command > 0 &&
      std::string_view(command_full_name(ccl_command)) != "?")
    number = ccl_command;
  int status = 0;
  const platform::Window command_window = window_table[command_slot].window;
  if (number >= 0) status = open_page(command_help_page(command_full_name(number)), command_window);
  else if (sheet_level <= 0) status = show_help_beside(0, 0, command_window);
  else status = show_sheet_topic(command_window);
  if (status != 0) msg_report_error(status);
}

bool route_help_key(const platform::Message& m) {
  if (m.code != platform::msg_key_down || m.param != platform::key_f1 || m.modifiers != 0) return false;
  command_area_help();
  return true;
}

void install_help() {
  platform::set_help_folder(public_directory + "/hlp");
  ccl_host.show_help_topic = show_help_topic;
}
