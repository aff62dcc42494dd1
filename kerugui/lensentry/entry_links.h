// What lens entry reaches in the subsystems above it: the optimizer's conditions, the lens
// drawing and the lens files. Each of them fills its own members when it registers its
// built-ins; a member left empty does nothing (lens entry alone, as in its own tests).
#pragma once

#include <functional>
#include <string>

struct lens_entry_links {
  // The optimizer: set one optimization condition from the command's arguments, the default
  // bounds of thickness variables (air lower and upper, glass lower and upper), forget the
  // variables and operands of the last lens, open the conditions sheet, whether any operand
  // is defined.
  int (*set_optimization_condition)() = nullptr;
  const double* (*thickness_bounds)() = nullptr;
  void (*reset_optimization)() = nullptr;
  int (*open_optimization_conditions_sheet)() = nullptr;
  bool (*operands_defined)() = nullptr;
  // Surfaces were inserted before surface n (step 1) or surface n was deleted (step -1): what
  // the optimizer keeps by surface number beside the variables follows.
  void (*surfaces_moved)(int n, int step) = nullptr;
  // The lens drawing: the view the drawing conditions hold, the lens drawn with its default
  // rays, a surface's element drawing edited, the conditions sheet opened.
  int (*drawing_view)() = nullptr;
  int (*draw_default_rays)() = nullptr;
  int (*edit_element_drawing)(int surface) = nullptr;
  int (*open_drawing_conditions_sheet)() = nullptr;
  // The lens files: the stock-lens list, a lens file inserted before the current surface,
  // the rows of surfaces first to last as the clipboard holds them, the lens as it stands
  // taken as the unchanged new lens, the save question before a new lens replaces a changed
  // one (0 to go on, else the status that keeps the lens), and rows run into the lens whose
  // failure (a status other than 0) puts the lens back as it was, every value of it.
  int (*show_catalog_lens_list)() = nullptr;
  int (*insert_lens_file)() = nullptr;
  std::string (*surface_clipboard_text)(int first, int last) = nullptr;
  void (*take_new_lens_checksums)() = nullptr;
  int (*confirm_lens_replaced)() = nullptr;
  int (*run_or_put_back)(const std::function<int()>& rows) = nullptr;
};

lens_entry_links& entry_links();
