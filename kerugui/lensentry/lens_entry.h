// Lens entry: the commands through which a lens is typed (LEN ... NXT ... END), aimed at any
// surface (the at-surface forms) and changed afterwards, and the entry state they share.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lens/lens.h"

// Installs the lens-entry built-ins into their slots of the built-in table and points the
// lens database's run-time services (program-state flags, command names) at the run time.
void register_lensentry_builtins();

// Entry state. The current surface itself is the lens database's current_surface.
extern std::int32_t group_entry_kind;     // 0 none, 1 non-sequential, 2 element, 3 element group
extern std::int32_t group_entry_start;    // first surface of the group being entered
extern std::int32_t group_entry_pending;  // the current surface still has to be closed as a member
extern std::int32_t insertion_base_surface;
// The surface a lens entry goes on at once the lens spreadsheet opened during it closes; it
// moves with the surfaces inserted and deleted meanwhile. -1 when no entry waits.
extern std::int32_t held_entry_surface;

// The built-ins, callable directly (they read ccl_command, ccl_args and ccl_nargs).
int lens_command();
int next_surface_command();
int end_lens_command();
int new_lens_command();

// Start-up and exit of the program: a quiet LEN NEW / END that leaves the default lens (the
// caller takes its sums afterwards), and the end of a lens entry left open (nothing when none).
int start_lens_quietly();
int close_open_lens_entry();
// The save question before a new lens takes the place of a changed one: 0 to go on, else the
// status that keeps the lens. Never asked while a file or an undo copy is read into the lens
// (the command that reads it asked) nor for the lens the program starts with.
int confirm_new_lens();
// The line's command is LEN, which opens typed lens entry (in any of its forms).
bool line_opens_lens_entry(const std::string& line);
// Typed lens entry is no edit of a cell: a LEN line typed while sheets are open closes them
// first, their edits kept, so that its rows go to the surfaces it enters, echoed, in lens
// entry's words, whatever sheet (an editor of one surface, the operands) stood over it. On
// the lens sheet's title, what is typed is the title; a command's dialog form takes it as
// the command's arguments.
bool sheets_close_for(const std::string& line);
// True while a LEN line closes the sheets: a choice list (the catalog glasses, the stock
// lenses) closed then chooses nothing, as the line chose nothing in it.
extern bool sheets_closing_for_entry;
// True from LEN NEW to its END: the lens being typed is written as a file would give it.
bool entering_new_lens();
// Lens entry as it stands: what a refused read puts back, so that the user's entry goes on
// where it was (its state, the command context and the current surface).
struct lens_entry_state {
  bool entry_open, group_open, inside_nonsequential, typing_new;
  std::int32_t surface, group_kind, group_start, group_pending;
  std::array<std::array<char, 3>, 6> contexts;
  int context_depth;
  // Where the entry's LEN came from (call depth, reader): where its rows come from.
  int from_depth, from_reader;
};
lens_entry_state current_entry_state();
void restore_entry_state(const lens_entry_state& state);
// A LEN NEW that kept the old lens in lines nobody types as they run (headless input, a
// script, a procedure) leaves its rows to be skipped up to its END. True for a command call
// that is one of them (its END included), which is then not run; a call in a line of another
// reader (ccl_running_reader) never is.
bool skips_refused_lens_call(int command);
// The lines those rows came from have ended without its END (headless input at its end):
// nothing more is skipped, so that the program's own exit, its save question among it, runs.
void end_refused_lens_rows();
// A top-level line has run: rows whose lines have all run (a script's, a procedure's, a
// line's that came by itself) are skipped no more.
void refused_lens_line_ended();
// Rows of the reader's lines wait for their END: its next line is one of them, whatever a
// sheet open meanwhile (a template's) would make of it.
bool lens_rows_wait_for_end(int reader);
// A line that did not compile: when it was a LEN line, the rows after it are skipped as a
// refused new lens's are (they belong to no entry).
void lens_line_not_compiled(const char* line);
// A line that did not compile among rows skipped up to their END: true when none of its calls
// would have run, and its failure goes unsaid.
bool lens_line_skipped(const char* line);
// Runs a built-in that may put another lens in the place of the current one (open, revert,
// a template, a new lens). A lens entry typed before it belonged to the lens replaced: it
// ends with it, and its rows that follow unseen are skipped up to their END as a refused new
// lens's are. A cancelled or failed command leaves the entry going.
int run_lens_replacing_command(int (*command)());
template <int (*command)()>
int lens_replacing_command() {
  return run_lens_replacing_command(command);
}

// Keeps a copy of the wavelengths and weights (restore 0; 0, or -10 when it cannot be
// made) or puts the kept copy back and drops it (restore non-zero).
int save_restore_wavelengths(int restore);

// Before a temperature change: 1 to go on; 0 when the user keeps the solves (curvature,
// thickness and aperture) that the thermal expansion would spoil, else they become fixed.
int confirm_temperature_change();

// The real values of the typed system-data commands (UNI, OBH, ANG, GIH, TEM, PRE, EBR, NAO,
// PUK, NAP, FNO by their numbers 474-484), for the sheets' cells, which take what the
// commands take: a value the command refuses is shown in its box (true; 1 from the setter)
// and nothing changes; otherwise the setter sets it as the command does (0; not for TEM,
// whose cell asks about the solves itself).
bool system_value_refused(int command, double v);
int set_system_value(int command, double v);

// Makes surface n current as the at-surface commands do (nothing beyond the capacity).
void go_to_surface(int n);
// Where a typed lens entry goes on after surfaces were inserted into its lens from surface
// first on: at the surface it was entering, moved on by the surfaces inserted at or before it.
int entered_surface_after_insertion(int entered, int first, int inserted);
// A command that moves the current surface to where it will insert (stock_lens_at n) first
// keeps the surface a typed entry is entering; the insertion takes it back (the surface
// given when none is kept), and so does the end of one that inserts nothing.
void keep_entered_surface();
int take_entered_surface(int otherwise);
// Every default of a new lens, then the site's "opc_init" procedure when one is defined.
void reset_lens();
// How many times reset_lens has run: a command that raised it put another lens in place.
extern int lens_resets;
// The drawing conditions of a new lens, the record made on first use; 0 or -10.
int reset_drawing_conditions();
// The most ray sets a lens drawing has (the listing numbers them in three digits): a count
// from a damaged or hostile file must not claim gigabytes for them.
constexpr int most_ray_sets = 999;
// The drawing's ray-set array holds at least n entries; entries from the number in use up
// to n - 1 are blank (DLWN 1, DLYF on, all else 0) when it had to grow. False when it
// cannot grow (the old array stays).
bool grow_ray_sets(int n);
// A ray set with the values of an unused one.
drawing_ray_set blank_ray_set();

// The only operations that move surfaces: every stored surface number follows. The caller
// checks the capacity (insertion) and that 1 <= n < image surface (deletion).
void insert_surface(int n);
void delete_surface(int n);
// Surfaces first..last deleted as the user asks for it: outside lens entry, a surface the whole
// lens names that the shortened lens has left at or beyond its image surface goes back at once,
// with its word, as it would at the END of an entry.
void delete_surfaces(int first, int last);

// The checks of a reversal (1 allowed; else 0 with the message and the surface concerned, -1
// for none) and the reversal itself, which leaves the set-up to its caller.
int check_reverse_range(int first, int last, int& message, int& surface);
void reverse_surface_range(int first, int last);
// The signs of the surfaces' shapes and thicknesses flipped, their pickups dropped.
void flip_surface_range(int first, int last);

// The one routine that assigns a medium; 0, -508 or status_prepared (text prepared).
int set_surface_medium(int surface, int kind, const char* name, int source);

// Groups.
const char* group_kind_name(int kind, int upper);
void end_group_entry();
void close_pending_member();
void dissolve_group(int surface);
int make_element_group(int first, int last);
// Each non-sequential group's leading thickness becomes the axial decentre of its last
// member, so its members sit at the group's entrance; 0 or -508.
int move_group_thickness_to_decenter();

// Surface setters shared with the spreadsheet and editors.
void set_curvature_data(int surface, int kind, int source, double value, double factor, double curvature);
// A pickup's or solve's thickness values go through the pickup and solve commands.
void set_thickness_data(int surface, int kind, int source1, int source2, double value, double factor, double thickness);
void set_conic(int surface, double conic);
void set_aperture_data(int surface, int kind, int source, double radius);
// 0, or -1 when the order lies outside the surface's record.
int set_asphere_coefficient(int surface, int order, double value);
// 0, -10, or status_prepared (text prepared).
int alloc_surface_asphere(int surface, int kind, int order);

// Gradient medium and special apertures, shared with the sheet and the special-data menu.
// A new gradient record of the kind (0 means 2; count only for the user profile, kind 12):
// 0, or -508 with no record left behind.
int create_gradient_record(int surface, int kind, int count);
// Brings the surface's per-wavelength gradient coefficients to the lens's wavelengths: a
// wavelength kept keeps its coefficients, one dropped moves behind those in use, a new one
// gets zeros (reported).
void sync_gradient_wavelengths(int surface);
// The same for every surface with a gradient medium; overwrite_slots first takes the slots as
// the lens's wavelengths position by position (coefficients just read from a lens file).
void refit_gradient_media(bool overwrite_slots);
// The defaults of a new special-aperture entry.
void init_special_aperture(int surface, int entry);
