// Message boxes with the button sets and icons the workbench uses, and the dialog that
// asks whether a message should be shown again. Headless, a box prints to standard error
// and answers with the scripted answer of its id, else with its default button (a box
// that would lose data with its safe answer, one whose yes writes a file with No).
#pragma once

#include "Platform/Messages.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Buttons { ok, ok_cancel, abort_retry_ignore, yes_no_cancel, yes_no, retry_cancel };
enum class Icon { none, error, question, warning, information };

enum Answer : int {
  answer_none = 0,
  answer_ok = 1,
  answer_cancel = 2,
  answer_abort = 3,
  answer_retry = 4,
  answer_ignore = 5,
  answer_yes = 6,
  answer_no = 7
};

struct BoxStyle {
  Buttons buttons = Buttons::ok;
  Icon icon = Icon::none;
  int default_index = 0;  // which button is the default: 0 the first
  // A question whose "yes" (or OK) loses data: deletes, overwrites or discards. Its safe
  // answer (Cancel when the box has one, else No) is the default on screen, and the answer
  // taken when no one is there to give one (headless, nothing scripted).
  bool loses_data = false;
  // A question whose "yes" writes over a file (a save the user did not name): with no one
  // there to answer it, it takes No and nothing is written, unless it also loses data, when
  // it takes the safe answer. On screen the default stays.
  bool yes_writes_file = false;
};

// The style words the workbench's code passes around: buttons in bits 0-3, icon in
// bits 4-7 (1 error, 2 question, 3 warning, 4 information), default button in bits 8-11.
BoxStyle decode_box_style(std::uint32_t style);

// Shows the box (owned by owner when given) and returns the Answer chosen.
int message_box(Window owner, const std::string& text, const std::string& caption, const BoxStyle& style,
                std::uint32_t id = 0);

// Closes the boxes shown now (on screen) whose id is id, as Esc would: each returns the answer
// Esc gives. A question about something that has ended meanwhile (a download that finished
// while the user was asked whether to cancel it) must not stay.
void close_message_boxes(std::uint32_t id);

// Where headless boxes find scripted answers: a function of the box id and the box's buttons
// (answers_of) that returns the answer, or a value of 0 or less for "none scripted". An
// answer that is none of the box's buttons counts as none, so a source that keeps a list
// takes its next answer only when it names one of them and leaves it otherwise for the
// question it is meant for. While none is set, a box takes the next of the dialogs' answers
// (CommonDialogs.h) when it names one of its buttons.
using ScriptedAnswerSource = std::function<int(std::uint32_t id, const std::vector<int>& buttons)>;
void set_scripted_answer_source(ScriptedAnswerSource source);

// The answer a word names: ok, cancel, yes, no, retry, abort or ignore, in any case.
std::optional<int> button_answer(const std::string& word);

// The "do not show again" dialog of owner, as a message box's: a message, one check box and
// OK, centred at `centre` (screen coordinates). Returns 1 for OK with the box ticked, 0 for
// OK without it or for Esc and the close box, -1 when the dialog could not be shown.
int suppressible_dialog(Window owner, const std::string& text, const std::string& caption,
                        const std::string& check_text, Point centre);

// The warning sound. Headless "Beep." goes to standard error instead.
void beep();

// Every button of a set, in the order shown.
std::vector<int> answers_of(Buttons b);

}  // namespace platform
