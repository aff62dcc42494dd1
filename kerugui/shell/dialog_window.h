#pragma once
// The window of a dialog laid out by dialog_layout.h: the dialog font's metrics the layout
// is computed with, the place of the window and its controls.

#include "Platform/Controls.h"
#include "shell/dialog_layout.h"

// The metrics of the default interface font, with which the controls are drawn.
dialog_metrics gui_dialog_metrics();
// The outer rectangle of a dialog window whose client area holds the layout: centred on the
// frame's MDI client, never beyond its top-left corner.
platform::Rect centred_dialog_rect(const dialog_layout& layout, platform::Window frame);
// Creates the layout's controls in the dialog; every control that takes the focus gets the
// key filter.
void create_dialog_controls(platform::Window dialog, const dialog_layout& layout, const platform::KeyFilter& keys);
// Enter and Esc in a field answer the dialog (OK, Cancel) when a non-empty selection
// begins at the field's first character, as after a value was taken or restored; while the
// user types they act on the field.
bool dialog_field_answers(platform::Window field);
// Gives control w of this kind the focus as the keyboard does: a field with its whole text
// selected, so that typing replaces the value and a single Enter or Esc answers the dialog.
void focus_dialog_control(platform::Window w, dialog_control_kind kind);
