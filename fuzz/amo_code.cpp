// The public code file: the input is the body of procedure "p", which a typed line calls.
// The definitions around it are fixed: permanent variables of each kind, so that the code
// can reach them, and the code buffer and local stack of a real build.
#include <algorithm>

#include "ccl/amo_writers.h"
#include "ccl/ccl_compiler.h"
#include "fuzz_ccl.h"

namespace {

amo_definition_content definitions(std::size_t length) {
  amo_definition_content c;
  c.commands.resize(1);
  c.descriptors.resize(2);
  // a: integer, x: double right after it, v: integer array of 5, t: text of 20.
  c.globals = {
      {"a", 0 | 0x11 << 16}, {"x", 1 | 0x12 << 16}, {"v", 2 | 0x15 << 16 | 16 << 24}, {"t", 3 | 0x17 << 16 | 16 << 24}};
  c.variable_area.assign(64, 0);
  c.variable_offsets = {0, 4, 16, 40};
  c.variable_area[16 + 1] = 5;
  c.variable_area[40 + 1] = 20;
  ccl_function_row f;
  f.file_offset = amo_header_size;
  f.length = static_cast<uint16_t>(length);
  c.functions.push_back(f);
  c.names = {{"p", ccl_function_id}};
  return c;
}

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// A procedure may loop for ever as a user's may: a jump or switch target back to or before
// itself, or a call of itself. Such code is left out; every byte that could be one counts.
bool may_loop(const uint8_t* data, std::size_t size) {
  for (std::size_t p = 0; p + 2 < size; ++p) {
    const long offset = static_cast<int16_t>(be16(data + p + 1));
    if ((data[p] >= 131 && data[p] <= 133) || data[p] == 135) {
      if (offset <= static_cast<long>(p)) return true;
    } else if (data[p] == 134 && offset >= 0 && static_cast<std::size_t>(offset) + 4 <= size) {
      const std::size_t count = be16(data + offset);
      if (be16(data + offset + 2) <= p) return true;
      for (std::size_t k = 0; k < count && offset + 8 + 4 * k <= size; ++k) {
        if (be16(data + offset + 6 + 4 * k) <= p) return true;
      }
    } else if ((data[p] & 0x28) == 0x20 && be16(data + p + 1) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::size_t length = std::min<std::size_t>(size, 0xFFFF);
  if (may_loop(data, length)) return 0;
  fuzz_start_runtime();
  const amo_bytes defs = amo_definition_bytes(definitions(length), ccl_host.build_number, ccl_host.version_text);
  fuzz_write_amo("rtdefs.amo", defs.data(), defs.size());
  amo_bytes code = amo_header_bytes("amcl_03", ccl_host.build_number);
  code.insert(code.end(), data, data + length);
  fuzz_write_amo("macode.amo", code.data(), code.size());
  const amo_bytes lists = amo_list_file_bytes({{"l", false, true, {{"i", "I"}}}}, 400, ccl_host.build_number);
  fuzz_write_amo("alists.amo", lists.data(), lists.size());
  if (ccl_load_definitions(0) == 0) ccl_compile_line("p");
  ccl_reset_subsystem();
  return 0;
}
