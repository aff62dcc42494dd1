// The blocks of a lens file that subsystems above the lens files keep (the optimizer's
// conditions, variables and operands): each registers at start-up the rows it writes and
// what its data settle to once a file was read, and keeps a copy of its data while a file is
// read, for a refused file to leave them as they were. A block nobody registered writes
// nothing and keeps nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

using lens_file_rows = std::vector<std::string> (*)();

struct lens_file_blocks {
  lens_file_rows optimization_conditions = nullptr;  // after the lens, in the OPC sum
  lens_file_rows variables = nullptr;                // in the LEN sum
  lens_file_rows operands = nullptr;                 // the operand block, in the OPE sum
  void (*after_read)() = nullptr;                    // once the lens as read is set up
  std::function<void()> (*keep)() = nullptr;         // a copy, which puts itself back when run
};
void register_lens_file_blocks(const lens_file_blocks& blocks);
const lens_file_blocks& registered_lens_file_blocks();
// The rows of a block; none when nobody registered it.
std::vector<std::string> lens_file_block_rows(lens_file_rows rows);
