#pragma once
// The eight file slots of the command language, numbered 1 to 8 by the language. Files are
// plain byte streams here; the text mode of a slot only decides whether a carriage return
// before a line end is part of the line (binary) or of the line end (text).

#include <cstdio>
#include <string>

enum class slot_mode { pending, text, binary };

struct file_slot {
  std::FILE* stream = nullptr;
  std::string name;
  slot_mode mode = slot_mode::pending;
};

// Slot n (1..8) when it is open, else null.
file_slot* open_file_slot(int n);
// The first access that decides a pending mode fixes it.
void decide_slot_mode(file_slot& slot, slot_mode mode);

// The name of the file open in slot n copied into target: 0, or -1 for a number outside
// 1..8 (target left) or a free slot (target emptied).
int ccl_file_slot_name(int n, std::string& target);
