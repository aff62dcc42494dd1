#include "compile_run.h"

#include "CpArgProcessing.h"
#include "CpArgValues.h"
#include "cpioutil.h"
#include "definition_parser.h"
#include "lexer.h"
#include "message_table.h"
#include "record_store.h"
#include "source_stack.h"
#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevExceptions.h"
#include "QevGlobals/QevMessages.h"
#include "QevGlobals/QevText.h"
#include "SysUtilities/PathUtil.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <unistd.h>

namespace {

// The public folder holds its sources in "ccl" beside "bin/amo", as the private folder
// does; the build lays the public folder out that way.
constexpr const char* public_source_folder = "ccl";
constexpr const char* private_source_folder = "ccl";

struct run_state {
  std::string output_path;
};

run_state state;

std::wstring InitializeCompiler(const char* program_path) {
  std::wstring name = GetFileNamePart(QevUtf8ToWideLenient(program_path ? program_path : "kerucc"));
  const std::size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0) name.erase(dot);
  CQevErrors::InitializeErrorHandling(name);
  CQevErrors::SetExceptionStrings(L"Exception Caught: A %s was caught(%s)\n\n%s did not complete successfully.",
                                  L"%s did not complete successfully.");
  return name;
}

void remove_file(const std::string& path) { ::unlink(path.c_str()); }

void clean_up_after_failure() {
  CPclose_msgfile();
  if (!state.output_path.empty() && !IsPublicCompile() && DeleteOutputsOnErrors()) remove_file(state.output_path);
}

void read_command_line(int argc, const char* const* argv) {
  CWideArgumentVector wide(argc, argv);
  CProgramArguments arguments(L"Run-Time Message String Compiler", wide.Count(), wide.Vector(), 0);
  CCommonCompilerArgs options(arguments, true);
  arguments.ParseArguments();
  options.StoreValues();
}

int compile(const std::wstring& program_name) {
  LowerAppPrefix();
  CPopen_msgfile(public_amo_path("msmsgs.amo"));
  CPset_string_escapes(1);

  const std::string folder = IsPublicCompile()
                                 ? CPbuild_path(&GetPublicRoot(), nullptr, nullptr, public_source_folder)
                                 : CPbuild_path(&GetPrivateRoot(), nullptr, nullptr, private_source_folder);
  std::vector<std::string> sources;
  if (CPfind_sources(folder, "a_string", "ccl", sources) != 0) {
    MSprc_error(-43);
    CPclose_msgfile();
    return CP_EXIT_ERRORS;
  }
  if (IsVerbose()) {
    std::cout << "\n"
              << QevWideToUtf8Lenient(program_name) << ": "
              << (IsPublicCompile() ? "Compiling public ccl strings" : "Compiling private ccl strings") << std::endl;
  }
  state.output_path = private_amo_path("usmsgs.amo");
  if (sources.empty()) {
    CPverbose_print("No source files exist");
    remove_file(state.output_path);
    CPclose_msgfile();
    return CP_EXIT_OK;
  }

  read_base_message_file();
  clear_user_entries();
  CPset_case_folding(1);
  DBTsetup(0, 1, 500);
  for (const std::string& name : sources) {
    CPverbose_print("Compiling " + name);
    if (CPpush_source(CombinePath(folder, name), 1) != 0) {
      MSprc_error(-28);
      continue;
    }
    parse_definitions();
  }

  if (error_count != 0) {
    CPclose_msgfile();
    if (!IsPublicCompile() && DeleteOutputsOnErrors()) remove_file(state.output_path);
    return CP_EXIT_ERRORS;
  }
  if (message_table.highest == 0) MSprc_error(-30);
  write_message_file();
  CPclose_msgfile();
  return CP_EXIT_OK;
}

}  // namespace

int run_message_compiler(int argc, const char* const* argv) {
  std::wstring program_name;
  try {
    program_name = InitializeCompiler(argc > 0 ? argv[0] : nullptr);
  } catch (...) {
    std::cerr << "InitializeCompiler: Exit compiler." << std::endl;
    return CP_EXIT_ERRORS;
  }
  const std::wstring place = program_name;
  try {
    read_command_line(argc, argv);
    return compile(program_name);
  } catch (const CQevReportedException&) {
  } catch (const CQevLoggedException&) {
    CQevErrors::GetErrorHandler()->ReportLoggedException(place.c_str(), true);
  } catch (const CQevMessageException& e) {
    CQevMessages::GetMessageHandler()->DisplayMessageEx(e.What(), CQevErrors::GetProductName(), e.Type(), true);
  } catch (const std::exception& e) {
    CQevErrors::GetErrorHandler()->ReportException(place.c_str(), e.what(), L"std::exception", true);
  } catch (...) {
    CQevErrors::GetErrorHandler()->ReportException(place.c_str(), L"catch(...)", L"unknown exception", true);
  }
  clean_up_after_failure();
  return CP_EXIT_ERRORS;
}
