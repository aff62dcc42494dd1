#include "shell/program_approval.h"

#include <algorithm>
#include <map>
#include <vector>

#include "Platform/Profile.h"
#include "Platform/RegularFile.h"
#include "Platform/SaveFile.h"
#include "SysUtilities/KnownFolders.h"
#include "SysUtilities/StringUtil.h"
#include "base/base.h"
#include "lens/lens.h"
#include "textout/textout.h"

namespace {

constexpr int msg_program_unknown = -3944;

// The program settings: their values as the settings file gave them at start.
constexpr int program_settings[] = {pref_text_editor};
std::map<int, std::string> as_read;

// In the per-user folder, not in the settings file: a settings file copied from elsewhere or
// named with -P brings no allowance with it. Nothing is made: a missing folder allows nothing.
std::string approval_file() { return ConvertToMultibyte(GetProductDataFolderPath()) + "/allowed_programs"; }

std::vector<std::string> allowed_lines() {
  std::string text;
  std::vector<std::string> lines;
  if (!platform::read_regular_file(approval_file(), text)) return lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The line is allowed from now on; a folder that cannot be written only means the question
// comes again at the next start.
void remember(const std::string& line) {
  std::vector<std::string> lines = allowed_lines();
  if (std::find(lines.begin(), lines.end(), line) != lines.end()) return;
  lines.push_back(line);
  std::string text;
  for (const std::string& l : lines) text += l + '\n';
  platform::save_file(approval_file(), text);
}

}  // namespace

void note_program_settings_as_read() {
  for (const int index : program_settings) {
    const char* value = pref_string(index);
    as_read[index] = value ? value : "";
  }
}

void remember_program_settings_set() {
  for (const int index : program_settings) {
    const char* value = pref_string(index);
    const std::string line = value ? value : "";
    if (!line.empty() && line != as_read[index] && platform::profile_value_storable(line)) remember(line);
  }
}

bool program_setting_allowed(int pref_index, const std::string& line) {
  // A line end would make the remembered list say something else than was allowed.
  if (!platform::profile_value_storable(line)) return false;
  const bool set_in_this_run = as_read[pref_index] != line;
  if (!set_in_this_run) {
    const std::vector<std::string> lines = allowed_lines();
    if (std::find(lines.begin(), lines.end(), line) == lines.end() &&
        msg_confirm_loss(msg_program_unknown, {line}) != 0)
      return false;
  }
  remember(line);
  return true;
}
