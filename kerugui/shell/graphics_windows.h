#pragma once
// Graphics windows 1 to 33 on screen: window-table slots 7 to 39, each an MDI child of the
// frame whose drawing area is the canvas its graphics record paints into.

#include <cstdint>

#include "Platform/Messages.h"

// The window that receives the running command's plots (0 none).
extern int current_gfx_window;

// Makes graphics window n current and the drawing target: n < 0 the first shown window,
// n = 0 the first window of 1 to 32 not shown, else window n (1 to 33), creating its window
// and display list on first use. x, y, w, h: a new top-left corner (1-based, 0 keeps it)
// and client size (0 keeps it). Result: -10 when the list cannot be allocated; 0 when no
// window is shown (n < 0) or the window was shown now; else its slot (n + 6).
int select_graphics_window(int n, int x, int y, int w, int h);
// The window after the highest shown one of 1 to 32; when window 32 is shown the lowest
// one not shown; -219 when all 32 are shown.
int next_free_gfx_window();
// Whether window n is on screen, asked only of the output window: 0 for any other. Below 1
// it names the slot n + 6 itself, so 0 asks after the slider window.
int gfx_window_shown(int n);
// Creates the window of slot 7 to 39 with its drawing area attached to the graphics record.
int create_graphics_window(int slot);

// The right-button menu of graphics window n (the current one), opened at its client point
// (x, y), and the chosen action carried out.
void gfx_popup_menu(int n, int x, int y);
// Runs the current graphics window's stored drawing command again with its stored
// arguments: its status, -216 with none stored, -217 when the window is held.
int rerun_window_command();
// Slot 0 (the menu's item states) and slot 16's menu and re-run codes.
void register_graphics_popup_builtins();

// The mouse in the drawing area of graphics window n: true when the message was a mouse
// or wheel message, which it then handled.
bool drawing_area_mouse(int n, platform::Window area, std::uint32_t code, std::uintptr_t param, std::intptr_t extra);
void reset_graphics_mouse();
// Slot 25: the current graphics window keeps the mouse until a left click centres its view
// on the clicked point; 0, or status_cancelled after Esc or when the input ends first.
int mouse_capture_loop();
// True while that wait runs: typed keys then belong to it, not to the command line.
bool mouse_capture_running();

// Registers the window classes and hands the graphics layer the shell's windows.
void install_graphics_windows();
// The floating preview window (slot 40, graphics window 34) for browsing: made and shown
// when browsing begins, its status line fed by the browse list.
void install_preview_window();
void reset_graphics_windows();
