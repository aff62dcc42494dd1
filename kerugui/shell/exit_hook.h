#pragma once
// What the program does before it ends: 0 lets it end, non-zero keeps it running.
int app_exit_hook();
// The settings part of the exit: the preferences and window places written for the next
// start. The exit hook runs it; the end of headless input runs it after a refused exit.
void write_exit_settings();
// The last exit was refused by a question's Cancel (not by a save that failed).
bool exit_cancelled();
