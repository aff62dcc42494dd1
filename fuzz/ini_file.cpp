// INI files: the profile reader and writer of the platform layer and the INI reader of the
// system utilities; and the input as a value the writer must give back or refuse.
#include <cstdlib>
#include <vector>

#include "fuzz_files.h"
#include "Platform/Profile.h"
#include "QevGlobals/QevExceptions.h"
#include "SysUtilities/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz_write("keru.ini", data, size);
  for (const std::string& section : platform::profile_section_names(path)) {
    for (const std::string& key : platform::profile_key_names(path, section)) {
      platform::read_profile_string(path, section, key, "", 64);
      platform::read_profile_int(path, section, key, 0);
    }
  }
  try {
    CIniFile ini(std::wstring(path.begin(), path.end()));
    ini.ReadIniString(L"Folders", L"Private", L"");
    ini.ReadIniBool(L"Options", L"Verbose", false);
  } catch (const CQevReportedException&) {
  }
  platform::write_profile_string(path, "Keru", "Key", std::string("value"));
  platform::delete_profile_section(path, "Keru");
  // The input as a value (a file name, a folder, an editor's command line): refused, or
  // written so that the next reading gives it back and the file gains no key of its own.
  const std::string value(reinterpret_cast<const char*>(data), size);
  const std::string settings = fuzz_write("settings.ini", nullptr, 0);
  if (platform::write_profile_string(settings, "Program", "Lens_file", value)) {
    if (platform::read_profile_string(settings, "Program", "Lens_file", "", value.size() + 1) != value ||
        platform::profile_section_names(settings) != std::vector<std::string>{"Program"} ||
        platform::profile_key_names(settings, "Program") != std::vector<std::string>{"Lens_file"})
      std::abort();
  } else if (platform::profile_value_storable(value)) {
    std::abort();
  }
  return 0;
}
