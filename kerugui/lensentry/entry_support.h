// What every lens-entry built-in shares: reading its arguments, the program-state flags of
// lens entry, silencing output around generated commands and the set-up after a change.
#pragma once

#include <string>

#include "ccl/ccl.h"

#include "base/base.h"
#include "lens/lens.h"

// Arguments of the running built-in (0-based). Supplied means given by the caller, not
// filled from a default.
bool arg_present(int i);
bool arg_supplied(int i);
bool arg_is_real(int i);
bool arg_is_int(int i);
bool arg_is_text(int i);

bool flag(int n);
// Typed LEN ... END entry is open: the set-up waits for END.
bool typed_entry_open();
// Rows run as a lens's stored data: a lens file read or inserted, surfaces pasted. Each row
// sets its value as it stands, as the file reader takes it: no coupled tolerance is set with
// it and no thickness is reworked to keep the surfaces after it in place.
bool rows_read_as_data();
// The largest image surface the surface array holds.
int surface_limit();
surface_record& surface_at(int s);
// Refuses a stop surface the lens does not have: below 0, or at or beyond the image surface
// (while the lens is being entered, beyond it: the next NXT moves it on). 0 when it has it.
int refuse_stop_surface(int n);
// Puts the stop on surface n (the reference surface goes with it when it was the stop).
void place_stop(int n);

// The surfaces the whole lens names (stop, reference, global frame, drawn range) that a lens
// entered, or cut short, has left at or beyond its image surface, where its rows read back
// would not put them: each goes back to where a new lens has it, with a word that names it.
void settle_surface_references();
// After a lens file is read: says what the read dropped when the lens read stands, and
// forgets it when the file was refused.
void end_of_read_surface_references(bool read_stands);
// The first (0) or last (1) surface drawn when the image surface is not beyond it: it is
// made 0, the lens's end, and its number returned; otherwise 0 and nothing changes.
int drawn_surface_past_image(int which);
// The highest first or last surface drawn the user may give, the typed row and the conditions
// sheet alike (0 is the lens's end): outside lens entry the last surface before the image;
// inside it one still to come, which the entry's END settles.
int drawn_surface_highest();
// The drawn range's first or last surface as the typed row and the conditions sheet's cell
// take it: 0 (the image surface itself becomes 0, the lens's end), or status_prepared with the
// refusal in words naming the setting when the lens has no such surface.
int refuse_drawn_surface(bool first, int& v);
// Profile points as the typed row and the sheet's cell take them: fewer than 2 become 2.
int drawn_profile_points(int v);
// A drawing colour's red, green or blue share as the typed row and the sheet's cell take it:
// below 0 becomes 0, above 255 becomes 255.
byte_t drawn_colour(int v);
// The first and last surface drawn follow a surface inserted (step 1) or deleted (step -1)
// at n, as the stop does; 0, the lens's end, stays.
void move_drawn_surfaces(int n, int step);

// Switches printed output off for the command while the command was generated (flag 31),
// and back on when it ends.
class quiet_when_generated {
 public:
  quiet_when_generated();
  ~quiet_when_generated();
  quiet_when_generated(const quiet_when_generated&) = delete;
  quiet_when_generated& operator=(const quiet_when_generated&) = delete;

 private:
  bool switched_;
};

// Shows message n as the prompt (0: the plain prompt). The prompt shares the message buffer
// with prepared error texts, and a refusal prepared just before must keep its text.
void show_entry_prompt(int message, message_args args = {});
// Prints message n as a line of its own.
void print_message_line(int message, message_args args = {});
// Says that a move beyond the image surface grew the lens, so that a surface number typed
// wrong does not add surfaces without a word.
void say_lens_grown(int image_before);
// Formats message n with the surface and returns status_prepared.
int refuse(int message, int surface);
// Runs the set-up; a failure is formatted with the set-up surface (status_prepared).
int run_setup();
// The set-up, or with wait the set-up left to a later command (owed until then: a writer
// of the lens brings it up to date first).
int setup_or_wait(bool wait);
// The set-up unless typed entry is open (then END does it).
int setup_unless_typed();
// The set-up of a command that the lens sheet runs at once and that, typed, leaves it to a
// later command.
int setup_unless_command_typed();

// Copies a text into a field of the given size (terminator included), cut to fit: a UTF-8
// character that would be cut in two is left out whole.
void copy_field(char* field, int size, const std::string& text);
// Upper-cased, blank-padded glass name of 10 characters.
std::string glass_field(const std::string& name);
