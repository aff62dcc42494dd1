#include "shell/elided_path.h"

std::string elide_path_folder(const std::string& text, int width,
                              const std::function<int(const std::string&)>& measure) {
  if (measure(text) <= width) return text;
  const std::size_t slash = text.rfind('/');
  if (slash == std::string::npos) return text;
  const std::size_t blank = text.rfind(' ', slash);
  const std::size_t start = blank == std::string::npos ? 0 : blank + 1;
  const std::string before = text.substr(0, start) + "...";
  // Each folder boundary after the path's start, from the longest tail of the path on.
  std::string shortest = text;
  for (std::size_t cut = text.find('/', start + 1); cut != std::string::npos && cut <= slash;
       cut = text.find('/', cut + 1)) {
    shortest = before + text.substr(cut);
    if (measure(shortest) <= width) return shortest;
  }
  return shortest;
}
