// The file commands of the text editor (309, 312-314, 299/300 for text kinds), a file name
// chosen into a variable (318) and the lens as text in item 133 (302).
#include <cerrno>
#include <cstring>

#include "Platform/MessageBox.h"
#include "Platform/RegularFile.h"
#include "Platform/SaveFile.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensfiles/file_commands.h"
#include "lensfiles/file_dialogs.h"
#include "lensfiles/file_paths.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_files.h"
#include "lensfiles/lens_writer.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr int msg_editor_changed = -3689;
constexpr int msg_text_saved = -1490;
constexpr int msg_text_loaded = -1499;
constexpr int msg_cannot_load = -1584;
constexpr int msg_title_open_text = -1495;
constexpr int msg_title_save_text = -1496;
constexpr int msg_output_too_large = -367;
constexpr int list_variable_filters = 552;
constexpr int list_text_extensions = 1378;
constexpr int list_text_types = 1379;
constexpr int list_text_filters = 1380;
constexpr int list_variable_types = 551;
constexpr std::size_t text_item_limit = 0x7fff;

// The file type chosen last in the editor's dialogs.
int last_text_file_type = kind_ccl;

// The text the user chose to drop when the editor closed: it is not asked about again.
std::string dropped_text;

// The text differs from the file the editor is named for, or, unnamed, it holds any, and it is
// not the text the user dropped.
// A new text of blanks and line ends alone (what a new text starts with) holds nothing to keep.
bool blank_text(const std::string& text) { return text.find_first_not_of(" \t\n") == std::string::npos; }

bool editor_text_unsaved() {
  const std::string text = editor_text_without_cr();
  if (!dropped_text.empty() && text == dropped_text) return false;
  if (!ccl_flag_test(flag_editor_file_named)) return !blank_text(text);
  const char* path = pref_string(pref_edit_file);
  std::string saved;
  if (!path || !platform::read_regular_file(path, saved)) return !text.empty();
  std::erase(saved, '\r');
  return saved != text;
}

// Over the editor while it is shown.
platform::Window question_owner() {
  const platform::Window editor = textout_hooks.slot_window ? textout_hooks.slot_window(editor_slot) : platform::no_window;
  return editor != platform::no_window && platform::is_window_visible(editor) ? editor : platform::no_window;
}

int prepared(int message, const std::string& path) {
  sink::msg_format(message, path.c_str());
  return status_prepared;
}

void title_editor(const std::string& title) { preference_effects.queue_window_titles(nullptr, title.c_str()); }

// The type argument of 309 and 313, or the last type when the call gave none.
int type_argument() {
  const ccl_value* v = builtin_argument(0);
  return v && typed_in_call(v) ? argument_int(0) : last_text_file_type;
}

// The editor's text into path; the message of the save shown.
int write_editor_text(const std::string& path, int type) {
  if (shipped_file_kept(path)) return status_cancelled;
  if (!platform::save_file(path, editor_text_without_cr())) return refuse_write(path, errno);
  if (type == kind_ccl && pref_bool(pref_ccl_auto_compile)) ccl_classify_source(path.c_str());
  sink::msg_box(msg_text_saved, path.c_str());
  return 0;
}

int open_text_file() {
  if (const int status = editor_text_settled()) return status;
  file_prompt prompt{type_argument(),
                     file_dialog_open | file_dialog_of_editor,
                     list_text_types,
                     list_text_filters,
                     sink::msg_text(msg_title_open_text),
                     pref_string(pref_current_text_directory),
                     pref_string(pref_edit_file),
                     true};
  if (const int status = ask_file_name(prompt)) return file_command_status(status);
  const std::string path = prompt.file;
  if (const int status = refuse_unkept_name(path, unkept_name_use::open)) return status;
  last_text_file_type = listed_extension_type(list_text_extensions, path, 0);
  return load_editor_file(path, true);
}

int save_text_file() {
  const bool named = ccl_flag_test(flag_editor_file_named);
  // Closing a new text that holds nothing keeps nothing: no file name is asked for it.
  if (ccl_command == 314 && !named && blank_text(editor_text_without_cr())) return ccl_execute_string("editwin_close", 0);
  const bool chosen = !named || ccl_command == 313;
  std::string path = pref_string(pref_edit_file);
  if (chosen) {
    const int type = ccl_command == 313 ? type_argument() : last_text_file_type;
    file_prompt prompt{type,
                       file_dialog_save | file_dialog_of_editor,
                       list_text_types,
                       list_text_filters,
                       sink::msg_text(msg_title_save_text),
                       pref_string(pref_current_text_directory),
                       pref_string(pref_edit_file),
                       true};
    if (const int status = ask_file_name(prompt)) return file_command_status(status);
    path = prompt.file;
    if (const int status = refuse_unkept_name(path, unkept_name_use::save)) return status;
    // The editor's own file is the one a save replaces; any other is not lost unasked.
    if ((!named || path != pref_string(pref_edit_file)) && replace_declined(path)) return status_cancelled;
    last_text_file_type = listed_extension_type(list_text_extensions, path, kind_ccl);
  }
  // The editor takes the chosen name only with the file written: a kept shipped file or a
  // failed write leaves it holding the file it held.
  if (const int status = write_editor_text(path, listed_extension_type(list_text_extensions, path, 0))) return status;
  if (chosen) {
    set_current_folder(folder_kind::text, folder_part(path));
    set_pref_string(pref_edit_file, path.c_str());
    title_editor(file_name_part(path));
    ccl_flag_set(flag_editor_file_named);
  }
  return ccl_command == 314 ? ccl_execute_string("editwin_close", 0) : 0;
}

int choose_file_name() {
  ccl_value* variable = builtin_argument_mut(1);
  if (!is_text(variable) || variable->dim1 < 2) return 0;
  const bool save = argument_int(0) != 0;
  file_prompt prompt{kind_as_written,
                     save ? file_dialog_save : file_dialog_open,
                     list_variable_types,
                     list_variable_filters,
                     sink::msg_text(save ? msg_title_save_text : msg_title_open_text),
                     pref_string(pref_current_directory),
                     "",
                     false};
  if (const int status = ask_file_name(prompt)) return file_command_status(status);
  store_text(variable, prompt.file);
  return 0;
}

// The lens file as a save would write it, with Lens_file in its comment row, into item 133.
// Made in memory: a fixed temporary file name would let another process swap the file.
int lens_text_item() {
  bring_lens_up_to_date();
  const std::string text = lens_file_text(pref_string(pref_lens_file));
  if (text.size() > text_item_limit) return msg_output_too_large;
  if (const int status = resize_surface_flags(static_cast<int>(text.size()))) return status;
  std::memcpy(clear_surface_flags(), text.c_str(), text.size() + 1);
  return 0;
}

}  // namespace

int load_editor_file(const std::string& path, bool folder_followed) {
  const int status = print_text_file(path.c_str(), 1);
  if (status == msg_cannot_open_file || status == msg_not_regular_file) return text_file_refused(status, path);
  if (status != 0) {
    // Never leave part of a file in the editor under its name.
    ccl_flag_clear(flag_editor_file_named);
    output_to_editor(2);
    if (refresh_output_window() == 0) title_editor(sink::msg_text(msg_untitled_editor));
    return prepared(msg_cannot_load, path);
  }
  set_pref_string(pref_edit_file, path.c_str());
  if (folder_followed) set_current_folder(folder_kind::text, folder_part(path));
  title_editor(file_name_part(path));
  ccl_flag_set(flag_editor_file_named);
  sink::msg_box(msg_text_loaded, path.c_str());
  return 0;
}

int editor_text_settled() {
  if (!editor_text_unsaved()) return 0;
  // Its yes saves and its No drops the text: with no one there to answer, Cancel keeps both.
  const platform::BoxStyle style{platform::Buttons::yes_no_cancel, platform::Icon::question, 0, true, true};
  const int answer = platform::message_box(question_owner(), sink::msg_text(msg_editor_changed),
                                           ccl_host.program_title, style);
  if (answer == platform::answer_no) {
    dropped_text = editor_text_without_cr();
    return 0;
  }
  if (answer != platform::answer_yes) return status_cancelled;
  // The save is a command of its own inside the command that asked, whose arguments are put
  // back around it.
  const int status = [] {
    const ccl_call_scope asking;
    return ccl_execute_string("editor_save", 0);
  }();
  if (status != 0) return status;
  // Still unsaved: the file dialog of an unnamed text was cancelled.
  return editor_text_unsaved() ? status_cancelled : 0;
}

int editor_file_command() {
  switch (ccl_command) {
    case 302: return lens_text_item();
    case 309: return open_text_file();
    case 312:
    case 313:
    case 314: return save_text_file();
    case 318: return choose_file_name();
    default: return 0;
  }
}

int save_editor_text_to(const std::string& path, int kind) {
  if (const int status = refuse_unkept_name(path, unkept_name_use::save)) return status;
  if (const int status = write_editor_text(path, kind)) return status;
  set_pref_string(pref_edit_file, path.c_str());
  title_editor(file_name_part(path));
  ccl_flag_set(flag_editor_file_named);
  return 0;
}
