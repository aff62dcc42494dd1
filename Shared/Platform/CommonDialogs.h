// The desktop's standard dialogs: open and save a file, print and page set-up, colour and
// fixed-pitch font choice. Headless, each takes the next scripted answer (tests queue
// them; the program may queue them from a start-up setting) and is cancelled when none is
// queued; what was asked and answered is written to standard error.
#pragma once

#include "Platform/DeviceContext.h"
#include "Platform/Geometry.h"
#include "Platform/Messages.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct FileFilter {
  std::string description;  // "Lens files (*.len)"
  std::string patterns;     // "*.len", several separated by ';'
};

// A button beside the file list that moves the dialog to a folder; the folder is asked
// for each time the button is pressed, so that it may follow the chosen file type.
struct FolderButton {
  std::string label;  // "P&rivate"
  std::function<std::string(int filter_index)> folder;
};

// What help is asked for in a file dialog: its Help button was pressed, or F1 was pressed
// over the first or the second folder button, over the Help button or over another control.
enum class FileDialogHelp { button_pressed, first_folder_button, second_folder_button, help_button, other_control };

struct FileDialogRequest {
  enum class Mode { open, save };
  Mode mode = Mode::open;
  Window owner;
  std::string title;
  std::string folder;     // the folder shown first
  std::string file_name;  // the name proposed
  std::vector<FileFilter> filters;
  int filter_index = 1;  // from 1
  // Added to a chosen name without an extension; empty for none.
  std::string default_extension;
  bool overwrite_prompt = false;  // saving over an existing file asks first
  bool must_exist = false;        // opening: only an existing file
  std::string ok_label;           // "Erase"; empty for the usual
  std::vector<FolderButton> folder_buttons;
  // Called when the user picks another file type; gives the default extension to use.
  std::function<std::string(int filter_index)> on_type_change;
  // Set: the dialog has a Help button, and help asked for in the dialog comes here.
  std::function<void(FileDialogHelp)> on_help;
};

struct FileDialogResult {
  std::string path;
  int filter_index = 1;
};

std::optional<FileDialogResult> file_dialog(const FileDialogRequest& request);

enum class Orientation { portrait, landscape };

// A printer and how to print on it. Margins in hundredths of a millimetre.
struct PrintSetup {
  std::string printer;      // empty: the default printer
  std::string output_file;  // print into this PDF file instead of a printer
  Orientation orientation = Orientation::portrait;
  int copies = 1;
  bool selection_only = false;
  bool selection_allowed = false;
  Rect margins{1000, 1600, 1000, 1600};
};

// With on_help the dialog has a Help button that calls it; the dialog stays open.
std::optional<PrintSetup> print_dialog(Window owner, const PrintSetup& setup,
                                       const std::function<void()>& on_help = {});
std::optional<PrintSetup> page_setup_dialog(Window owner, const PrintSetup& setup,
                                            const std::function<void()>& on_help = {});

// The 16 custom colours stay with the caller between uses.
std::optional<Colour> colour_dialog(Window owner, Colour initial, std::array<Colour, 16>& custom);

// A font chooser; fixed_pitch offers fixed-pitch faces only. The title may name the role.
// With on_help the chooser has a Help button that calls it.
std::optional<FontSpec> font_dialog(Window owner, const FontSpec& initial, const std::string& title, bool fixed_pitch,
                                    const std::function<void()>& on_help = {});

// Headless answers, used in order by whichever dialog comes next:
//   file dialogs: the path, optionally followed by '|' and the filter index;
//   print and page set-up: "ok", or "file=<pdf path>";
//   colour: "r,g,b"; font: "<face>,<height>" (standard error names the font it starts from
//   in the same form, unless that is a stock font without a face).
// An empty answer cancels. While a dialog with help waits, "?help" presses its Help button
// and "?F1 <label>" presses F1 over the control so labelled (without '&'); the dialog then
// takes the next answer. A start-up setting gives several, separated by ';'.
// A message box takes the next answer too when it names one of its buttons (MessageBox.h,
// any case), unless a list of its own is set (set_scripted_answer_source).
void queue_dialog_answer(const std::string& answer);
void queue_dialog_answers(const std::string& setting);
// The next answer as a message box's button, taken from the queue when it names one of the
// box's buttons; none, and the answer stays for the question it is meant for, when it does
// not.
std::optional<int> take_button_answer(const std::vector<int>& buttons);
std::size_t pending_dialog_answers();
// The next queued answer, for a dialog of the program's own that reads its answers itself.
std::optional<std::string> next_dialog_answer();
// A dialog that does not wait for its answer (a modeless one) takes only an answer meant
// for it: "<name>:<answer>" at the front of the queue gives <answer>; anything else stays
// for the dialogs that wait.
std::optional<std::string> take_dialog_answer_for(const std::string& name);

}  // namespace platform
