// The names a command argument offers as choices: files of three folders of the private
// folder, and the wavelengths of the lens; and the confirmation before a help topic.
#include "lensfiles/file_listings.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Help.h"
#include "Platform/MessageBox.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensfiles/file_choice.h"
#include "lensfiles/file_paths.h"
#include "textout/textout.h"

namespace {

constexpr int msg_no_help_topic = -297;
constexpr int msg_open_help_topic = -296;
constexpr int most_files = 1500;

// The texts of the last listing: the result list points into them until the next one.
std::vector<std::string> kept;

void offer_kept(int descriptor) {
  ccl_list_count = 0;
  for (const auto& n : kept) ccl_list[ccl_list_count++] = {n.c_str(), n.c_str(), 0};
  if (kept.empty()) return;
  ccl_value first;
  first.value.p = const_cast<char*>(kept.front().c_str());
  ccl_select_argument_choice(descriptor, first);
}

int list_files(const char* sub_folder, const char* pattern, int descriptor) {
  const std::string folder = std::string(private_directory.c_str()) + sub_folder;
  ccl_list_count = 0;
  std::vector<std::string> names;
  // A folder that cannot be read is reported here, because the listing itself succeeds:
  // the list stays empty and the last listing as it was.
  if (choose_file_sorted(pattern, nullptr, names, folder, most_files, true, 0, 0) != 0) {
    show_box_printf("%s", get_string_buffer().c_str());
    ccl_list_count = 0;
    return 0;
  }
  kept = names.empty() ? std::vector<std::string>{"No files found"} : names;
  offer_kept(descriptor);
  return 0;
}

}  // namespace

int list_image_files_command() { return list_files("/bin/ima", "*.ima", 1520); }
int list_source_files_command() { return list_files("/sources", "*.*", 1521); }
int list_slider_files_command() { return list_files("/bin/kew", "*.kew", 737); }

int list_wavelengths_command() {
  std::vector<std::string> texts;
  for (int i = 0; i < num_wavelengths && i < ccl_list_capacity; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%lf", wavelength_table[i].wavelength);
    texts.emplace_back(text);
  }
  kept = std::move(texts);
  offer_kept(1522);
  return 0;
}

int help_topic_command() {
  const std::string name = text_of(builtin_argument(0));
  // An empty name is shown as the quotes it was typed in, not as nothing.
  const std::string shown = name.empty() ? std::string("\"\"") : shown_text(name);
  // A question about a page the help does not hold could only end in a refusal after OK.
  // A folder or anchor mark would make the name point at some other page than a command's.
  if (name.find_first_of("/\\#") != std::string::npos || !platform::help_topic_exists(command_help_page(name))) {
    sink::msg_format(msg_no_help_topic, shown.c_str());
    return status_prepared;
  }
  const std::string question = format_message(sink::msg_text(msg_open_help_topic), {shown.c_str()});
  const platform::BoxStyle style{platform::Buttons::ok_cancel, platform::Icon::question, 0};
  if (platform::message_box(platform::no_window, question, program_name, style) != platform::answer_ok) return 0;
  // The name is the call's only argument: the help opens the page of the command so named.
  return ccl_show_help_topic(6, 0);
}
