#pragma once
// Movie files: a frame count (int32), then for each frame its byte length (int32) and the
// words of a graphics window's display list up to and including its terminating zero, all
// little-endian. A movie file is outside input: nothing in it is believed before it has been
// checked against the file's size and, for a frame, against the display-list rules.

#include <cstdint>
#include <cstdio>
#include <vector>

struct movie_frames {
  std::vector<long> offsets;          // where each frame's words start in the file
  std::vector<std::int32_t> lengths;  // in bytes
  std::int32_t largest = 0;
  int count() const { return static_cast<int>(lengths.size()); }
};

// Reads the count and the frame table of an open movie: 0, or -8 when the file is shorter
// than its count and lengths say (or a length is odd or below one word). A count below 1
// gives an empty table.
int movie_read_frames(std::FILE* f, movie_frames& frames);
// Frame k's words: 0, or -8 on a short read or when they are not a well-formed display list.
int movie_read_frame(std::FILE* f, const movie_frames& frames, int k, std::vector<std::int16_t>& words);
// Makes the words the current window's display list and repaints it: 0, or -8 when the list
// cannot hold them.
int movie_show_frame(const std::vector<std::int16_t>& words);
// Room in the current window's list for the largest frame, before a playback: 0 or -8.
int movie_reserve(const movie_frames& frames);
// Appends the current window's display list as the next frame: 0, or -92 when the write
// falls short.
int movie_append_frame(std::FILE* f);
// Writes the frame count at the start of the file: 0 or -92.
int movie_write_count(std::FILE* f, std::int32_t count);
// A playback of n frames runs in passes: mode < 0 backward, > 0 forward, 0 back and forth
// without repeating the ends, the last pass ending on the first frame. The frames of a pass,
// and the frame it shows i-th.
int movie_pass_length(int n, int mode, bool last);
int movie_pass_frame(int n, int mode, int i);
