// kerucc's sources: a public folder with one message source and a good base message file.
#include "compiler_reset.h"
#include "compile_run.h"
#include "fuzz_files.h"
#include "msgfile/amo_message_file.h"
#include "SysUtilities/QevProductVersion.h"

#include <map>
#include <string>

namespace {

// The base message file, and the private folder the compiler writes its output to.
void write_base_messages() {
  std::map<int, amo_messages::message_text> entries{{0, {2, "No such message"}}, {3999, {2, "Last"}}};
  std::string error;
  const auto bytes = amo_messages::build_file(GetProductVersion()->GetVersionBuild(), entries, error);
  fuzz_write("public/bin/amo/kertmsgs.amo", bytes.data(), bytes.size());
  std::filesystem::create_directories(fuzz_folder() + "/private/bin/amo");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool written = (write_base_messages(), true);
  (void)written;
  ResetMessageCompiler();
  fuzz_write("public/ccl/a_string.ccl", data, size);
  const std::string root = fuzz_folder() + "/public";
  const std::string private_root = fuzz_folder() + "/private";
  const char* argv[] = {"kerucc", "-a", "ke", "-r", root.c_str(), "-u", private_root.c_str()};
  run_message_compiler(7, argv);
  ResetMessageCompiler();
  return 0;
}
