// The at-surface forms of the surface-data commands (RD 3 50 outside LEN ... END): the
// command runs at the named surface inside a lens entry opened for its duration only.

#include <string>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/media.h"
#include "lensentry/surface_commands.h"
#include "textout/textout.h"

namespace {

constexpr int lens_context = 'L';
constexpr int long_text_limit = 255, short_text_limit = 87;

// An integer of a choice argument as the item a user would type: its name, or nothing for an
// item the argument takes by default (a name in braces).
std::string choice_text(int descriptor, int value) {
  ccl_load_argument_list(descriptor);
  const std::string wanted = std::to_string(value);
  for (int k = 0; k < ccl_list_count; ++k) {
    const char* text = ccl_list[k].text ? ccl_list[k].text : ccl_list[k].name;
    if (!text || wanted != text) continue;
    const char* name = ccl_list[k].name;
    return name && name[0] == '{' ? std::string() : std::string(name ? name : "");
  }
  return wanted;
}

// Argument i in the form the command line reads back; descriptor is the argument's own. A
// real keeps every digit: the inner command must store the value typed, bit for bit.
std::string argument_text(int i, int descriptor) {
  if (arg_is_real(i)) return round_trip_number(argument_double(i));
  if (arg_is_int(i)) {
    return ccl_argument_list_kind(descriptor) != 0 ? choice_text(descriptor, argument_int(i))
                                                   : std::to_string(argument_int(i));
  }
  if (arg_is_text(i)) return ccl_quoted_text(text_of(builtin_argument(i)));
  return {};
}

// The inner command: the command's name without its "_x", then the supplied arguments from
// index 1 on; the argument at index 1 is described by descriptor lead (the surface's place
// holds the leading value of the aperture forms).
std::string composed_text(int lead) {
  std::string text = command_name_short(ccl_command);
  for (int i = 1; i < ccl_nargs; ++i) {
    if (!arg_supplied(i)) break;
    const std::string item = argument_text(i, i == 1 ? lead : ccl_command_arg_descriptor(ccl_command, i));
    if (!item.empty()) text += ' ' + item;
  }
  return text;
}

std::string value_line_text() {
  std::string text = command_name_short(ccl_command);
  text +=
      ' ' + argument_text(1, 0) + ' ' + argument_text(2, 0) + "   " + argument_text(3, 0) + "   " + argument_text(4, 0);
  return text;
}

// A refused row beyond the image surface leaves the lens at its old length: the surfaces
// added for it carry nothing and the old image surface must stay the image.
void shrink_back(int image_before, int current_before) {
  image_surface = image_before;
  current_surface = current_before;
  indices_changed = 1;
  update_item_dimensions();
}

// Runs the inner command at the surface with entry opened around it; the set-up follows a
// successful inner command. A surface the lens cannot hold is refused: the command must not
// land on whatever surface happens to be current. A surface beyond the image surface grows
// the lens to it, which is said.
template <typename Inner>
int at_surface(int surface, bool composed, Inner inner) {
  if (const int refused = refuse_outside(surface, 0, surface_limit())) return refused;
  const int image_before = image_surface, current_before = current_surface;
  const bool entry_was_open = flag(flag_lens_entry_open);
  const bool at_was_set = flag(flag_at_surface_running);
  ccl_flag_set(flag_lens_entry_open);
  if (composed) ccl_flag_set(flag_at_surface_running);
  const int depth = ccl_context_depth;
  ccl_push_context(lens_context);
  if (!flag(flag_lens_echo_off)) sink::print_newline();
  go_to_surface(surface);
  const int status = inner();
  end_group_entry();
  if (ccl_context_depth > depth) ccl_pop_context();
  if (!entry_was_open) ccl_flag_clear(flag_lens_entry_open);
  if (composed && !at_was_set) ccl_flag_clear(flag_at_surface_running);
  if (status != 0 && image_surface > image_before) shrink_back(image_before, current_before);
  // Only the row's own surface is said: a row that moves on (the one-line surface) grows the
  // lens as NXT does.
  if (status == 0 && surface > image_before) say_lens_grown(image_before);
  show_entry_prompt(0);
  int result = status;
  if (status == 0) result = run_setup();
  tolerance_tables_stale = 1;
  return result;
}

int run_text(const std::string& text, int limit) {
  if (static_cast<int>(text.size()) > limit) return ccl_refuse_with_limit(status_text_too_long, limit);
  return ccl_execute_string(text.c_str(), 0);
}

std::vector<ccl_value*> arguments_without(int index) {
  std::vector<ccl_value*> args;
  for (int i = 0; i < ccl_nargs; ++i) {
    if (i != index) args.push_back(ccl_args[i]);
  }
  return args;
}

}  // namespace

// Slot 134: surface, then the inner command's arguments.
int surface_command_at() {
  const std::string text = composed_text(ccl_command_arg_descriptor(ccl_command, 1));
  if (static_cast<int>(text.size()) > long_text_limit)
    return ccl_refuse_with_limit(status_text_too_long, long_text_limit);
  return at_surface(argument_int(0), true, [&] { return run_text(text, long_text_limit); });
}

// Slot 135: a leading value, the surface, then further arguments; the value leads the inner command.
int surface_command_at2() {
  const int surface = argument_int(1);
  ccl_value lead{};
  lead.type = ccl_type_int;
  lead.value.i = argument_int(0);
  std::vector<ccl_value*> args(ccl_args, ccl_args + ccl_nargs);
  args[1] = &lead;
  std::string text;
  ccl_call_builtin(ccl_command, args, [&] {
    text = composed_text(ccl_command_arg_descriptor(ccl_command, 0));
    return 0;
  });
  if (static_cast<int>(text.size()) > short_text_limit)
    return ccl_refuse_with_limit(status_text_too_long, short_text_limit);
  return at_surface(surface, true, [&] { return run_text(text, short_text_limit); });
}

// Slot 136: the glass command run directly at the surface.
int surface_glass_at() {
  const int surface = argument_int(1);
  return at_surface(surface, false, [] {
    std::vector<ccl_value*> args = arguments_without(1);
    const int status = ccl_call_builtin(cmd_gla, args, glass_command);
    indices_changed = 1;
    return status;
  });
}

// Slot 137: the one-line surface (radius, thickness, glass, aperture) at the surface.
int surface_value_command_at() {
  indices_changed = 1;
  const std::string text = value_line_text();
  if (static_cast<int>(text.size()) > short_text_limit)
    return ccl_refuse_with_limit(status_text_too_long, short_text_limit);
  return at_surface(argument_int(0), true, [&] { return run_text(text, short_text_limit); });
}

// Slot 138: the pickup command at the surface, under this command's number.
int surface_pickup_at() {
  return at_surface(argument_int(0), false, [] {
    std::vector<ccl_value*> args = arguments_without(0);
    return ccl_call_builtin(ccl_command, args, pickup_command);
  });
}
