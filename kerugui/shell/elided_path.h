// A message naming a file, shortened to the room it has: the folder part gives way, the
// file's own name stays whole.
#pragma once

#include <functional>
#include <string>

// The text when it fits the width; otherwise its last path (a word holding a "/") with
// the leading folders of that path replaced by "...", as few as make the text fit. When no
// such form fits, the shortest: "..." and the file's name. A text without a path comes
// back as it is.
std::string elide_path_folder(const std::string& text, int width,
                              const std::function<int(const std::string&)>& measure);
