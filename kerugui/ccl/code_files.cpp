#include "ccl/code_files.h"

#include "base/base.h"
#include "ccl/ccl_values.h"
#include "ccl/definitions.h"
#include "ccl/messages.h"

amo_handle ccl_code_file = nullptr;
std::vector<unsigned char> ccl_local_names;
std::vector<unsigned char> ccl_local_values;
int ccl_local_names_id = 0;

namespace {

void free_debug_blocks() {
  ccl_local_names.clear();
  ccl_local_values.clear();
  ccl_local_names_id = 0;
}

// One debug block: a little-endian size, then that many bytes. False when absent or short.
bool read_debug_block(amo_handle file, std::vector<unsigned char>& block) {
  unsigned char b[2];
  if (!read_bytes(file, b, 2)) return false;
  const int size = amo_get_i16le(b);
  if (size <= 0) return false;
  block.resize(size);
  return read_bytes(file, block.data(), block.size());
}

}  // namespace

int ccl_reopen_public_code() {
  close_public_code();
  // A missing public code file is not an error here: calls of public procedures fail later.
  const int status = amo_open(true, "macode.amo", "amcl_03");
  if (status == msg_cannot_open_file) return 0;
  if (status != 0) {
    ccl_error_subject = amo_path;
    amo_report_error(status);
    return -1;
  }
  ccl_code_file = amo_file;
  amo_file = nullptr;
  return 0;
}

int ccl_open_public_code() {
  if (amo_definitions_source < 0) return -1;
  return ccl_reopen_public_code();
}

void close_public_code() { close_file(&ccl_code_file); }

void ccl_load_debug_names(int final) {
  const int caller = ccl_call_depth >= 2 ? ccl_call_ids[ccl_call_depth - 2] : 0;
  if (final != 0 || ccl_debug_info == 0 || ccl_call_depth < 2 || caller < ccl_function_id) {
    free_debug_blocks();
    return;
  }
  if (caller == ccl_local_names_id) return;
  free_debug_blocks();
  const std::size_t row = caller & 0x1FFF;
  if (row >= ccl_function_rows.size()) return;
  const ccl_function_row& f = ccl_function_rows[row];
  // The names follow the procedure's code, in the file the code loader reads it from: a
  // procedure of the user's own lies in the private code file.
  amo_handle file = ccl_code_file;
  if (f.is_private) {
    if (amo_open(false, "pvcode.amo", "amcl_03") != 0) return;
    file = amo_file;
  }
  const bool read = file && seek_file(file, long{f.file_offset} + f.length) >= 0 &&
                    read_debug_block(file, ccl_local_names) && read_debug_block(file, ccl_local_values);
  if (f.is_private) close_file(&amo_file);
  if (!read) {
    free_debug_blocks();
    return;
  }
  ccl_local_names_id = caller;
}
