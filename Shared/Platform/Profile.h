// INI files read and written with private-profile semantics: sections and keys compare
// without regard to case, a missing file, section or key gives the default, writing a key
// creates what is missing, and a value read into a buffer of n characters keeps n - 1.
// Files are read accepting "\r\n" and written with "\n"; comments and order are kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The value with surrounding blanks removed (and one pair of enclosing quotes), cut to
// buffer_size - 1 characters (UTF-8 characters, never a part of one); the default when
// there is none.
std::string read_profile_string(const std::string& file, const std::string& section, const std::string& key,
                                const std::string& fallback, std::size_t buffer_size = 1024);
// A file or folder name: the value's bytes as they stand, never read as Latin-1 as the other
// text of a file written on Windows is. A name on Linux is bytes: a folder whose name holds a
// byte that is no UTF-8 would else name another folder.
std::string read_profile_name(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& fallback, std::size_t buffer_size = 1024);
// A decimal (or 0x hexadecimal) integer at the start of the value; 0 for a value that does
// not start with one; the default when the key is missing.
long read_profile_int(const std::string& file, const std::string& section, const std::string& key, long fallback);
// Whether a value can go into an INI file so that every later reading gives it back: UTF-8
// text without control characters. A line end would start a key or a section of its own.
bool profile_value_storable(std::string_view value);
// Whether a file or folder name can go into an INI file so that read_profile_name gives it
// back: any bytes but control characters.
bool profile_name_storable(std::string_view name);
// Writes key = value, creating file, section and key as needed. No value deletes the key;
// deleting a key of a section or file that does not exist succeeds and changes nothing.
// A value that is not storable, or a name the reader would take differently, is refused:
// the key keeps what it held and the result is false. A value that a reading would trim or
// unquote is written inside quotes, which the reading takes off again.
bool write_profile_string(const std::string& file, const std::string& section, const std::string& key,
                          const std::optional<std::string>& value);
struct ProfileEntry {
  std::string section;
  std::string key;
  std::optional<std::string> value;
  bool name = false;  // a file or folder name: kept byte for byte (profile_name_storable)
  // Guarded, the entry is written only while the file holds no value for the key or still
  // the guard (its bytes, as read_profile_name gives them; none: the key was missing): a value
  // another program wrote meanwhile stays.
  bool guarded = false;
  std::optional<std::string> guard;
};
// Writes (or deletes) every entry as write_profile_string does, saving the file once; false
// when an entry was refused (the others are written) or the save failed.
bool write_profile_strings(const std::string& file, const std::vector<ProfileEntry>& entries);
// Writes a file or folder name as write_profile_string writes a value, byte for byte.
bool write_profile_name(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& name);
// While one lives, reads of its file are served from a single reading of it: a run of reads
// (the preferences at start, some two hundred keys) sees the file as it was at the first of
// them, and as it is after a write made through these functions. Runs may nest.
class ProfileReadRun {
 public:
  explicit ProfileReadRun(std::string file);
  ~ProfileReadRun();
  ProfileReadRun(const ProfileReadRun&) = delete;
  ProfileReadRun& operator=(const ProfileReadRun&) = delete;

 private:
  std::string file_;
};
// Removes a whole section.
bool delete_profile_section(const std::string& file, const std::string& section);
std::vector<std::string> profile_section_names(const std::string& file);
std::vector<std::string> profile_key_names(const std::string& file, const std::string& section);

}  // namespace platform
