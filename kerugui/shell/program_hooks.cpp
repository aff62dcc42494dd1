#include "shell/program_hooks.h"

#include "base/base.h"
#include "lens/lens.h"
#include "shell/exit_hook.h"
#include "shell/status_texts.h"

const program_hook_record program_hooks = {
    program_version_text, program_name,          "ke",
    app_exit_hook,        set_pref_bool,         pref_value_address,
    lens_item_address,    ccl_computed_variable, status_bar_callback,
};
