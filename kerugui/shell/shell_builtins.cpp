#include "shell/shell_builtins.h"

#include <cstring>
#include <string>

#include "Platform/MessageBox.h"
#include "Platform/Process.h"
#include "Platform/Timers.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "lensfiles/lensfiles.h"
#include "numerics/numerics.h"
#include "shell/current_folders.h"
#include "shell/editor_commands.h"
#include "shell/font_choice.h"
#include "shell/graphics_windows.h"
#include "shell/main_loop.h"
#include "shell/printer_setup.h"
#include "shell/program_arguments.h"
#include "shell/program_folders.h"
#include "shell/program_hooks.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/tip_window.h"
#include "shell/dde_server.h"
#include "shell/update_check.h"
#include "shell/window_popup_menus.h"
#include "textout/textout.h"
#include "textout/textout_windows.h"

namespace {

constexpr int msg_window_saved = -134;
constexpr int slot_system = 14;
constexpr int slot_execute = 18;
constexpr int slot_mouse_capture = 25;
constexpr int slot_timer = 33;
constexpr int slot_extension = 35;
constexpr int slot_help = 52;
constexpr int slot_auto_confirm = 95;
constexpr int slot_start_lens = 96;
constexpr int slot_about = 102;
constexpr int slot_check_updates = 103;
constexpr int slot_current_directories = 113;
constexpr int slot_printer_setup = 115;

constexpr int message_call_depth = -91;
constexpr int message_default_start_procedure = -458;
constexpr std::size_t hook_name_limit = 47;
constexpr int message_name_too_long = -5;

std::uint32_t stopwatch_start = 0;

int quit_program() {
  const int refused = program_hooks.exit_hook ? program_hooks.exit_hook() : 0;
  // The user's Cancel is an answer, not a failure: a script that asked goes on with its next
  // line. A save that failed has said why and stops it as any failed command does.
  if (refused == status_cancelled) return 0;
  if (refused != 0) return refused;
  main_loop_running = 0;
  // The program ends here: nothing after the quit in the same line or script runs.
  return status_cancelled;
}

// The largest row (165) or column (166) count over the array arguments.
int argument_extent(bool rows) {
  int largest = 0;
  for (int i = 0; i < ccl_nargs; ++i) {
    const ccl_value* v = builtin_argument(i);
    if (!v || v->dim1 == 0) continue;
    const int row_count = v->dim2 == 0 ? 1 : v->dim1;
    const int column_count = v->dim2 == 0 ? v->dim1 : v->dim2;
    largest = std::max(largest, rows ? row_count : column_count);
  }
  return largest;
}

int system_commands() {
  switch (ccl_command) {
    case 99:
    case 100: return quit_program();
    case 104: ccl_hook_procedure[0] = '\0'; return 0;
    case 108: platform::beep(); return 0;
    case 114:
      if (ccl_call_depth < 2) amo_report_error(message_call_depth);
      return 0;
    case 120: {
      const std::string text = text_of(builtin_argument(0));
      const int seconds = argument_int(1);
      const int outcome = run_shell_command(text.c_str(), seconds);
      if (outcome == 1) sink::msg_print(msg_tool_timeout, {seconds, text});
      if (outcome == 2) sink::msg_print(msg_tool_not_started, {text});
      return 0;
    }
    case 115: {
      ccl_recompile_private = argument_int(0);
      ccl_recompile_kind = recompile_everything;
      const ccl_value* options = builtin_argument(2);
      // Options written in the call itself are taken; a default comes from the preference.
      ccl_compile_args = options && options->origin == 0 ? text_of(builtin_argument(2)) : ccl_compile_options();
      return 0;
    }
    case 142: ccl_return_double(rand_uniform(argument_int(0))); return 0;
    case 143: ccl_return_double(rand_gauss(argument_int(0))); return 0;
    case 164: ccl_return_int(0); return 0;
    case 165:
    case 166: ccl_return_int(argument_extent(ccl_command == 165)); return 0;
    case 219: return tip_command();
    case 14: return text_advance_lines(argument_int(0), argument_int(1), argument_double(2));
    case 64: {
      const int slot = select_text_window(argument_int(0), argument_int(1), argument_int(2));
      if (slot != 0) activate_window_slot(slot);
      return 0;
    }
    case 65: clear_text_window(); return 0;
    case 66: show_window_slot(0, 5); return 0;
    // Qt lines up minimized MDI children by itself.
    case 211: return 0;
    case 220: activate_window_slot(3); return 0;
    case 59: do_sheet_menu_choice(3, 0, 0); return 0;
    case 62: return close_text_window(argument_int(0));
    case 63: show_text_window_menu(); return 0;
    case 67: return open_text_editor();
    case 68: return print_text_window(print_editor, 0, 1, 0, nullptr);
    case 205:
    case 206:
    case 207: return copy_text_window(0, ccl_command - 205, argument_int(0) != 0);
    case 208: return choose_font_report();
    // The current graphics window to the clipboard: an enhanced metafile, or a bitmap.
    case 209: return gfx_metafile("", 2);
    case 210: return gfx_metafile("", 3);
    case 998: return dde_server_command();
    default: return 0;
  }
}

int execute_commands() {
  switch (ccl_command) {
    case 103: {
      const std::string name = text_of(builtin_argument(0));
      // The hook name lives in a fixed field; a longer one would be cut into another name.
      if (name.size() > hook_name_limit) {
        ccl_error_subject = name;
        return message_name_too_long;
      }
      std::memcpy(ccl_hook_procedure.data(), name.c_str(), name.size() + 1);
      return 0;
    }
    case 32: {
      const std::string name = text_of(builtin_argument(0));
      if (!valid_file_name(name, file_name_use::made)) return refuse_file_name(name);
      // A bare name goes where pictures go, never into the folder the program started in.
      const std::string path = path_in_folder(current_folder(folder_kind::text), name);
      if (typed_replace_declined(path) || shipped_file_kept(path)) return status_cancelled;
      if (const int status = gfx_write_hpgl(path)) {
        ccl_error_subject = path;
        return status;
      }
      sink::msg_print(msg_window_saved, gfx_window_name(gfx_output_window).c_str(), path.c_str());
      return 0;
    }
    case 61: {
      const std::string title = text_of(builtin_argument(0));
      set_text_window_title(title.c_str());
      return 0;
    }
    default: return 0;
  }
}

int timer_commands() {
  const std::uint32_t now = platform::tick_count();
  if (ccl_command == 144) {
    if (stopwatch_start == 0) stopwatch_start = now;
    ccl_return_int(static_cast<std::int32_t>(now - stopwatch_start));
    return 0;
  }
  stopwatch_start = now;
  return 0;
}

int extension_commands() {
  const int status = ccl_call_hook_with(not_available_cmd());
  if ((ccl_command == 116 && status == 0) || ccl_command == 117) ccl_return_int(0);
  return status;
}

int help_command() { return ccl_show_help_topic(argument_int(0), 0); }

int auto_confirm_cmd() {
  if (ccl_nargs >= 1) set_auto_confirm_mode(argument_int(0));
  return 0;
}

// The first lens and the start-up command: the -S text, else the default start-up
// procedure when one is defined.
int start_lens_command() {
  lens_open = 1;
  const std::string remembered = pref_string(pref_lens_file);
  start_lens_quietly();
  // An unchanged new lens counts as saved although it has no file name.
  take_new_lens_checksums();
  std::string lens = lens_file_argument();
  const bool named_by_user = !lens.empty();
  if (lens.empty() && pref_bool(pref_lens_auto_open)) lens = remembered;
  set_pref_string(pref_lens_file, "");
  if (!lens.empty()) {
    // The user sees why the lens did not open, not the name of the start-up routine that
    // tried: nobody typed it.
    if (const int status = open_startup_lens(lens, named_by_user)) {
      msg_report_error(status);
      return status_cancelled;
    }
  }
  if (!command_line_options.startup_command.empty()) {
    return ccl_execute_string(command_line_options.startup_command.c_str(), 0);
  }
  const std::string procedure = msg_text(message_default_start_procedure);
  if (ccl_find_command(procedure.c_str()) < 0) return 0;
  return ccl_execute_string(procedure.c_str(), 0);
}

}  // namespace

int run_shell_command(const char* text, int seconds) {
  platform::SpawnOptions options;
  options.output_file = private_directory + "/ExecShellCmd.txt";
  platform::ChildProcess child = platform::spawn_program("/bin/sh", {"-c", text}, options);
  if (!child.started()) return 2;
  if (seconds <= 0) return 0;
  const platform::WaitResult result = platform::wait_program(child, seconds);
  return result.outcome == platform::WaitOutcome::still_running ? 1 : 0;
}

void register_shell_builtins() {
  ccl_builtin_table[slot_system] = system_commands;
  ccl_builtin_table[slot_execute] = execute_commands;
  ccl_builtin_table[slot_mouse_capture] = mouse_capture_loop;
  ccl_builtin_table[slot_timer] = timer_commands;
  ccl_builtin_table[slot_extension] = extension_commands;
  ccl_builtin_table[slot_help] = help_command;
  ccl_builtin_table[slot_auto_confirm] = auto_confirm_cmd;
  ccl_builtin_table[slot_start_lens] = start_lens_command;
  ccl_builtin_table[slot_check_updates] = check_updates_command;
  ccl_builtin_table[slot_current_directories] = show_current_directories;
  ccl_builtin_table[slot_printer_setup] = printer_setup_command;
  ccl_builtin_table[slot_about] = about_window;
  register_window_placement_builtins();
  register_editor_builtins();
  register_window_update_builtins();
  register_ray_command_dialog();
  register_popup_menu_builtins();
  register_graphics_popup_builtins();
}
