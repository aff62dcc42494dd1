#pragma once
// The built-ins the shell provides: system and window commands, the execute group, the
// stopwatch, extension-library commands, help and the start-up lens command.

void register_shell_builtins();
// Slot 51: screen metrics, the placement of every window and the slots' button sets.
void register_window_placement_builtins();
// Slots 22 and 23: a graphics window's redraw line set and run again, one window or all.
void register_window_update_builtins();
// Runs graphics window n's redraw line (selected, flag 7 up, text output held): its status.
int run_window_update(int n);
// Slot 89: the argument sheet of the ray, spot and drawing commands given in dialog form.
void register_ray_command_dialog();

// Runs a command line through the system shell with its output in "ExecShellCmd.txt" of
// the private folder; waits up to seconds (0: not at all). 0 finished or not waited for,
// 1 still running at the limit, 2 could not start.
int run_shell_command(const char* text, int seconds);
