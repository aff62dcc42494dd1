// Keys that belong to the program rather than to the window that has the focus: the
// frame's shortcuts and the keys of its document windows, which work wherever the focus is
// in the frame or in a window of the program's own.
#pragma once

#include "Platform/Messages.h"

#include <functional>

namespace platform {

// The filter sees each key press (a key-down or, with Alt or for F10, a system key-down
// message addressed to the window that has the focus) before that window does, while no
// modal dialog or open menu holds the keyboard; it returns true for a key it took. Alt with
// a letter that the filter leaves goes to the frame's menu bar (its mnemonics), never into
// the text of a control.
using ProgramKeyFilter = std::function<bool(const Message&)>;
void set_program_key_filter(ProgramKeyFilter filter);

// Typing that reaches a window inside the frame that takes no text of its own (a listing,
// a picture, the frame's background) goes on to the frame's typing control, which takes the
// keyboard with it: wherever the user clicked last, what they type lands where it runs.
// The filter says which keys are typing; it sees them after the program key filter left
// them. Controls that take text, and windows outside the frame, keep their keys. The typing
// control keeps its selection while the keyboard is elsewhere.
using TypingFilter = std::function<bool(const Message&)>;
void set_typing_control(Window frame, Window control, TypingFilter typing);
// A window of the program's own outside the frame whose keys are typing as well, as if it
// were inside the frame: a floating window that shows what a question in the typing
// control browses, and has no text of its own to type into.
void add_typing_window(Window w);

// The document-window keys of a frame: Ctrl+F4 closes the active child window, as its
// close button would (nothing for a child whose close item is off), Ctrl+F6 and
// Ctrl+Shift+F6 activate the next and the previous one. True when the key was one of them.
bool translate_mdi_keys(Window frame, const Message& m);

// The window's menu bar takes the keyboard at its first enabled menu, which drops down, as
// F10 does; false for a window without a bar.
bool open_menu_bar(Window w);

}  // namespace platform
