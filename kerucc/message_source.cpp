// The message sources of the program itself (negative message numbers, or the compiler's
// error codes) go through the same lexer and parser as kerucc and the shared file writer.
// runtime numbers run from -4000 (entry 0, the text of unknown numbers) to -1 at
// entry number + 4000; compiler codes from -100 (entry 0) to -1 at entry code + 100.
#include "message_source.h"

#include "CpArgValues.h"
#include "cpioutil.h"
#include "definition_parser.h"
#include "lexer.h"
#include "message_table.h"
#include "record_store.h"
#include "source_stack.h"
#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevExceptions.h"
#include "SysUtilities/QevProductVersion.h"

#include <iostream>
#include <map>
#include <string>

namespace {

int usage() {
  std::cerr << "usage: kerumsgc runtime|compiler <source> <output.amo> [<compiler message file>]" << std::endl;
  return 8;
}

std::map<int, amo_messages::message_text> defined_entries() {
  std::map<int, amo_messages::message_text> entries;
  for (int e = 0; e <= message_table.highest; ++e) {
    const amo_messages::index_entry entry = message_table.entry(e);
    if (entry.offset == 0) continue;
    const auto* text = reinterpret_cast<const char*>(message_table.pool.data()) + entry.offset;
    entries[e] = {entry.level, std::string(text, entry.length)};
  }
  return entries;
}

int build(const message_numbering& numbering, const std::string& source, const std::string& output) {
  // Offset 0 of the pool stands for "not defined": a placeholder byte keeps every
  // definition above it, so a repeated number is reported.
  message_table.pool.assign(1, 0);
  CPset_string_escapes(1);
  CPset_case_folding(1);
  DBTsetup(0, 1, 500);
  if (CPpush_source(source, 1) != 0) {
    std::cerr << "kerumsgc: cannot open " << source << std::endl;
    return 8;
  }
  parse_definitions(numbering);
  if (error_count != 0) return 8;
  if (message_table.entry(0).offset == 0) {
    std::cerr << "kerumsgc: " << source << " must define " << -numbering.entry_base
              << ", the text shown for numbers without a message" << std::endl;
    return 8;
  }
  std::string error;
  const int32_t stamp = GetProductVersion()->GetVersionBuild();
  const std::vector<uint8_t> bytes = amo_messages::build_file(stamp, defined_entries(), error);
  if (bytes.empty() || amo_messages::write_file_atomically(output, bytes, error) != amo_messages::write_status::ok) {
    std::cerr << "kerumsgc: " << output << ": " << error << std::endl;
    return 8;
  }
  return 0;
}

}  // namespace

int run_message_source_build(int argc, const char* const* argv) {
  if (argc < 4 || argc > 5) return usage();
  const std::string kind = argv[1];
  message_numbering numbering{};
  if (kind == "runtime") numbering = {-amo_messages::runtime_entry_base, -1, amo_messages::runtime_entry_base};
  else if (kind == "compiler") numbering = {-amo_messages::compiler_entry_base, -1, amo_messages::compiler_entry_base};
  else return usage();
  try {
    CQevErrors::InitializeErrorHandling(L"kerumsgc");
    if (argc == 5) CPopen_msgfile(argv[4]);
    return build(numbering, argv[2], argv[3]);
  } catch (const CQevReportedException&) {
    return 8;
  } catch (const std::exception& e) {
    std::cerr << "kerumsgc: " << e.what() << std::endl;
    return 8;
  }
}
