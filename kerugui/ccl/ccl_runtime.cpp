#include "ccl/ccl_runtime.h"
#include "ccl/general_builtins.h"

void ccl_reset_subsystem() {
  close_file(&amo_file);
  close_public_code();
  ccl_load_debug_names(1);
  ccl_reset_lists();
  ccl_reset_messages();
  ccl_reset_command_table();
  ccl_reset_name_lookup();
  ccl_reset_definitions();
  ccl_reset_flags();
  ccl_recompile_flag = false;
  amo_path.clear();
  ccl_host = ccl_runtime_host{};
  ccl_calls = ccl_call_handlers{};
  ccl_reset_runtime();
  ccl_reset_compiler();
  ccl_reset_call_machinery();
  ccl_reset_startup();
  ccl_reset_recompile();
  reset_general_builtins();
}
