#pragma once
// Program initialisation after the run time has started: preferences, data folders for
// child processes, the lens and its stores, and the display switches.

// Set when the command line names a lens file or a start-up command.
extern unsigned char startup_argument_given;

// Lens and spot-store allocation as start-up calls them; tests replace them to make the
// allocation fail.
extern int (*init_alloc_lens)();
extern int (*init_alloc_spot_store)();

// 0, or the message number start-up shows before it ends: -444 (preference store),
// -445 (lens: preference 9 halved and saved), -446 (spot store: preference 11 halved and
// saved), -447 (drawing buffers), -490 (work matrices).
int init_program(bool skip_display_settings);

// Half of a capacity preference, never below the preference's least value.
int halved_capacity(int value);
