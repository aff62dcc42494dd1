#pragma once
// The compiler's image of a message file while it builds one: the index in the file's
// 4-byte layout with offsets relative to the pool, and the pool of texts.
#include "msgfile/amo_message_file.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int CP_MAX_ENTRY = 4500;
inline constexpr std::size_t CP_POOL_SIZE = 262656;
inline constexpr int CP_INITIAL_TEXT_BUDGET = 262124;

struct compiler_message_table {
  std::array<std::array<uint8_t, 4>, CP_MAX_ENTRY + 1> index{};
  std::vector<uint8_t> pool;
  int32_t highest = 0;
  int32_t text_budget = CP_INITIAL_TEXT_BUDGET;

  amo_messages::index_entry entry(int e) const { return amo_messages::unpack_entry(index[e].data()); }
  void set_entry(int e, const amo_messages::index_entry& value) { index[e] = amo_messages::pack_entry(value); }
};

extern compiler_message_table message_table;

// Path of a message file in the public root's bin/amo folder.
std::string public_amo_path(const std::string& name);
std::string private_amo_path(const std::string& name);

// Loads the base file (rtmsgs.amo, or usmsgs.amo then rtmsgs.amo in a private compile)
// and reports its errors.
void read_base_message_file();
// Entries above the loaded ones up to 4500 read as entry 0 with level 2.
void clear_user_entries();
// Saves the output through the one save routine; a failure is reported and ends the run
// with the old output as it was.
void write_message_file();

void reset_message_table();
