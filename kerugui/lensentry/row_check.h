// What a lens file may run: its rows are data written as commands. What a row does is what
// the command-line compiler makes of it, read from the code before any of it runs: calls of
// lens-row commands whose arguments are written out, one after another (joined by ';'), or
// nothing (a comment, a blank). The file reader, file insertion, the lens sheet's paste and
// the stock-lens records all read a row here, so that one row gets one verdict.
#pragma once

#include <string>
#include <vector>

#include "ccl/ccl.h"

// Messages of a refused lens file, with its name and the line.
constexpr int msg_lens_line_too_long = -3761;
constexpr int msg_lens_row_not_allowed = -3762;

// Whether a command of the definitions is one a lens file may hold.
bool lens_row_command(int id);
// A lens-row call whose arguments its row in a lens file could not give back (a number that
// is not finite, the least int, a text holding a line break or DEL, made at run time) is refused before it
// runs: status_prepared with the reason, else 0. Whatever a lens takes its file reads again.
int refuse_unkept_row_arguments(int id);

// What a row compiles to, compiled where a nested line would be and not run.
struct lens_row_reading {
  int status = 0;                        // 0, ccl_status_refused, or the compiler's error (the row is no row)
  std::string reason;                    // the compiler's error as its report would say it
  std::vector<ccl_constant_call> calls;  // the lens-row calls, in order; none for a comment
  // A call leaves out a value the command would ask for (a bare TH): run, it would stop for
  // the value; every reader refuses the row before any of it runs.
  bool lacks_value = false;
  ccl_compiled_text code;  // the row's code, from which the calls were read
  bool refused() const;
};
// A row holding a NUL is refused, saying so: the compiler would read it only up to there.
lens_row_reading read_lens_row(const std::string& row);
// The same into a reading that a reader keeps from row to row (its storage is reused).
void read_lens_row(const std::string& row, lens_row_reading& reading);
// The rows of a text that holds them one a line, as a file does (a paste, a stock record):
// each line read by read_lens_row, its calls in order. The first row that is no row, that
// lacks a value or that holds a call the reader takes no part of (refused) ends the reading
// with no calls; that row is named in row. A byte-order mark that an editor put before the
// text is no part of its first row, nor is a carriage return that ends a line.
struct lens_rows_reading {
  lens_row_reading reading;
  std::string row;
  bool refused_call = false;
  std::vector<std::string> call_rows;  // the row of each call
  bool failed() const { return reading.status != 0 || reading.lacks_value || refused_call; }
};
lens_rows_reading read_lens_rows(const std::string& text, bool (*refused)(const ccl_constant_call& call));

// The call moves on to the next surface (NXT, in any letter case), making it when needed.
bool next_surface_row(const ccl_constant_call& call);
// The call starts a lens (LEN), ends it (the lens's END) or starts or ends a VAR or OPE block.
bool lens_start_row(const ccl_constant_call& call);
bool lens_end_row(const ccl_constant_call& call);
bool block_start_row(const ccl_constant_call& call);
bool block_end_row(const ccl_constant_call& call);
// Any of those: a row that starts, ends or replaces the lens or its blocks, which rows of
// surfaces (pasted, or a stock lens's) never hold.
bool lens_frame_row(const ccl_constant_call& call);
// The call holds data of the whole lens, not of a surface: system data (beam, field, units,
// stop), wavelengths, operating conditions, the lens-drawing, optimization and spot-diagram
// conditions and the element-drawing defaults.
bool lens_wide_row(const ccl_constant_call& call);
// An AST row of a surface: it puts the lens's stop on the current surface.
bool stop_row(const ccl_constant_call& call);
// What becomes of a row of surfaces brought into the user's lens from another lens (a lens
// file inserted, surfaces pasted, a stock lens's record): every path asks here.
enum class brought_row {
  surface,     // data of the surface being brought in: it runs on that surface
  other_lens,  // the other lens's own whole-lens data (system data, conditions, wavelengths,
               // the tolerance wavelength, its stop and reference surface, its operands and
               // variables): the user's lens keeps its own
  outside,     // it moves, inserts, deletes, groups, reverses or flips surfaces by number, or
               // sets a surface named by its number: it would reach the user's surfaces
};
// Derived from the built-in that serves the row's command. A surface row that names another
// surface by its number (a pickup's source, a skip, a special aperture's pickup, a return or
// global reference) counts it in the lens brought in (brought_rows.h).
brought_row brought_row_kind(const ccl_constant_call& call);

// Runs a call of a lens_row_reading as it was read (compiled and checked once: what was
// checked is what runs): the call's status.
int run_lens_call(const ccl_constant_call& call);
