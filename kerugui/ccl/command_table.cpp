#include "ccl/command_table.h"

#include <string>

#include "ccl/amo_access.h"
#include "ccl/messages.h"

std::array<unsigned char, ctable_record_size> ctable_record{};
int ctable_command = -1;

namespace {

int record_length = 0;

// Reads the record of a command into ctable_record; its length, or -1.
int read_record(int command) {
  unsigned char b[3];
  if (seek_file(amo_file, amo_header_size + 3L * command) < 0 || !read_bytes(amo_file, b, 3)) return -1;
  const long offset = amo_get_u24be(b);
  if (offset == 0) return -1;
  if (seek_file(amo_file, offset) < 0 || !read_bytes(amo_file, b, 2)) return -1;
  const int length = amo_get_u16be(b);
  if (length == 0) return -1;
  if (length > ctable_record_size) {
    ccl_error_subject = amo_path + " (record of command " + std::to_string(command) + " is too long)";
    amo_report_error(amo_status_wrong_file);
    return -1;
  }
  return read_bytes(amo_file, ctable_record.data(), length) ? length : -1;
}

}  // namespace

int ccl_ctable_entry(int command) {
  if (command == ctable_command) return ctable_record[0] & 0x7F;
  ctable_command = -1;
  if (command < 0 || amo_open(true, "ctable.amo", "amct_03") != 0) return -1;
  const int length = read_record(command);
  close_file(&amo_file);
  if (length < 2) return -1;
  record_length = length;
  ctable_command = command;
  return ctable_record[0] & 0x7F;
}

const char* command_text_by_key(char first, char second) {
  if (ctable_command < 0) return nullptr;
  const int count = ctable_record[1];
  for (int j = 0; j < count && 2 + 4 * j + 4 <= record_length; ++j) {
    const unsigned char* entry = ctable_record.data() + 2 + 4 * j;
    if (entry[0] != static_cast<unsigned char>(first) || entry[1] != static_cast<unsigned char>(second)) continue;
    const int offset = amo_get_u16be(entry + 2);
    // A text must end inside the record.
    for (int k = offset; k < record_length; ++k) {
      if (ctable_record[k] == 0) return reinterpret_cast<const char*>(ctable_record.data() + offset);
    }
    return nullptr;
  }
  return nullptr;
}

void ccl_reset_command_table() {
  ctable_command = -1;
  record_length = 0;
}
