// Dialogs built at run time from a description: controls with ids at positions in dialog
// units (4 to the dialog font's average character width, 8 to its height). Enter presses
// the default button (the OK button when there is none), Esc and the close box press the
// Cancel button, the Help button and F1 send msg_help. The dialog's procedure sees
// msg_init_dialog once the controls exist and every msg_command of its controls; a click
// of OK or Cancel that it does not take (answer 0) ends the dialog with that button's id.
#pragma once

#include "Platform/Controls.h"
#include "Platform/Geometry.h"
#include "Platform/Messages.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum DialogId : int { id_ok = 1, id_cancel = 2, id_help = 9 };

struct DialogItem {
  ControlKind kind = ControlKind::static_text;
  int id = 0;
  std::string text;
  Rect rect;  // dialog units
  std::uint32_t style = 0;
};

struct DialogTemplate {
  std::string title;
  Rect rect;  // dialog units; left and top relative to the owner's client area
  std::vector<DialogItem> items;
  // The ids of the three buttons that the dialog itself answers.
  int ok_id = id_ok;
  int cancel_id = id_cancel;
  int help_id = id_help;
  // Puts the dialog where it belongs once its controls exist and before it shows: a dialog
  // moved after it shows is first seen where it was made, then jumps.
  std::function<void(Window dialog)> place;
};

using DialogProcedure =
    std::function<std::intptr_t(Window dialog, std::uint32_t code, std::uintptr_t param, std::intptr_t extra)>;

// Pixels of a rectangle in dialog units, by the dialog font.
Rect dialog_units_to_pixels(Rect units);

// A modeless dialog: shown at once, it lives until destroy_window.
Window create_dialog(const DialogTemplate& t, Window owner, DialogProcedure procedure);
// A modal dialog: the owner is disabled while it runs; returns the code given to
// end_dialog (the Cancel id when the program quits meanwhile). Headless, when a dialog
// answer is queued (CommonDialogs.h) the dialog takes it once it is up: "ok", "cancel"
// (or an empty answer) or a button's id, pressed as the user would; leading "id=text|"
// parts first put text into the fields of those ids ("1006=abc|ok").
int run_dialog(const DialogTemplate& t, Window owner, DialogProcedure procedure);
// Ends a modal dialog with the code; hides a modeless one.
void end_dialog(Window dialog, int code);
bool is_dialog(Window w);

// Values of the dialog's controls by id.
std::string item_text(Window dialog, int id);
void set_item_text(Window dialog, int id, const std::string& text);
// The field's text as a whole number or a real number (C locale, blanks around allowed);
// nothing when it is not one.
std::optional<long> item_integer(Window dialog, int id);
std::optional<double> item_real(Window dialog, int id);
void set_item_integer(Window dialog, int id, long value);
// Shortest text that reads back as the same value.
void set_item_real(Window dialog, int id, double value);
bool is_item_checked(Window dialog, int id);
void set_item_checked(Window dialog, int id, bool checked);
// Checks radio button `id` and clears the others of first..last; checked_radio gives the
// checked one of first..last, 0 when none is.
void check_radio(Window dialog, int first, int last, int id);
int checked_radio(Window dialog, int first, int last);

}  // namespace platform
