// Built-in slot 110: open, save, list, print and delete lens files; make and remove folders.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/CommonDialogs.h"
#include "Platform/Profile.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "lensfiles/file_choice.h"
#include "lensfiles/file_commands.h"
#include "lensfiles/file_dialogs.h"
#include "lensfiles/file_paths.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_files.h"
#include "lensfiles/lens_reader.h"
#include "lensfiles/lens_state.h"
#include "lensfiles/lens_writer.h"
#include "lensfiles/yes_no_cancel.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr int msg_default_name = -311;
constexpr int msg_saved_as = -1489;
constexpr int msg_opened_from = -3795;
constexpr int msg_deleted = -1481;
constexpr int msg_cannot_delete = -1486;
constexpr int msg_delete_question = -1488;
constexpr int msg_folder_not_made = -1478;
constexpr int msg_folder_access = -1479;
constexpr int msg_folder_exists = -1480;
constexpr int msg_folder_not_removed = -1482;
constexpr int msg_folder_above_missing = -3961;
constexpr int msg_folder_name_dot = -3962;
constexpr int msg_folder_dot_part = -3963;
constexpr int msg_folder_no_name = -3964;
constexpr int msg_folder_name_unkept = -3965;
constexpr int msg_folder_made = -1485;
constexpr int msg_folder_removed = -1484;
constexpr int msg_title_open = -1493;
constexpr int msg_title_save_as = -1494;
constexpr int msg_title_delete = -1501;

int prepared(int message, const std::string& path) {
  sink::msg_format(message, path.c_str());
  return status_prepared;
}

int prepared_with(int message, const std::string& path, const std::string& reason) {
  sink::msg_format(message, shown_text(path).c_str(), reason.c_str());
  return status_prepared;
}

void reset_reference_ray() {
  for (double& v : ref_ray_settings) v = 0.0;
}

int save_lens_as_dialog() {
  std::string path;
  if (const int status = choose_lens_file(file_dialog_save, msg_title_save_as, path))
    return file_command_status(status);
  if (!valid_file_name(path, file_name_use::made)) return refuse_file_name(file_name_part(path));
  if (pref_bool(pref_ker_lens_file_extension)) {
    const std::string name = file_name_part(path);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) path += ".ker";
    else if (name.substr(dot) == ".len") path.replace(path.size() - 3, 3, "ker");
  }
  // The lens's own file is the one it replaces; any other, perhaps a lens whose name the
  // title offered, is not lost unasked.
  if (path != pref_string(pref_lens_file) && replace_declined(path)) return status_cancelled;
  if (const int status = save_lens_to(path, true)) return status;
  set_current_folder(folder_kind::lens, folder_part(path));
  return 0;
}

bool deletable(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int delete_checked(const std::string& path) {
  if (!deletable(path) || unlink(path.c_str()) != 0) return prepared(msg_cannot_delete, path);
  sink::msg_box(msg_deleted, path.c_str());
  return 0;
}

// The file named by the arguments kind, location, sub-folder and name of commands 295,
// 296, 299, 300, 305 and 306; false with -1476 prepared when the name cannot stand for a file.
bool named_file(classified_file& file, int& status, file_name_use use) {
  const std::string name = text_of(builtin_argument(3));
  if (!valid_file_name(name, use)) {
    status = refuse_file_name(name);
    return false;
  }
  file = classify_file(argument_int(0), argument_int(1), text_of(builtin_argument(2)), name);
  return true;
}

// Command 296. Typed, it asks first; a procedure that deletes has asked in its own way.
int delete_named_file() {
  classified_file file;
  int status = 0;
  if (!named_file(file, status, file_name_use::existing)) return status;
  if (!deletable(file.path)) return prepared(msg_cannot_delete, file.path);
  if (typed_by_user() && msg_confirm_loss(msg_delete_question, {file.path}) != 0) return 0;
  return delete_checked(file.path);
}

// Why a folder name typed for folder_create or folder_remove names no folder of its own,
// as the refusal's clause; empty when it does. A part "." or ".." would reach past the
// location or stand for a folder that is there already.
std::string folder_name_fault(const std::string& name, bool made) {
  if (name.empty() || name == "." || name == "/") return sink::msg_text(msg_folder_no_name);
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    const std::string part = name.substr(start, slash - start);
    if (part == "." || part == "..") return format_message(sink::msg_text(msg_folder_dot_part), {part.c_str()});
    start = slash + 1;
  }
  // The folders above are the user's to name, however the name is spelled; the new one's
  // own name may hold no dot.
  const std::string checked = file_name_part(name.substr(0, name.find_last_not_of('/') + 1));
  if (made && checked.find('.') != std::string::npos)
    return format_message(sink::msg_text(msg_folder_name_dot), {shown_text(checked).c_str()});
  // A folder the settings could not keep as a current folder would hold files no command
  // opens or saves.
  if (made && !platform::profile_name_storable(name)) return sink::msg_text(msg_folder_name_unkept);
  return {};
}

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The folder above a path, where making or removing it writes; "a//b" lies in "a".
std::string folder_above(const std::string& path) {
  return without_trailing_slashes(folder_part(without_trailing_slashes(path)));
}

// The clause of a refusal for the system's error e on folder path.
std::string folder_error(const std::string& path, int e, bool made) {
  const char* system_text = std::strerror(e);
  const std::string above = folder_above(path);
  if (e == EACCES || e == EPERM || e == EROFS)
    return format_message(sink::msg_text(msg_folder_access), {shown_text(above).c_str(), system_text});
  if (made && e == ENOENT)
    return format_message(sink::msg_text(msg_folder_above_missing), {shown_text(above).c_str(), system_text});
  return system_text;
}

// The folders above the folder to be made, outermost first, that are not there yet.
std::vector<std::string> missing_folders_above(const std::string& folder) {
  std::vector<std::string> missing;
  struct stat info;
  for (std::string above = folder_above(folder); above != "/" && above != "." && stat(above.c_str(), &info) != 0;
       above = folder_above(above))
    missing.insert(missing.begin(), above);
  return missing;
}

// Command 297: mode 1 makes the folders above it as well.
int make_folder_command() {
  const std::string name = text_of(builtin_argument(1));
  if (const std::string fault = folder_name_fault(name, true); !fault.empty())
    return prepared_with(msg_folder_not_made, name, fault);
  const std::string folder = location_folder(argument_int(0), 0, name);
  struct stat info;
  if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return prepared(msg_folder_exists, shown_text(folder));
  std::vector<std::string> made = argument_int(2) == 1 ? missing_folders_above(folder) : std::vector<std::string>{};
  made.push_back(folder);
  for (std::size_t k = 0; k < made.size(); ++k) {
    if (mkdir(made[k].c_str(), 0777) == 0) continue;
    const std::string reason = folder_error(made[k], errno, true);
    // A refused folder leaves no folders above it behind.
    while (k > 0) rmdir(made[--k].c_str());
    return prepared_with(msg_folder_not_made, folder, reason);
  }
  sink::msg_box(msg_folder_made, shown_text(folder).c_str());
  return 0;
}

// Command 298: only an empty folder goes.
int remove_folder_command() {
  const std::string name = text_of(builtin_argument(1));
  if (const std::string fault = folder_name_fault(name, false); !fault.empty())
    return prepared_with(msg_folder_not_removed, name, fault);
  const std::string folder = location_folder(argument_int(0), 0, name);
  if (rmdir(folder.c_str()) != 0)
    return prepared_with(msg_folder_not_removed, folder, folder_error(folder, errno, false));
  sink::msg_box(msg_folder_removed, shown_text(folder).c_str());
  return 0;
}

}  // namespace

bool has_default_name(const std::string& lens_file) {
  const std::string name = file_name_part(lens_file);
  const std::string untitled = sink::msg_text(msg_default_name);
  return lens_file.empty() ||
         (name.rfind(untitled, 0) == 0 && (name.size() == untitled.size() || name[untitled.size()] == '.'));
}

int text_file_refused(int status, const std::string& path) {
  return prepared(status == msg_not_regular_file ? status : msg_cannot_open_lens_file, path);
}

bool stopped_by_save_question(int& status) {
  const int answer = confirm_lens_replaced();
  // A cancel ends the command quietly; a save that failed keeps the lens and says why.
  status = answer == status_prepared ? status_prepared : 0;
  return answer != 0;
}

namespace {

// A typed save under a name takes the place of another file only when the user says so. The
// file the lens or the editor holds is its own, which a save replaces unasked; a file of the
// public folder asks its own question as the lens is saved.
bool named_file_kept(const classified_file& file) {
  const bool own = file.kind == kind_lens
                       ? file.path == pref_string(pref_lens_file)
                       : ccl_flag_test(flag_editor_file_named) && file.path == pref_string(pref_edit_file);
  return !own && typed_replace_declined(file.path);
}

}  // namespace

int save_lens_to(const std::string& path, bool recent) {
  if (const int status = refuse_unkept_name(path, unkept_name_use::save)) return status;
  if (shipped_file_kept(path)) return status_cancelled;
  if (const int status = write_lens_to_path(path, nullptr)) return status;
  set_pref_string(pref_lens_file, path.c_str());
  if (recent) update_recent_files(path);
  sink::msg_box(msg_saved_as, path.c_str());
  record_saved_checksums();
  return 0;
}

int open_lens_from(const std::string& path, bool recent, bool keep_folder) {
  if (const int status = refuse_unkept_name(path, unkept_name_use::open)) return status;
  if (const int status = open_lens_input(path)) {
    // A recent lens whose file is gone leaves the recent lenses, and the File menu, as it
    // fails to open: it would fail again each time it was chosen.
    if (recent) forget_missing_recent_file(path);
    return status;
  }
  // Names in the file count from its folder while it is read.
  const std::string previous_folder = pref_string(pref_current_directory);
  set_pref_string(pref_current_directory, folder_part(path).c_str());
  const int status = read_lens_file();
  set_pref_string(pref_current_directory, previous_folder.c_str());
  if (status != 0) return status;
  if (keep_folder) set_current_folder(folder_kind::lens, folder_part(path));
  set_pref_string(pref_lens_file, path.c_str());
  if (recent) update_recent_files(path);
  reset_reference_ray();
  record_saved_checksums();
  sink::msg_box(msg_opened_from, path.c_str());
  return 0;
}

int file_command() {
  switch (ccl_command) {
    case 293: return insert_file_command();
    case 294: return list_files_command();
    case 295: {
      classified_file file;
      if (int status = 0; !named_file(file, status, file_name_use::existing)) return status;
      const int status = print_text_file(file.path.c_str(), 0);
      return status == 0 ? 0 : text_file_refused(status, file.path);
    }
    case 296: return delete_named_file();
    case 297: return make_folder_command();
    case 298: return remove_folder_command();
    case 299:
    case 300: {
      classified_file file;
      if (int status = 0; !named_file(file, status, file_name_use::made)) return status;
      // A name the settings could not keep is refused before anything is asked about it.
      if (const int status = refuse_unkept_name(file.path, unkept_name_use::save)) return status;
      if (named_file_kept(file)) return status_cancelled;
      if (file.kind != kind_lens) return save_editor_text_to(file.path, file.kind);
      if (const int status = save_lens_to(file.path, ccl_command == 299)) return status;
      if (ccl_command == 299 && file.absolute) set_current_folder(folder_kind::lens, folder_part(file.path));
      return 0;
    }
    case 301: {
      const std::string name = text_of(builtin_argument(0));
      if (!valid_file_name(name, file_name_use::made)) return refuse_file_name(name);
      const classified_file file = classify_file(kind_lens, 2, "", name);
      if (named_file_kept(file) || shipped_file_kept(file.path)) return status_cancelled;
      if (const int status = write_lens_to_path(file.path, nullptr)) return status;
      // A control byte shows escaped: the name told is the name on disk.
      sink::msg_box(msg_saved_as, shown_text(file.path).c_str());
      return 0;
    }
    case 302:
    case 309:
    case 312:
    case 313:
    case 314:
    case 318: return editor_file_command();
    case 303: {
      const std::string lens_file = pref_string(pref_lens_file);
      if (has_default_name(lens_file)) return save_lens_as_dialog();
      return save_lens_to(lens_file, true);
    }
    case 304: return save_lens_as_dialog();
    case 305:
    case 306: {
      const int hint = argument_int(0);
      classified_file file;
      if (int status = 0; !named_file(file, status, file_name_use::existing)) return status;
      if (file.kind == kind_database) return 0;
      if (file.kind != kind_lens) {
        if (const int status = refuse_unkept_name(file.path, unkept_name_use::open)) return status;
        // The text becomes the editor's own file, saved back where it came from; the text it
        // replaces is asked about first.
        if (const int status = editor_text_settled()) return status;
        return load_editor_file(file.path, file.absolute);
      }
      int stop = 0;
      if ((hint == 0 || hint == 1) && argument_int(4) != 0 && stopped_by_save_question(stop)) return stop;
      return open_lens_from(file.path, ccl_command == 305, ccl_command == 305 && file.absolute);
    }
    case 308: {
      int stop = 0;
      if (stopped_by_save_question(stop)) return stop;
      std::string path;
      if (const int status = choose_lens_file(file_dialog_open, msg_title_open, path))
        return file_command_status(status);
      if (const int status = open_lens_from(path, true, true)) return status;
      return 0;
    }
    case 315: {
      std::string path;
      if (const int status = choose_lens_file(file_dialog_erase, msg_title_delete, path))
        return file_command_status(status);
      set_current_folder(folder_kind::lens, folder_part(path));
      return delete_checked(path);
    }
    default: return 0;
  }
}

int execute_line(const std::string& text) {
  if (!typed_by_user()) return ccl_execute_string(text.c_str(), 0);
  const typed_execute raised;
  return ccl_execute_string(text.c_str(), 0);
}
