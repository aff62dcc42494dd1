#pragma once
// Movies of graphics windows for command-language programs: recording frames into a movie
// file, playing a movie back (also writing each frame as a bitmap file), and showing single
// frames on demand. Each returns the command's status.

// Codes 83-88: record, add a frame, close, play, discard, record by running a command.
int movie_command();
// Plays a movie as code 86 does and writes every frame shown as "<movie>-NNNNNN.bmp".
int bitmap_series_command();
// Codes 89-91: open a movie for stepping, show a frame, close it.
int movie_step_command();
// Closes every movie file and clears their state (tests, program end).
void movie_reset();
