// A lens file inserted into the lens behind a surface: its surfaces become new surfaces
// of the lens, its system data, conditions and wavelengths are left out.
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "lensfiles/file_commands.h"
#include "lensfiles/file_dialogs.h"
#include "lensfiles/file_paths.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_insertion.h"
#include "lensfiles/lens_snapshot.h"
#include "textout/textout.h"

namespace {

constexpr int msg_inserted = -1491;
constexpr int msg_title_insert = -1547;

bool inserting_surfaces = false;
// Contexts taken for the operand and variable blocks after the lens, which insertion leaves
// out: their rows are read in the context the block would have set.
int block_contexts = 0;

constexpr int msg_no_insertion_surface = -3785;

// One call of a row of the inserted file, read by the reader before: 0; status_prepared with
// why set (the lens full, no memory); or the call's status. first_surface
// is the number the first inserted surface gets. Everything before the first NXT (system
// data, wavelengths, the object surface) is left out, and so is every row of the whole
// lens (system data, conditions, wavelengths, the stop and the reference surface stay those
// of the lens inserted into); a row that reaches surfaces by their numbers refuses the file.
int filter_inserted_call(const ccl_constant_call& call, int first_surface, lens_refusal& why) {
  if (lens_start_row(call)) {
    inserting_surfaces = false;
    // A row written by hand may leave the count out: each NXT then checks the room. A count
    // that differs from the file's surfaces refuses the file at its end, as opening does.
    const bool counted = call.arguments.size() > 3 && call.arguments[3].kind == ccl_constant_argument::number;
    if (counted && image_surface + call.arguments[3].value > pref_int(pref_max_surfaces))
      return refuse_surface_capacity(why);
    if (save_restore_wavelengths(0) != 0) {
      why = [] { sink::msg_format(status_no_room, {}); };
      return status_prepared;
    }
    return 0;
  }
  if (block_start_row(call) && ccl_push_context(ccl_command_rows[std::size_t(call.command)].context) == 0) {
    ++block_contexts;
    return 0;
  }
  if (block_end_row(call) && block_contexts > 0) {
    ccl_pop_context();
    --block_contexts;
    return 0;
  }
  if (!inserting_surfaces) {
    if (!next_surface_row(call)) return 0;
    current_surface = first_surface - 1;
    inserting_surfaces = true;
  }
  if (next_surface_row(call)) {
    if (image_surface >= pref_int(pref_max_surfaces)) return refuse_surface_capacity(why);
    insert_surface(++current_surface);
    if (group_entry_kind != 0 && group_entry_pending) {
      surface_at(current_surface).group_kind = static_cast<byte_t>(group_entry_kind);
      surface_at(current_surface).group_role = 2;
      if (group_entry_kind == 1) ccl_flag_set(flag_inside_nonsequential_group);
    }
    indices_changed = 1;
    return 0;
  }
  if (lens_end_row(call)) {
    // A group the inserted rows began ends with them, as their lens's END would end it: the
    // surfaces after them are the user's.
    if (group_entry_kind != 0 && group_entry_start >= first_surface) {
      close_pending_member();
      end_group_entry();
    }
    delete_surface(current_surface);
    inserting_surfaces = false;
    save_restore_wavelengths(1);
    return 0;
  }
  switch (brought_row_kind(call)) {
    case brought_row::other_lens: return 0;
    case brought_row::outside: refuse_outside_brought_surfaces(); return ccl_status_refused;
    case brought_row::surface: break;
  }
  return run_lens_call(call);
}

// The lens file on the lens input inserted with its first surface numbered first, through
// the checks of the reader: a file the reader refuses, or a row that fails, inserts nothing
// (the lens is put back as it was) and says why with the file and the line. A file whose
// lens has no surface but its image inserts nothing either. The file command closes the
// lens entry it opened with END. 0, or status_prepared.
int insert_open_lens(int first, bool end_entry) {
  if (first < 1 || first > image_surface) {
    close_lens_input();
    sink::msg_format(msg_no_insertion_surface, first, image_surface);
    return status_prepared;
  }
  lens_snapshot before;
  if (!before.taken()) {
    close_lens_input();
    return status_no_room;
  }
  const int surfaces_before = image_surface;
  const int entered_surface = current_surface;
  const byte_t echo = pref_bool(pref_output_enabled);
  set_pref_bool(pref_output_enabled, ccl_off);
  // Inside the user's own lens entry the inserted surfaces join the lens being entered, and
  // the entry goes on after them: its END is the user's.
  const bool in_entry = ccl_flag_test(flag_lens_entry_open);
  ccl_flag_set(flag_lens_entry_open);
  ccl_flag_set(flag_setup_suspended);
  insertion_base_surface = first - 1;
  // The rows are lens rows (GLA N-BK7 is a glass, not an expression) whatever was typed last.
  const bool pushed = ccl_enter_context('L');
  inserting_surfaces = false;
  const lens_row_target insertion{
      .run = [first](const ccl_constant_call& call,
                     lens_refusal& why) { return filter_inserted_call(call, first, why); },
      // The file's image surface is gone at its END row: every other surface is in the lens.
      .surfaces = [surfaces_before] { return image_surface - surfaces_before + 1; }};
  double announced_efl = 0;
  lens_refusal why;
  int status = [&] {
    brought_rows_scope brought(first - 1);
    const int read = read_lens_lines(insertion, nullptr, announced_efl, why);
    if (read != 0) return read;
    const brought_name_past past = brought.settle(image_surface - surfaces_before);
    if (!past) return 0;
    why = [past] { refuse_named_past(past); };
    return status_prepared;
  }();
  close_lens_input();
  for (; block_contexts > 0; --block_contexts) ccl_pop_context();
  if (status == 0 && image_surface == surfaces_before) {
    why = [] { sink::msg_format(msg_no_catalog_lens, {}); };
    status = status_prepared;
  }
  if (inserting_surfaces) {
    inserting_surfaces = false;
    save_restore_wavelengths(1);
  }
  insertion_base_surface = 0;
  ccl_flag_clear(flag_setup_suspended);
  if (status == 0 && end_entry && !in_entry) status = ccl_execute_string("END", 0);
  if (!in_entry) ccl_flag_clear(flag_lens_entry_open);
  if (pushed) ccl_pop_context();
  if (status != 0) put_lens_back(before);
  if (in_entry)
    current_surface =
        entered_surface_after_insertion(entered_surface, first, status == 0 ? image_surface - surfaces_before : 0);
  set_pref_bool(pref_output_enabled, echo);
  if (why) why();
  return status;
}

}  // namespace

int insert_file_command() {
  const classified_file file =
      classify_file(argument_int(0), argument_int(1), text_of(builtin_argument(2)), text_of(builtin_argument(3)));
  if (const int status = open_lens_input(file.path)) return status;
  if (file.kind != kind_lens) {
    output_to_editor(1);
    std::string line;
    bool too_long = false;
    while (read_lens_line(line, too_long)) print_text_line(line.c_str());
    close_lens_input();
    return refresh_output_window() == 0 ? 0 : -62;
  }
  const int status = insert_open_lens(argument_int(4), true);
  if (status == 0) sink::msg_box(msg_inserted, file.path.c_str());
  return status;
}

int insert_lens_file() {
  std::string path;
  if (const int status = choose_lens_file(file_dialog_open, msg_title_insert, path)) return file_command_status(status);
  if (const int status = open_lens_input(path)) return status;
  int status = insert_open_lens(current_surface, false);
  if (status == 0) status = move_group_thickness_to_decenter();
  if (status == 0) status = run_setup();
  if (status == 0) sink::msg_box(msg_inserted, path.c_str());
  return status;
}
