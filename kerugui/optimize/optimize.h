// Optimization as the rest of the program sees it: the built-ins, the conditions record,
// the rows the lens files carry, and the hooks of a new lens and of surface renumbering.
#pragma once

#include <string>
#include <vector>

#include "optimize/dls_arrays.h"

// Installs the optimization built-ins (slots 86, 186-198, 239, 240, 281) into the run time's table.
void register_optimize_builtins();
// Lens entry's links to the optimizer (lensentry/entry_links.h); part of the registration.
void install_optimize_entry_links();
// Registers the optimizer's conditions, variables and operands as lens-file blocks.
void register_optimize_lens_file_blocks();
// Stores one optimization condition (commands 535-548, 911-913; the first argument picks the
// default): 0, or the status of a refused value. The lens-entry command of slot 149 runs it
// and echoes what it stored.
int conditions_command();

// The conditions record at its defaults (allocated when absent); null only when memory
// runs out.
struct opt_conditions_record* ensure_opt_conditions();
void init_opt_conditions();
// A new lens: no variables, no operands, default conditions, flags to match.
void reset_optimization();
// Program-state flags 61, 62, 63, 85, 87 from the current counts.
void update_optimization_flags();

// Lens-file rows: the condition keywords that differ from the defaults, the VAR block and
// the OPE block (each empty when there is nothing to write).
std::vector<std::string> opt_condition_rows();
std::vector<std::string> variable_block_rows();
std::vector<std::string> operand_block_rows();
