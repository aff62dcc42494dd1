// INI files: the profile reader and writer of the platform layer and the INI reader of the
// system utilities.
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
  return 0;
}
