// kerumsgc's sources: preprocessor, lexer and the definitions of numbered messages.
#include "compiler_reset.h"
#include "fuzz_files.h"
#include "message_source.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetMessageCompiler();
  const std::string source = fuzz_write("messages.msg", data, size);
  const std::string output = fuzz_folder() + "/messages.amo";
  const char* argv[] = {"kerumsgc", "runtime", source.c_str(), output.c_str()};
  run_message_source_build(4, argv);
  ResetMessageCompiler();
  return 0;
}
