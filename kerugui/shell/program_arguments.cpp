#include "shell/program_arguments.h"

#include <strings.h>

#include "SysUtilities/QevProgramArguments.h"
#include "SysUtilities/StringUtil.h"
#include "shell/program_folders.h"

program_options command_line_options;

namespace {

// The -P file must exist, and must not be some other file: the program writes its settings
// into it at exit.
class ini_path_arg : public CPathArg {
 public:
  ini_path_arg(const std::wstring& name, const std::wstring& description)
      : CProgramArg(name, description), CPathArg(name, description, PathMustExist, L"") {}
  std::wstring CheckValue(const std::wstring& text) override {
    std::wstring refusal = CPathArg::CheckValue(text);
    if (refusal.empty() && !is_program_ini_file(ConvertToMultibyte(text))) {
      refusal = L"(" + text + L") is not an ini file of this program; it is left as it is.";
    }
    return refusal;
  }
};

// The start-up command given twice: the first one runs, as a scan of the command line from
// its start finds it.
class first_value_arg : public CStringArg {
 public:
  first_value_arg(const std::wstring& name, const std::wstring& description)
      : CProgramArg(name, description), CStringArg(name, description, L"") {}
  std::wstring CheckValue(const std::wstring& text) override {
    if (given_) return {};
    given_ = true;
    return CStringArg::CheckValue(text);
  }

 private:
  bool given_ = false;
};

}  // namespace

program_options declare_program_options(int argc, char** argv) {
  const CWideArgumentVector wide(argc, argv);
  // Option letters in either case: -s is the start-up command as -S is.
  CProgramArguments arguments(L"Kerulon", wide.Count(), wide.Vector(), CProgramArguments::CaseInsensitiveLetters);
  ini_path_arg ini(L"ini file", L"Path to ini file to use for this session.");
  first_value_arg startup(L"startup command", L"Commands to execute at program start.");
  CStringArg lens(L"lens", L"Lens to open on startup.", L"");
  arguments.AddOptionalArgument(L'P', &ini);
  arguments.AddOptionalArgument(L'S', &startup);
  arguments.AddProgramArgument(&lens, false);
  arguments.ParseArguments();
  return {ini.GetValue(), ConvertToMultibyte(startup.GetValue()), ConvertToMultibyte(lens.GetValue())};
}

bool is_lens_file_argument(const std::string& argument) {
  if (argument.size() < 5) return false;
  const char* ending = argument.c_str() + argument.size() - 4;
  return strcasecmp(ending, ".len") == 0 || strcasecmp(ending, ".ker") == 0;
}

std::string lens_file_argument() {
  return is_lens_file_argument(command_line_options.lens) ? command_line_options.lens : std::string();
}
