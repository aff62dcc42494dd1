#include "shell/builtin_install.h"

#include "analysis/analysis.h"
#include "anagraphics/anagraphics.h"
#include "ccl/ccl.h"
#include "drawing/drawing.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "lensfiles/lensfiles.h"
#include "optimize/optimize.h"
#include "paraxial/paraxial.h"
#include "raytrace/raytrace.h"
#include "shell/shell_builtins.h"
#include "textout/textout.h"

void install_builtins() {
  register_preference_builtins();
  register_lens_data_builtins();
  register_raytrace_builtins();
  register_glass_builtins();
  register_general_builtins();
  register_graphics_builtins();
  register_shell_builtins();
  register_textout_builtins();
  register_lensentry_builtins();
  register_lensfiles_builtins();
  register_paraxial_builtins();
  register_optimize_builtins();
  register_drawing_builtins();
  register_analysis_builtins();
  register_anagraphics_builtins();
}
