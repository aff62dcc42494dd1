#pragma once
// Writers of the compiled .amo formats that the run time reads: definitions ("amdo_03"),
// code ("amcl_03"), lists ("amal_13") and the command table ("amct_03"). The build tools and
// the tests use these and nothing else, so the files always have the layout the loaders
// expect (docs/amo-formats.md). Content that a field cannot hold throws std::length_error
// naming the field; nothing is cut silently.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ccl/definitions.h"

using amo_bytes = std::vector<unsigned char>;

struct amo_name_entry {
  std::string name;  // stored lower-case as given; the writer sorts the entries
  int id = 0;
};

// A name index (also the list name index): count, offsets, ids, sorted names; big-endian.
amo_bytes amo_name_index_bytes(std::vector<amo_name_entry> names);
amo_bytes amo_header_bytes(const char* tag, int build);

// A rule record: result byte, the two message bytes, the expression bytes.
amo_bytes amo_rule_bytes(int message, const amo_bytes& expression);

// The string block: texts appended with their terminators at 16-bit offsets.
class amo_string_block {
 public:
  uint16_t add(const std::string& text);
  const std::vector<char>& bytes() const { return bytes_; }

 private:
  std::vector<char> bytes_;
};

struct amo_definition_content {
  std::vector<amo_name_entry> names;
  std::vector<ccl_command_row> commands;
  std::vector<ccl_arg_descriptor> descriptors;
  std::vector<double> constants;
  std::vector<uint16_t> arg_lists;
  std::vector<char> strings;
  std::vector<std::pair<std::string, int32_t>> globals;  // debugger names of permanent variables
  std::vector<ccl_function_row> functions;
  int debug_info = 0;
  int32_t code_size = 0x10000;
  int32_t local_stack_size = 8000;
  amo_bytes variable_area;                // initial contents of the permanent variables
  std::vector<int32_t> variable_offsets;  // one per permanent variable
  std::vector<amo_bytes> rules;           // records from amo_rule_bytes
};

amo_bytes amo_definition_bytes(const amo_definition_content& content, int build, const std::string& version_text);

struct amo_code_procedure {
  amo_bytes code;
  std::vector<std::pair<std::string, int32_t>> locals;  // debugger names with their values
};

// Lays the procedures out after the header; offsets receives each procedure's file offset
// (the function rows' file offsets). With debug_info the local-name blocks follow each.
amo_bytes amo_code_file_bytes(const std::vector<amo_code_procedure>& procedures, bool debug_info, int build,
                              std::vector<int32_t>& offsets);

struct amo_list {
  std::string name;  // empty: the list has no name in the name index
  bool menu = false;
  bool present = true;                                     // false: the index entry says there is no such list
  std::vector<std::pair<std::string, std::string>> items;  // name and text
};

// Lists by number (their position in the vector).
amo_bytes amo_list_record_bytes(const amo_list& list);
amo_bytes amo_list_file_bytes(const std::vector<amo_list>& lists, int menu_text_size, int build);

struct amo_ctable_record {
  int count = 0;                                           // bits 0-6 of the first byte
  bool flag = false;                                       // bit 7
  std::vector<std::pair<std::string, std::string>> texts;  // two-character key, text
};

// Records by command number; a command without a record gets offset 0.
amo_bytes amo_command_table_bytes(const std::vector<std::optional<amo_ctable_record>>& records, int build);

// Encoders of the fixed-size records (little-endian fields).
void amo_encode_command_row(const ccl_command_row& row, unsigned char* out);
void amo_encode_arg_descriptor(const ccl_arg_descriptor& d, unsigned char* out);
void amo_encode_function_row(const ccl_function_row& f, unsigned char* out);

// Writes the bytes to path, creating its folder; false when the file cannot be written.
bool amo_write_file(const std::string& path, const amo_bytes& bytes);
