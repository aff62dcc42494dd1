#pragma once
// The command-language run time: everything other subsystems include.

#include "ccl/amo_access.h"
#include "ccl/argument_choices.h"
#include "ccl/call_machinery.h"
#include "ccl/ccl_compiler.h"
#include "ccl/ccl_flags.h"
#include "ccl/ccl_values.h"
#include "ccl/choice_lists.h"
#include "ccl/code_files.h"
#include "ccl/command_table.h"
#include "ccl/definitions.h"
#include "ccl/messages.h"
#include "ccl/name_lookup.h"
#include "ccl/pcode_eval.h"
#include "ccl/runtime_host.h"
#include "ccl/recompile.h"
#include "ccl/runtime_startup.h"
#include "ccl/support_ops.h"
#include "ccl/text_arguments.h"

// Closes every .amo file and returns the whole run time to the state of a fresh process;
// the host record and the call handlers are reset too.
void ccl_reset_subsystem();
