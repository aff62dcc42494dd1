#include "optimize/parameter_choice.h"

#include <cstdlib>
#include <string>

#include "ccl/ccl.h"
#include "optimize/opt_internal.h"

namespace {

constexpr int type_descriptor = 1463;
constexpr int first_coded = 10001;
constexpr int sub_index_base = 10000;

// The surface and configuration as arguments 2 and 3 of a scratch argument vector, where
// the type list's source finds them; the run time's own arguments come back after.
class surface_arguments {
 public:
  surface_arguments(int surface, int configuration) {
    ccl_args = reset_scratch_arguments();
    ccl_nargs = 5;
    ccl_args[2]->type = ccl_args[3]->type = ccl_type_int;
    ccl_args[2]->value.i = surface;
    ccl_args[3]->value.i = configuration;
  }
  surface_arguments(const surface_arguments&) = delete;
  surface_arguments& operator=(const surface_arguments&) = delete;

 private:
  ccl_call_scope caller_;
};

}  // namespace

int choose_surface_parameter(const char* typed, int surface, int configuration, int no_list, int no_match, int& type,
                             int& sub_index) {
  int code = 0;
  const surface_arguments arguments(surface, configuration);
  if (!typed) {
    ccl_value answer{};
    answer.type = ccl_type_int;
    if (const int status = ccl_prompt_argument(type_descriptor, answer); status != 0) return status;
    code = answer.type == ccl_type_double ? static_cast<int>(answer.value.d) : answer.value.i;
  } else {
    ccl_load_argument_list(type_descriptor);
    if (ccl_list_count <= 0) return no_list;
    int index = -1;
    const char* chosen = resolve_list_choice(typed, &index);
    // A whole name the surface does not offer is refused with its cause, even where it is
    // also the beginning of one it offers (CV where a solve holds the curvature, CVF offered).
    if (chosen && index >= 0 && ccl_choice_by_beginning) {
      const std::string beginning = typed;
      const int chosen_index = index;
      if (const int refused = variable_type_refusal(beginning.c_str(), surface, true)) return refused;
      ccl_load_argument_list(type_descriptor);
      chosen = resolve_list_choice(beginning.c_str(), &index);
      if (index != chosen_index) return no_match;
    }
    if (!chosen || index < 0) {
      // A type the surface does not offer says why, before a beginning that fits several of
      // those it offers.
      const std::string candidates = ccl_choice_candidates;
      if (const int refused = variable_type_refusal(typed, surface)) return refused;
      ccl_choice_candidates = candidates;
      if (const int ambiguous = ccl_ambiguous_choice(typed)) return ambiguous;
      return no_match;
    }
    const ccl_list_item& item = ccl_list[index];
    code = std::atoi(item.text ? item.text : chosen);
  }
  // Coded items carry the sub-index (an asphere coefficient's number, ...) below the type.
  type = code;
  sub_index = 0;
  if (code >= first_coded) {
    type = code / sub_index_base;
    sub_index = code % sub_index_base;
    if (variable_index_invalid(type, sub_index, surface)) return opt_bad_sub_index;
  }
  return 0;
}
