#include "shell/program_folders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Dialog.h"
#include "Platform/MessageBox.h"
#include "Platform/Profile.h"
#include "Platform/Window.h"
#include "SysUtilities/FileUtility.h"
#include "SysUtilities/KnownFolders.h"
#include "SysUtilities/PathUtil.h"
#include "SysUtilities/StringUtil.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "shell/program_hooks.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* section = "Program";
constexpr int private_folder_field = 2001;
constexpr const char* private_folder_question = "Enter a location for your personal lens files";

// The keys read here all name folders: kept byte for byte.
std::string read_key(const char* key) { return platform::read_profile_name(ini_file_path, section, key, ""); }
void write_key(const char* key, const std::string& value) {
  platform::write_profile_name(ini_file_path, section, key, value);
}

bool accessible(const std::string& path) { return !path.empty() && ::access(path.c_str(), F_OK) == 0; }

int error_box(const std::string& text, platform::Buttons buttons) {
  return platform::message_box(platform::no_window, text, "Error", {buttons, platform::Icon::error, 0});
}

std::string parent_part(const std::string& path) {
  const auto cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(0, cut);
}

// The public folder as shipped: beside the program.
bool fallback_public_folder() {
  if (!public_directory.empty()) {
    const std::string text = "Couldn't access the Public_directory that is defined in the keru ini file: \n" +
                             public_directory +
                             "\n\nMake sure that the directory exists and that you have read access to it."
                             "\n\nChoose OK if you want KERU to check the default location for the public files or"
                             " Cancel if you want exit KERU to fix the ini file or directory permissions.";
    if (error_box(text, platform::Buttons::ok_cancel) == platform::answer_cancel) return false;
  }
  const std::string folder = CombinePath(ConvertToMultibyte(GetModuleDirectory()), "public");
  if (!accessible(folder)) {
    error_box("Couldn't find public folder\nKERU is closing", platform::Buttons::ok);
    return false;
  }
  public_directory = folder;
  return true;
}

bool visible_entries(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().front() != '.') return true;
  }
  return false;
}

// The folders made are closed to others' writes whatever the umask: the program vets the ones
// it later writes into (bin, bin/amo) and would refuse them. error says why a copy failed,
// and failed what it failed to write (nothing when the failure was a reading).
bool copy_folder_tree(const fs::path& source, const fs::path& target, bool exists, std::error_code& error,
                      fs::path& failed) {
  if (!exists && ::mkdir(target.c_str(), 0755) != 0) {
    error.assign(errno, std::generic_category());
    failed = target;
    return false;
  }
  std::error_code unlisted;
  fs::directory_iterator it(source, unlisted);
  if (unlisted) return true;  // nothing to copy
  for (fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) return false;
    const std::string name = it->path().filename().string();
    if (name.front() == '.') continue;
    if (it->is_directory(error)) {
      if (!copy_folder_tree(it->path(), target / name, false, error, failed)) return false;
    } else if (!fs::copy_file(it->path(), target / name, fs::copy_options::overwrite_existing, error)) {
      failed = target / name;
      return false;
    }
  }
  return true;
}

// What became of the question for the private folder.
enum class folder_answer { named, cancelled, not_shown };

// Dialog 2002: the user names the private folder. Headless nobody is there to press OK, and
// typed lines are commands, not answers: a scripted dialog answer names the folder (an empty
// one cancels), else the offered folder is taken as the default button would take it, so
// that a first start without a display does not wait; unanswered tells that no answer named
// it.
folder_answer ask_private_folder(bool& unanswered) {
  unanswered = false;
  if (platform::is_headless()) {
    const std::optional<std::string> answer = platform::next_dialog_answer();
    if (answer && answer->empty()) {
      std::fprintf(stderr, "%s -> cancel\n", private_folder_question);
      return folder_answer::cancelled;
    }
    if (answer) private_directory = *answer;
    unanswered = !answer;
    std::fprintf(stderr, "%s -> %s\n", private_folder_question, private_directory.c_str());
    return folder_answer::named;
  }
  platform::DialogTemplate dialog;
  dialog.title = program_hooks.program_title;
  dialog.rect = {0, 0, 234, 57};
  dialog.items = {
      {platform::ControlKind::static_text, 0, private_folder_question, {7, 7, 187, 17}},
      {platform::ControlKind::edit, private_folder_field, "", {7, 16, 227, 28}},
      {platform::ControlKind::default_button, platform::id_ok, "OK", {172, 33, 212, 48}},
  };
  std::string entered = private_directory;
  const int result = platform::run_dialog(
      dialog, platform::no_window,
      [&entered](platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t) -> std::intptr_t {
        if (code == platform::msg_init_dialog) {
          // No window of the program stands yet: the question is asked in the middle of the screen.
          platform::centre_on_screen(w);
          platform::set_item_text(w, private_folder_field, entered);
          return 1;
        }
        if (code == platform::msg_command && platform::low_word(param) == platform::id_ok) {
          entered = platform::item_text(w, private_folder_field);
          platform::end_dialog(w, 1);
          return 1;
        }
        return 0;
      });
  // A dialog that could not be shown ends with -1; Esc or the closed window cancel it.
  if (result == -1) return folder_answer::not_shown;
  if (result != 1) return folder_answer::cancelled;
  private_directory = entered;
  return folder_answer::named;
}

// Why a folder cannot be the private folder, or nothing when it can: the user's files are
// written into it.
std::string private_folder_fault(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return "it is no folder";
  if (::access(path.c_str(), W_OK | X_OK) != 0) return std::string("it cannot be written: ") + std::strerror(errno);
  return {};
}

enum class asked { made, cancelled, refused };

// The dialog loop of a missing private folder. Headless, a folder that no answer named and that
// cannot be made is refused at once: asking again would only offer it again.
asked open_private_folder_dialog(std::string& reason) {
  std::string refused;
  for (;;) {
    errno = 0;
    bool unanswered = false;
    const folder_answer answer = ask_private_folder(unanswered);
    // A cancelled question is no failure of the system: it is said as what it is.
    if (answer == folder_answer::cancelled) {
      error_box(
          "The question for the private folder was cancelled. KERU cannot start without a private folder "
          "and is closing.",
          platform::Buttons::ok);
      return asked::cancelled;
    }
    if (answer == folder_answer::not_shown) {
      const int error = errno;
      error_box("OpenPrivateDirDlg failed with error " + std::to_string(error) + ": " + std::strerror(error),
                platform::Buttons::ok);
      return asked::cancelled;
    }
    private_directory = clean_folder_text(private_directory);
    // A relative name would place the folder wherever the program happened to start.
    if (!IsAbsolutePath(private_directory)) reason = "it is no full path";
    else if (fill_private_folder(private_directory, reason)) return asked::made;
    if (platform::is_headless() && (unanswered || private_directory == refused)) return asked::refused;
    refused = private_directory;
    const std::string text =
        "Could not create the folder " + private_directory + ": " + reason +
        ".\n\nPlease enter another folder name.\n\n"
        "The folder name must be a full pathname to an empty directory.\n\n"
        "Select 'Retry' to try again or 'Cancel' to exit KERU.";
    if (error_box(text, platform::Buttons::retry_cancel) == platform::answer_cancel) return asked::cancelled;
  }
}

// A folder that can stand in for an unusable private folder: one that is usable already, or a
// missing one made and filled (with its parent: the per-user folder need not exist under -P).
bool stand_in_ready(const std::string& path, std::string& reason) {
  reason = private_folder_fault(path);
  if (reason.empty()) return true;
  std::error_code error;
  if (fs::exists(fs::symlink_status(path, error))) return false;
  fs::create_directories(parent_part(path), error);
  if (error || (!fs::create_directory(path, error) && error)) {
    reason = write_failure_reason(path, error.value());
    return false;
  }
  return fill_private_folder(path, reason);
}

// The private folder named (in the INI file, or in the dialog headless) cannot be used: the
// default one stands in and is named, so that the user knows where the files go. When no
// other can be made, a named folder that exists is used as it is and what fails is said;
// else the program ends, saying why.
bool use_stand_in_folder(const std::string& named, const std::string& reason) {
  const std::string program_folder = public_parent_directory + "/private";
  const std::string per_user = ConvertToMultibyte(GetProductDataFolderPath()) + "/private";
  std::string tried;
  for (const std::string& candidate : {program_folder, per_user}) {
    if (candidate == named) continue;
    std::string why;
    if (stand_in_ready(candidate, why)) {
      error_box("The private folder " + named + " cannot be used (" + reason + ").\n\nKERU uses the private folder " +
                    candidate + ".",
                platform::Buttons::ok);
      private_directory = candidate;
      return true;
    }
    tried += "\n" + candidate + " (" + why + ")";
  }
  std::error_code error;
  if (fs::is_directory(named, error)) {
    error_box("The private folder " + named + " cannot be used (" + reason + "), and no other can be made:" + tried +
                  "\n\nKERU uses it as it is; files saved there are not written.",
              platform::Buttons::ok);
    private_directory = named;
    return true;
  }
  error_box("No private folder can be used:\n" + named + " (" + reason + ")" + tried + "\n\nKERU is closing.",
            platform::Buttons::ok);
  return false;
}

// The private folder in use: the INI file's (or the default), asked for when it is missing.
bool settle_private_folder() {
  const std::string named = private_directory;
  std::string reason;
  if (!accessible(named)) {
    switch (open_private_folder_dialog(reason)) {
      case asked::made: return true;
      case asked::cancelled: return false;
      case asked::refused: return use_stand_in_folder(private_directory, reason);
    }
  }
  reason = private_folder_fault(named);
  return reason.empty() || use_stand_in_folder(named, reason);
}

}  // namespace

std::string master_copy_folder() {
  return CombinePath(ConvertToMultibyte(GetModuleDirectory()), "PrivateFolderMasterCopy");
}

bool is_program_ini_file(const std::string& path) {
  // The sections the program reads: the folders and the preferences, the language and the
  // update check.
  static constexpr const char* sections[] = {"Program", "Graphics", "Lens", "Optimization", "General", "Update"};
  std::string text;
  if (read_user_file(path, text) != 0 || text.find('\0') != std::string::npos) return false;
  bool in_section = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    at = end + 1;
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == ';' || line[first] == '#') continue;
    line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
    if (line.front() == '[') {
      if (line.back() != ']') return false;
      const std::string name = line.substr(1, line.size() - 2);
      in_section = std::any_of(std::begin(sections), std::end(sections),
                               [&](const char* known) { return strcasecmp(known, name.c_str()) == 0; });
      if (!in_section) return false;
    } else if (!in_section || line.find('=') == std::string::npos) {
      return false;
    }
  }
  return true;
}

std::string absolute_ini_path(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  return CombinePath(ConvertToMultibyte(GetCWD()), path);
}

void choose_ini_file(const std::wstring& p_value) {
  if (!p_value.empty()) {
    SetIniFilePath(p_value);
  } else {
    const std::string folder = ConvertToMultibyte(GetProductDataFolderPath());
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) {
      // Nobody is asked: the run goes on as it would without a settings file.
      error_box("The per-user folder " + folder + " cannot be made (" +
                    (error ? write_failure_reason(folder, error.value()) : "not a folder") +
                    "), so the settings have no place.\n\nMake its parent folder writable, or name a settings "
                    "file with -P.\n\nKERU starts with the default settings; changes to them are not kept.",
                platform::Buttons::ok);
      ini_file_path = absolute_ini_path(ConvertToMultibyte(GetIniFilePath()));
      return;
    }
  }
  const std::wstring path = GetIniFilePath();
  ini_file_path = absolute_ini_path(ConvertToMultibyte(path));
  if (FileExists(path)) return;
  const std::string master = master_copy_folder() + "/" + ConvertToMultibyte(GetFileNamePart(path));
  std::error_code error;
  if (!fs::copy_file(master, ini_file_path, error)) {
    // Nobody is asked: the run goes on with what the settings are without a file.
    error_box("The settings file " + ini_file_path + " cannot be made (" +
                  write_failure_reason(ini_file_path, error.value()) + "): the folder " +
                  parent_part(ini_file_path) +
                  " must be writable.\n\nKERU starts with the default settings; changes to them are not kept.",
              platform::Buttons::ok);
  }
}

bool read_program_folders() {
  public_directory = read_key("Public_directory");
  if (!accessible(public_directory) && !fallback_public_folder()) return false;
  write_key("Public_directory", public_directory);
  public_parent_directory = parent_part(public_directory);
  private_directory = read_key("Private_directory");
  if (private_directory.empty()) private_directory = offered_private_folder(public_parent_directory);
  if (!settle_private_folder()) return false;
  write_key("Private_directory", private_directory);
  if (read_key("Current_text_directory").empty())
    write_key("Current_text_directory", default_folder(folder_kind::text));
  if (read_key("Current_directory").empty()) write_key("Current_directory", default_folder(folder_kind::lens));
  return true;
}

std::string offered_private_folder(const std::string& program_folder) {
  const std::string beside = program_folder + "/private";
  if (accessible(beside) || ::access(program_folder.c_str(), W_OK | X_OK) == 0) return beside;
  // Made here when it can be, so that the folder offered can be made in it; when it cannot
  // (a read-only home), the offer's refusal says why.
  const std::string per_user = ConvertToMultibyte(GetProductDataFolderPath());
  std::error_code error;
  fs::create_directories(per_user, error);
  return per_user + "/private";
}

std::string clean_folder_text(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  std::string path = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool fill_private_folder(const std::string& path, std::string& reason) {
  std::error_code error;
  const bool exists = fs::exists(path, error);
  if (exists && visible_entries(path)) {
    reason = "it holds files already";
    return false;
  }
  fs::path failed;
  if (copy_folder_tree(fs::path(master_copy_folder()) / "private", path, exists, error, failed)) return true;
  reason = !error ? std::strerror(EIO) : failed.empty() ? error.message() : write_failure_reason(failed, error.value());
  // A copy cut short (a full disk) is taken back whole: a folder half filled would be taken
  // for one that holds files already, and lack files the program needs.
  std::error_code ignored;
  if (!exists) {
    fs::remove_all(path, ignored);
  } else {
    for (fs::directory_iterator it(path, ignored), end; !ignored && it != end; it.increment(ignored))
      if (it->path().filename().string().front() != '.') fs::remove_all(it->path(), ignored);
  }
  return false;
}

void reset_program_folders() {
  ini_file_path.clear();
  public_directory.clear();
  public_parent_directory.clear();
  private_directory.clear();
}
