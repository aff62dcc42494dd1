#pragma once
// Graphics windows 1 to 33 on screen: window-table slots 7 to 39, each an MDI child of the
// frame whose drawing area is the canvas its graphics record paints into.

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
// Creates the window of slot 7 to 39 with its drawing area attached to the graphics record.
int create_graphics_window(int slot);

// Registers the window classes and hands the graphics layer the shell's windows.
void install_graphics_windows();
void reset_graphics_windows();
