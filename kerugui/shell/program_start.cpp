#include "shell/shell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <memory>
#include <sstream>
#include <vector>

#include "Platform/Application.h"
#include "Platform/DialogMessages.h"
#include "Platform/MessageBox.h"
#include "QevGlobals/QevEntryPoint.h"
#include "shell/dde_server.h"
#include "SysUtilities/FileUtility.h"
#include "SysUtilities/PathUtil.h"
#include "SysUtilities/StringUtil.h"
#include "ccl/ccl.h"
#include "kerusvc/kerusvc.h"
#include "lens/lens.h"
#include "shell/builtin_install.h"
#include "shell/main_loop.h"
#include "shell/program_arguments.h"
#include "shell/program_folders.h"
#include "shell/program_hooks.h"
#include "shell/program_init.h"
#include "shell/shell_services.h"
#include "shell/shell_windows.h"
#include "shell/update_check.h"

namespace {

// The program name for reports, and error reporting under it.
bool initialize_keru(const char* executable, std::wstring& program_name) {
  return QevRunEntryPoint(L"InitializeKeru", [&] {
    // Linux programs carry no extension: only an extension that is there is dropped.
    program_name = GetFileNamePart(ConvertNameToW(executable));
    if (const auto dot = program_name.rfind(L'.'); dot != std::wstring::npos && dot > 0) program_name.resize(dot);
    // On a desktop every report is a message box owned by the main window. Headless the
    // reports stay lines on the terminal, and a question of the error reporter takes Cancel
    // instead of reading an answer from standard input, which holds the user's command lines.
    if (platform::is_headless()) {
      CQevErrors::InitializeErrorHandling(program_name);
      CQevMessages::GetMessageHandler()->SetPresetAnswer(true, 0);
    } else {
      InstallWin32DialogMessages(program_name);
    }
    CQevErrors::SetExceptionStrings(
        L"Exception Caught: A %s was caught(%s)\n\n(%s) did not complete successfully.\n\nYou should save your "
        L"model with a new name, as the system may be unstable.",
        L"%s did not complete successfully, check text window for details.");
  });
}

std::string startup_error_text(int status) {
  if (status == startup_status_no_environment)
    return "Can't find environment definitions.\nPlease contact Qevdon Research.";
  if (status == startup_status_no_file) return "Can't open a required file.\nPlease contact Qevdon Research.";
  char text[96];
  std::snprintf(text, sizeof text, "Initialization error %d.\nPlease contact Qevdon Research.", status);
  return text;
}

// A word the answers do not know is said before anything asks, not found missing later; said
// once, naming the first few, however many there are.
void report_unknown_answers(const std::vector<std::string>& unknown) {
  if (unknown.empty()) return;
  constexpr std::size_t named = 3;
  const std::size_t shown = std::min(unknown.size(), named);
  std::ostringstream listed;
  for (std::size_t i = 0; i < shown; ++i) {
    const bool last_of_all = i + 1 == unknown.size();
    listed << (i == 0 ? "" : last_of_all ? " and " : ", ") << std::quoted(unknown[i]);
  }
  std::string words = listed.str();
  if (unknown.size() > shown) words += " and " + std::to_string(unknown.size() - shown) + " more";
  std::fprintf(stderr, "KERU_BOX_ANSWERS: %s %s (ok, cancel, yes, no, retry, abort, ignore); %s left out.\n",
               words.c_str(), unknown.size() == 1 ? "is no answer" : "are no answers",
               unknown.size() == 1 ? "it is" : "they are");
  std::fflush(stderr);
}

// A normal end, the main loop run to its end, is 0; a start-up that failed ends with 1 and a
// command line the program cannot take with 2, so that a batch job can tell them apart.
constexpr int exit_normal = 0;
constexpr int exit_start_failed = 1;
constexpr int exit_command_line_refused = 2;
bool command_line_refused = false;

// The command line is read before any window system is touched: headless a refused one ends
// there, its usage on the terminal. On a desktop the refusal is a message box, for which
// the application starts before the refusal reaches the report; it outlives this call, and
// so must the argument count it holds by reference (Qt reads it again for every window).
int start_and_run(int& argc, char** argv, bool ends_process, std::unique_ptr<platform::Application>& application) {
  command_line_refused = true;
  try {
    command_line_options = declare_program_options(argc, argv);
  } catch (...) {
    if (!platform::is_headless()) application = std::make_unique<platform::Application>(argc, argv);
    throw;
  }
  command_line_refused = false;
  application = std::make_unique<platform::Application>(argc, argv);
  if (ends_process) application->end_with_process();
  // Headless, typed lines arrive from the terminal from here on (the frame window with its
  // command line is not built yet): questions of start-up take them as answers. With a
  // display the command line on screen is the only input.
  if (platform::is_headless()) platform::start_console_input();
  if (const char* answers = std::getenv("KERU_BOX_ANSWERS")) report_unknown_answers(queue_box_answers(answers));
  choose_ini_file(command_line_options.ini_file);
  if (!read_program_folders()) return exit_start_failed;
  install_shell_services();
  const int status = ccl_startup(true, create_main_window);
  if (status != 0) {
    close_splash();
    startup_error_box(startup_error_text(status));
    return exit_start_failed;
  }
  if (LoadResourceDll() == 0) return exit_start_failed;
  InitializeCheckForUpdatesDllApi(get_check_on_startup, set_check_on_startup);
  const int init_status = init_program(false);
  if (init_status != 0) {
    close_splash();
    startup_error_box(msg_text(init_status));
    return exit_start_failed;
  }
  install_builtins();
  register_window_classes();
  main_loop(startup_update_check);
  // The socket goes with the program: nobody may find it and wait for answers.
  stop_dde_server();
  return exit_normal;
}

}  // namespace

int shell_main(int argc, char** argv, bool ends_process) {
  std::wstring program_name = L"kerugui";
  if (!initialize_keru(argv[0], program_name)) return exit_start_failed;
  int exit_code = exit_start_failed;
  std::unique_ptr<platform::Application> application;
  QevRunEntryPoint(program_name, [&] { exit_code = start_and_run(argc, argv, ends_process, application); });
  return command_line_refused ? exit_command_line_refused : exit_code;
}
