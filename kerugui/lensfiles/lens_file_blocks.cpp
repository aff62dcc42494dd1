#include "lensfiles/lens_file_blocks.h"

namespace {
lens_file_blocks blocks;
}

void register_lens_file_blocks(const lens_file_blocks& registered) { blocks = registered; }

const lens_file_blocks& registered_lens_file_blocks() { return blocks; }

std::vector<std::string> lens_file_block_rows(lens_file_rows rows) {
  return rows != nullptr ? rows() : std::vector<std::string>{};
}
