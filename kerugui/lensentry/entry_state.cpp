// LEN, NXT and END: typed lens entry, the current surface and the group entry that moving
// through the surfaces builds.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <strings.h>

#include "Platform/Application.h"

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_links.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/lens_sheet_events.h"
#include "lensentry/listing.h"
#include "lensentry/pickup_removal.h"
#include "lensentry/refused_rows.h"
#include "textout/textout.h"

namespace {

constexpr int form_listing = -1, form_new = 1;
constexpr int msg_new_lens = -496, msg_entry_reopened = -502, msg_surface_line = -525, msg_surface_prompt = -497;
constexpr int msg_group_member_line = -750, msg_group_member_prompt = -751;
constexpr int msg_next_group = -654;
constexpr int msg_block_skipped = -3951, msg_entry_replaced = -3981;
constexpr int lens_context = 'L';
constexpr int cmd_len = 360, cmd_end = 362;

bool member(int s) { return surface_at(s).group_kind != 0; }

bool starting_quietly = false;
bool typing_new_lens = false;
// The rows of a refused LEN NEW wait for their END: run on the lens kept they would change it.
// They are the calls at the refused command's own call depth in lines of its own reader,
// compiled as lens rows; a call nearer the top means the procedure or script that held them
// has ended without the END. A line of another reader (a menu item's, another program's)
// runs meanwhile as it would without them, and a new lens it refuses skips its own rows: one
// entry a refusal, the newest last.
struct refused_rows {
  int depth = 0;
  int reader = 0;
  bool context_pushed = false;
};
std::vector<refused_rows> refused;

void stop_skipping(std::vector<refused_rows>::iterator rows) {
  if (rows->context_pushed) ccl_pop_context();
  refused.erase(rows);
}

// The newest rows of a reader, or the end.
std::vector<refused_rows>::iterator readers_rows(int reader) {
  const auto newest =
      std::find_if(refused.rbegin(), refused.rend(), [reader](const refused_rows& r) { return r.reader == reader; });
  return newest == refused.rend() ? refused.end() : std::prev(newest.base());
}

std::vector<refused_rows>::iterator running_readers_rows() { return readers_rows(ccl_running_reader); }

// Where the open lens entry's rows come from: the call depth and reader of its LEN.
int entry_depth = 0;
int entry_reader = 0;

// A line a person typed on screen (a line by itself, at the top): they see what it did and
// type on.
bool typed_on_screen(int depth, int reader) { return !platform::is_headless() && depth <= 1 && reader <= 0; }

// Lines of the reader that follow unseen (headless input, another program's, a script, a
// procedure) are rows of a lens that is not being entered: they wait for their END. Rows
// already skipped at that depth hold these too (the first END ends them).
void skip_rows_to_end(int depth, int reader, int message) {
  if (typed_on_screen(depth, reader)) return;
  const auto rows = readers_rows(reader);
  if (rows != refused.end() && rows->depth == depth) return;
  // Another reader's rows take the lens context when its next line begins.
  refused.push_back({depth, reader, reader == ccl_running_reader && ccl_enter_context(lens_context)});
  sink::msg_box(message, {});
}

void prompt_at_current_surface() {
  if (flag(flag_lens_echo_off) || !flag(flag_lens_entry_open)) return;
  const surface_record& r = surface_at(current_surface);
  if (r.group_kind != 0) {
    std::string kind = group_kind_name(r.group_kind, 0);
    kind.erase(kind.find_last_not_of(' ') + 1);
    print_message_line(msg_group_member_line, {current_surface, kind.c_str()});
    show_entry_prompt(msg_group_member_prompt, {current_surface, kind.c_str()});
  } else {
    print_message_line(msg_surface_line, {current_surface});
    show_entry_prompt(msg_surface_prompt, {current_surface});
  }
}

void adopt_group_of(int n) {
  end_group_entry();
  group_entry_kind = surface_at(n).group_kind;
  if (group_entry_kind == 0) return;
  group_entry_start = group_start_surface(n);
  ccl_flag_set(flag_group_entry_open);
  if (group_entry_kind == 1 && surface_at(n).group_role == 2) ccl_flag_set(flag_inside_nonsequential_group);
}

void move_to(int n) {
  adopt_group_of(n);
  current_surface = n;
  prompt_at_current_surface();
}

void grow_to(int n) {
  image_surface = n;
  indices_changed = 1;
  update_item_dimensions();
}

// The image surface END n leaves: n itself at or beyond the old image surface, else the first
// surface from n on that belongs to no group (the old image surface when all do).
int image_surface_for(int n) {
  if (n >= image_surface) return n;
  for (int k = n; k <= image_surface; ++k) {
    if (!member(k)) return k;
  }
  return image_surface;
}

}  // namespace

int lens_command() {
  const int form = argument_int(0);
  if (form == form_listing) return list_whole_lens();
  if (form == form_new) {
    if (const int kept = confirm_new_lens()) {
      // The new lens's rows, and what comes after their END goes on.
      if (typed_on_screen(ccl_call_depth, ccl_running_reader)) return kept;
      skip_rows_to_end(ccl_call_depth, ccl_running_reader, msg_block_skipped);
      return 0;
    }
    ccl_flag_set(flag_new_lens);
    reset_lens();
    copy_field(lens_title, lens_title_capacity, text_of(builtin_argument(1)));
    copy_field(lens_title_copy, lens_title_capacity, lens_title);
    print_message_line(msg_new_lens, {});
  } else {
    print_message_line(msg_entry_reopened, {});
    current_surface = 0;
  }
  print_message_line(msg_surface_line, {current_surface});
  ccl_push_context(lens_context);
  ccl_flag_set(flag_lens_entry_open);
  typing_new_lens = form == form_new;
  entry_depth = ccl_call_depth;
  entry_reader = ccl_running_reader;
  if (!flag(flag_lens_echo_off)) show_entry_prompt(msg_surface_prompt, {current_surface});
  return 0;
}

int next_surface_command() {
  const int a = current_surface + 1;
  if (a > image_surface) {
    if (image_surface >= surface_limit()) return refuse(msg_surface_capacity, surface_limit());
    grow_to(a);
  }
  if (group_entry_kind == 0 || group_entry_pending == 0) {
    move_to(a);
    return 0;
  }
  if (surface_at(a).group_kind != 0 && surface_at(a).group_role == 1) {
    close_pending_member();
    move_to(a);
    return refuse(msg_next_group, a);
  }
  surface_record& r = surface_at(a);
  r.group_kind = static_cast<byte_t>(group_entry_kind);
  r.group_role = 2;
  if (group_entry_kind == 1) {
    ccl_flag_set(flag_inside_nonsequential_group);
    remove_curvature_solve(a);
    remove_thickness_solve(a);
    remove_thickness_pickup(a);
  }
  current_surface = a;
  prompt_at_current_surface();
  return 0;
}

int end_lens_command() {
  const int n = arg_present(0) ? argument_int(0) : image_surface;
  // An image surface the surface array cannot hold, or no surface after the object, is
  // refused before anything changes.
  if (const int refusal = refuse_outside(n, 1, surface_limit())) return refusal;
  int result = 0;
  if (group_entry_kind != 0 && group_entry_pending != 0) {
    if (current_surface == image_surface) {
      if (image_surface < surface_limit()) image_surface = current_surface + 1;
      else result = msg_special_data_no_memory;
    }
    close_pending_member();
  }
  if (pref_bool(pref_output_enabled)) image_surface = image_surface_for(n);
  // A lens file's END row names its image surface where the NXT rows stop short of the two
  // surfaces a new lens starts with (no surface between the object and the image). Anything
  // else the rows say stands, so that a row lost or added still shows against the count.
  else if (reading_lens_file && arg_present(0) && current_surface <= n && n < image_surface) image_surface = n;
  end_group_entry();
  update_item_dimensions();
  echo_entry_int("%s ", cmd_end, image_surface);
  // Numbers typed for surfaces still to come hold only for the surfaces that came. A lens put
  // back from its copy (a sheet's edits discarded) is the lens it was: its numbers wait for
  // the END of the entry it was in.
  if (!flag(flag_slot_restore)) settle_surface_references();
  ccl_flag_clear(flag_lens_entry_open);
  ccl_pop_context();
  show_entry_prompt(0);
  indices_changed = 1;
  if (result == 0) result = move_group_thickness_to_decenter();
  refit_gradient_media(flag(flag_setup_suspended));
  const int setup = run_setup();
  if (result == 0) result = setup;
  // An edit may leave an element drawing on a surface that is no element any more; a lens
  // file being read is pruned once its setup has run.
  if (!ccl_flag_test(flag_setup_suspended)) element_drawing_prune(0);
  tolerance_tables_stale = 1;
  return result;
}

void go_to_surface(int n) {
  if (n > surface_limit() || n < 0) return;
  if (n > image_surface) grow_to(n);
  close_pending_member();
  move_to(n);
}

int entered_surface_after_insertion(int entered, int first, int inserted) {
  return entered + (first <= entered ? inserted : 0);
}

namespace {
int kept_entered_surface = -1;
}

void keep_entered_surface() {
  if (kept_entered_surface < 0 && flag(flag_lens_entry_open) && !flag(flag_lens_echo_off))
    kept_entered_surface = current_surface;
}

int take_entered_surface(int otherwise) {
  return kept_entered_surface >= 0 ? std::exchange(kept_entered_surface, -1) : otherwise;
}

int start_lens_quietly() {
  const byte_t was_on = pref_bool(pref_output_enabled);
  set_pref_bool(pref_output_enabled, ccl_off);
  starting_quietly = true;
  int status = ccl_execute_string("len new \"\"", 0);
  starting_quietly = false;
  if (status == 0) status = close_open_lens_entry();
  set_pref_bool(pref_output_enabled, was_on);
  return status;
}

int confirm_new_lens() {
  if (reading_lens_file || flag(flag_slot_restore) || starting_quietly) return 0;
  return entry_links().confirm_lens_replaced ? entry_links().confirm_lens_replaced() : 0;
}

bool line_opens_lens_entry(const std::string& line) {
  const auto start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  const auto end = line.find_first_of(" \t,(;", start);
  const std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // Only a word the compiler reads as a name: the name lookup passes over bytes it does not
  // read, which would make a line of them LEN to it.
  const auto name_byte = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  };
  return std::all_of(word.begin(), word.end(), name_byte) &&
         ccl_find_command_in_context(word.c_str(), lens_context) == cmd_len;
}

bool sheets_closing_for_entry = false;

bool sheets_close_for(const std::string& line) {
  if (sheet_level == 0 || ccl_dialog_mode > 0 || !line_opens_lens_entry(line)) return false;
  // The cell of the lens sheet's last event, while it is the level on top: the one the line
  // is typed at.
  return !(lens_sheet_active && cell_event.field_code == lens_sheet_detail::field_title);
}

bool entering_new_lens() { return typing_new_lens && flag(flag_lens_entry_open); }

int close_open_lens_entry() {
  if (!flag(flag_lens_entry_open)) return 0;
  return ccl_execute_string("end", 0);
}

bool skips_refused_lens_call(int command) {
  auto rows = running_readers_rows();
  // Rows nearer the top than the call ended without their END with the procedure or script
  // that held them; rows of the same reader further out may hold this call.
  while (rows != refused.end() && ccl_call_depth < rows->depth) {
    stop_skipping(rows);
    rows = running_readers_rows();
  }
  if (rows == refused.end() || ccl_call_depth > rows->depth) return false;
  if (command == cmd_end) stop_skipping(rows);
  return true;
}

void end_refused_lens_rows() {
  while (!refused.empty()) stop_skipping(std::prev(refused.end()));
}

void refused_lens_line_ended() {
  // Only a reader's top-level rows go on in its next line: a script's or a procedure's
  // ended with the line that ran it, and a line by itself has no next line. Those that go
  // on leave the lens context to the lines of other readers in between.
  for (std::size_t k = refused.size(); k-- > 0;) {
    if (refused[k].depth > 1 || refused[k].reader <= 0) {
      stop_skipping(refused.begin() + std::ptrdiff_t(k));
    } else if (std::exchange(refused[k].context_pushed, false)) {
      ccl_pop_context();
    }
  }
}

void refused_lens_line_begins(int reader) {
  for (refused_rows& rows : refused) {
    if (rows.reader == reader && !rows.context_pushed) rows.context_pushed = ccl_enter_context(lens_context);
  }
}

bool lens_rows_wait_for_end(int reader) {
  return std::any_of(refused.begin(), refused.end(), [reader](const refused_rows& r) { return r.reader == reader; });
}

bool lens_line_skipped(const char* line) {
  // The line's calls would have run one deeper than the line itself, each skipped but an
  // END, which the line may hold (the word anywhere, quoted too): its failure is said then,
  // since the END it holds has not ended the skip.
  const auto rows = running_readers_rows();
  if (!line || rows == refused.end() || rows->depth != ccl_call_depth + 1) return false;
  const auto name_byte = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (const char* p = line; *p; ++p) {
    if ((p == line || !name_byte(p[-1])) && strncasecmp(p, "end", 3) == 0 && !name_byte(p[3])) return false;
  }
  return true;
}

void lens_line_not_compiled(const char* line) {
  // The line's calls would have run one deeper than the line itself.
  if (line && line_opens_lens_entry(line)) skip_rows_to_end(ccl_call_depth + 1, ccl_running_reader, msg_block_skipped);
}

int run_lens_replacing_command(int (*command)()) {
  const bool typed_entry = flag(flag_lens_entry_open) && !flag(flag_lens_echo_off);
  const int context_depth = ccl_context_depth;
  // The rows are the entry's, from where its LEN came, whatever runs the command (a menu
  // item); a lens file the command reads has a LEN of its own.
  const int rows_depth = entry_depth, rows_reader = entry_reader;
  const int resets = lens_resets;
  const int status = command();
  if (!typed_entry || status != 0 || lens_resets == resets) return status;
  // The entry's context (its LEN's) goes with it; a lens sheet the command opened holds no
  // entry of the lens replaced.
  end_group_entry();
  ccl_flag_clear(flag_lens_entry_open);
  typing_new_lens = false;
  ccl_context_depth = std::min(ccl_context_depth, std::max(context_depth - 1, 0));
  skip_rows_to_end(rows_depth, rows_reader, msg_entry_replaced);
  return status;
}

lens_entry_state current_entry_state() {
  return {flag(flag_lens_entry_open),
          flag(flag_group_entry_open),
          flag(flag_inside_nonsequential_group),
          typing_new_lens,
          current_surface,
          group_entry_kind,
          group_entry_start,
          group_entry_pending,
          ccl_context_stack,
          ccl_context_depth,
          entry_depth,
          entry_reader};
}

void restore_entry_state(const lens_entry_state& state) {
  const auto put = [](int n, bool on) { on ? ccl_flag_set(n) : ccl_flag_clear(n); };
  put(flag_lens_entry_open, state.entry_open);
  put(flag_group_entry_open, state.group_open);
  put(flag_inside_nonsequential_group, state.inside_nonsequential);
  typing_new_lens = state.typing_new;
  current_surface = state.surface;
  group_entry_kind = state.group_kind;
  group_entry_start = state.group_start;
  group_entry_pending = state.group_pending;
  ccl_context_stack = state.contexts;
  ccl_context_depth = state.context_depth;
  entry_depth = state.from_depth;
  entry_reader = state.from_reader;
}
