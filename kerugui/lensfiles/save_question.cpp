// The question before a changed lens is dropped, and the undo copies of the editors.
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "Platform/MessageBox.h"
#include "Platform/UserFolder.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_files.h"
#include "lensfiles/lens_reader.h"
#include "lensfiles/lens_state.h"
#include "lensfiles/lens_writer.h"
#include "lensfiles/yes_no_cancel.h"
#include "textout/textout.h"

namespace {

constexpr int msg_save_changes = -1564;
constexpr int msg_discard_changes = -1535;
constexpr int msg_slots_off = -1548;

// A slot file that could not be written turns slot files off for the rest of the run; the
// save-changes question, which Revert_enable also switches, stays.
bool slot_files_failed = false;

bool slot_files_on() { return pref_bool(pref_revert_enable) && !slot_files_failed; }

std::string slot_path(int slot) { return slot_folder() + "/" + sink::msg_text(slot) + ".len"; }

}  // namespace

namespace {

int ask_text(platform::Buttons buttons, const std::string& text, yes_effect effect) {
  const platform::BoxStyle style{buttons, platform::Icon::question, 0,
                                 effect == yes_effect::loses_data || effect == yes_effect::no_loses_data,
                                 effect == yes_effect::writes_file};
  return platform::message_box(platform::no_window, text, program_name, style);
}

int ask(platform::Buttons buttons, int message, yes_effect effect, const std::string& subject) {
  return ask_text(buttons, format_message(sink::msg_text(message), {subject}), effect);
}

int yes_no_cancel_answer(int answer) {
  if (answer == platform::answer_yes) return 0;
  if (answer == platform::answer_no) return 1;
  return status_cancelled;
}

// The lens's file, which a yes writes, named on a line of its own (a lens without a file
// has none to name).
std::string save_question_text() {
  std::string text = sink::msg_text(msg_save_changes);
  const std::string file = pref_string(pref_lens_file);
  if (!file.empty()) text += "\n" + std::filesystem::path(file).filename().string();
  return text;
}

}  // namespace

bool ask_yes_no(int message, yes_effect effect, const std::string& subject) {
  return ask(platform::Buttons::yes_no, message, effect, subject) == platform::answer_yes;
}

int ask_yes_no_cancel(int message, yes_effect effect, const std::string& subject) {
  return yes_no_cancel_answer(ask(platform::Buttons::yes_no_cancel, message, effect, subject));
}

int check_lens_saved(save_question when) {
  if (!pref_bool(pref_revert_enable)) return 1;
  if (!lens_modified()) return 0;
  // At exit No lets the program end; before another lens comes, No drops the changes while
  // Cancel keeps them, which is what a run with no one to answer takes.
  const int answer = yes_no_cancel_answer(
      ask_text(platform::Buttons::yes_no_cancel, save_question_text(),
               when == save_question::at_exit ? yes_effect::writes_file : yes_effect::no_loses_data));
  if (answer != 0) return answer;
  // A lens being entered is saved as its END makes it. The entry ends only for the save: the
  // exit hook puts it back when the program does not end after all.
  if (when == save_question::at_exit && ccl_flag_test(flag_lens_entry_open)) {
    const byte_t echo = pref_bool(pref_output_enabled);
    set_pref_bool(pref_output_enabled, ccl_off);
    close_open_lens_entry();
    set_pref_bool(pref_output_enabled, echo);
  }
  // The save is a command of its own: the asking command's arguments, which it may read only
  // after the question, are put back around it.
  const int status = [] {
    const ccl_call_scope asking;
    return ccl_execute_string(pref_string(pref_lens_file)[0] ? "file_save" : "file_save_as", 0);
  }();
  if (status == 0) return lens_modified() ? status_cancelled : 0;  // still changed: the dialog was cancelled
  // The user kept the file the save would have replaced: the command ends as cancelled, the
  // changed lens still in memory, with no stale text for a message.
  if (status == status_cancelled) return status_cancelled;
  if (status != status_prepared) sink::msg_format(status, {});
  return status_prepared;
}

int confirm_lens_replaced() {
  const int answer = check_lens_saved(save_question::before_another_lens);
  return answer == status_cancelled || answer == status_prepared ? answer : 0;
}

bool changes_discarded() {
  if (!pref_bool(pref_revert_enable) || !lens_modified()) return true;
  return ask_yes_no_cancel(msg_discard_changes, yes_effect::loses_data) == 0;
}

std::string slot_folder() {
  static std::string folder;
  // Vetted at every use: in the temporary folder it may have gone, and a link or another
  // user's folder may have taken its name meanwhile.
  std::string problem;
  if (!folder.empty() && platform::writable_user_folder(folder, "undo folder", problem)) return folder;
  const char* temp = std::getenv("TMPDIR");
  std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/keru-slots-XXXXXX";
  // mkdtemp makes the folder 0700 under a name nobody else holds.
  folder = mkdtemp(pattern.data()) && platform::writable_user_folder(pattern, "undo folder", problem) ? pattern
                                                                                                      : std::string();
  if (!folder.empty()) {
    static const bool cleanup = [] {
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
      });
      return true;
    }();
    (void)cleanup;
  }
  return folder;
}

namespace {

void save_slot_file(int slot) {
  if (!slot_files_on()) return;
  const std::string folder = slot_folder();
  if (folder.empty() || write_lens_to_path(slot_path(slot), pref_string(pref_lens_file)) != 0) {
    slot_files_failed = true;
    sink::msg_box(msg_slots_off, {});
  }
}

void restore_slot_file(int slot, int mode) {
  if (!slot_files_on()) return;
  const std::string path = slot_path(slot);
  if (mode == 0) {
    unlink(path.c_str());
    return;
  }
  static const int kept[] = {flag_lens_entry_open, flag_optimization_block_open, flag_lens_echo_off,
                             flag_group_entry_open, flag_inside_nonsequential_group};
  bool was_set[5];
  for (int i = 0; i < 5; ++i) {
    was_set[i] = ccl_flag_test(kept[i]);
    ccl_flag_clear(kept[i]);
  }
  ccl_flag_set(flag_slot_restore);
  if (open_lens_input(path) == 0) {
    std::string comment;
    read_lens_file(&comment);
    // An undo copy is the lens the open sheets were opened on, not another lens.
    replace_held_lens(false);
    set_pref_string(pref_lens_file, comment.c_str());
    if (mode != -1) unlink(path.c_str());
  }
  ccl_flag_clear(flag_slot_restore);
  for (int i = 0; i < 5; ++i)
    if (was_set[i]) ccl_flag_set(kept[i]);
}

// True when slot files are off or the lens still has the checksums of the slot's copy.
bool lens_matches_slot(int slot) {
  if (!slot_files_on()) return true;
  std::string line;
  bool too_long = false;
  int sums[3] = {-1, -1, -1};
  char version[64];
  if (open_lens_input(slot_path(slot)) == 0 && read_lens_line(line, too_long) && line.rfind("// KERU", 0) == 0)
    std::sscanf(line.c_str(), "// KERU %63s %d %d %d", version, &sums[0], &sums[1], &sums[2]);
  close_lens_input();
  const auto now = lens_checksum_pass();
  return sums[0] == now[0] && sums[1] == now[1] && sums[2] == now[2];
}

int compare_slot_file(int slot, bool changed_beside_lens) {
  if (!changed_beside_lens && lens_matches_slot(slot)) return 1;
  return ask_yes_no_cancel(msg_discard_changes, yes_effect::loses_data);
}

}  // namespace

void reset_slot_files() { slot_files_failed = false; }

void install_slot_files() { set_lens_slot_routines({save_slot_file, compare_slot_file, restore_slot_file}); }
