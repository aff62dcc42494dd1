// The blocks of a lens file that subsystems above the lens files keep (the optimizer's
// conditions, variables and operands): each registers at start-up the rows it writes and
// what its data settle to once a file was read. A block nobody registered writes nothing.
#pragma once

#include <string>
#include <vector>

using lens_file_rows = std::vector<std::string> (*)();

struct lens_file_blocks {
  lens_file_rows optimization_conditions = nullptr;  // after the lens, in the OPC sum
  lens_file_rows variables = nullptr;                // in the LEN sum
  lens_file_rows operands = nullptr;                 // the operand block, in the OPE sum
  void (*after_read)() = nullptr;                    // once the lens as read is set up
};
void register_lens_file_blocks(const lens_file_blocks& blocks);
const lens_file_blocks& registered_lens_file_blocks();
// The rows of a block; none when nobody registered it.
std::vector<std::string> lens_file_block_rows(lens_file_rows rows);
