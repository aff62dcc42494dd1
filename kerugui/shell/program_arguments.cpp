#include "shell/program_arguments.h"

#include <strings.h>

#include "SysUtilities/QevProgramArguments.h"
#include "SysUtilities/StringUtil.h"

program_options command_line_options;

program_options declare_program_options(int argc, char** argv) {
  const CWideArgumentVector wide(argc, argv);
  CProgramArguments arguments(L"Kerulon", wide.Count(), wide.Vector());
  CPathArg ini(L"ini file", L"Path to ini file to use for this session.", CPathArg::PathMustExist, L"");
  CStringArg startup(L"startup command", L"Commands to execute at program start.", L"");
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
