#pragma once
// The list window (window slot 4): the current choice list in a list box just below the
// command line. A question with a choice list shows it while it waits; a row chosen there
// (a click, a double click, Enter) answers as typing the item's name would, and the arrow
// and page keys step the choice into the command line for Enter to take.

#include <cstdint>
#include <string>

#include "Platform/Messages.h"

// 1 while the list window is the active window.
extern int list_has_focus;
// The row (from 1) whose item last went into the command line; 0 none.
extern int chosen_list_item;
// 1 when the list's first item is a title ("@..."), which menus and the list window leave
// out; menu item k and row k both stand for list item list_first_item + k - 1.
extern int list_first_item;

// list_first_item for the list loaded now.
int choice_list_first_item();
// What choosing list item i (an index into ccl_list) puts into the command line: the text
// of a leading "{key}", else the item's name.
std::string choice_command_text(int i);

// Slot 4's window procedure and, once the window exists, its list box and title.
std::intptr_t list_window_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra);
void build_list_window();

// show 1: the list box refilled from ccl_list (title and "$" items left out), sized to its
// rows (at most 30 shown, no smaller than 100 pixels wide), the first row selected and the
// window shown; other values hide it and drop the choice. An empty list changes nothing.
void show_choice_list(int show);
// Row n (mode 0) or menu id n (other modes) into the command line; with run, and unless
// its text ends in "_" (the user completes those), the line is entered.
void select_list_item(int n, int mode, int run);
void clear_list_selection();
// Up, Down, Page Up or Page Down (the key codes) step the choice while the list is shown;
// the first step without a choice takes the middle row of the view.
void step_list_selection(int key);

// A question whose choices go to the list window rather than a pop-up menu or the input box.
bool list_window_wanted();
// The list window opened for a question: the row that shown names (the first without one)
// selected and, in a long list, brought into the middle third of the view; the command
// window in front. Returns that row (0 for a list without rows).
int open_choice_list(const char* shown);
// Keys while the list window is up: arrows and page keys step the choice, in the list box
// Enter answers and Esc cancels; true when the key was taken.
bool route_list_key(const platform::Message& m);
// The list window as a session sees it: title, rows, top and chosen row; empty when hidden.
std::string describe_list_window();
