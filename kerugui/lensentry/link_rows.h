// The rows that tie a curvature or a thickness to something else: a pickup of an earlier
// surface or a paraxial solve. Each kind's values stand in one order, the order in which its
// entry command takes them (ET: the edge thickness, then the height it holds at); the lens
// file and the surface clipboard, the pickup and solve listings and the lens sheet's offered
// cell text all write them in that order, so that every row reads back as the lens it came from.
#pragma once

#include <string>

#include "lens/lens.h"

struct link_row {
  bool thickness;       // a thickness row, else a curvature row
  int kind;             // the curvature or thickness kind it stands for
  const char* keyword;  // as lens files and listings write it, blank-padded to four
  int sources;          // pickup sources before the values; 0 for a solve
  int values;           // reals after them
  double surface_record::*value[2];
};

// The row that the surface's curvature or thickness kind stands for; null for a plain, frozen
// or unknown kind.
const link_row* curvature_link_row(const surface_record& r);
const link_row* thickness_link_row(const surface_record& r);
const link_row* link_row_of(bool thickness, int kind);

// The row's value i of the surface.
inline double link_value(const link_row& row, const surface_record& r, int i) { return r.*row.value[i]; }
// The row's pickup source i (absolute; a second source of 0 is none).
inline int link_source(const link_row& row, const surface_record& r, int i) {
  return !row.thickness ? r.curvature_source : i == 0 ? r.thickness_source : r.thickness_source2;
}
// Stores the row's values, given in the row's order, into the surface.
void store_link_values(const link_row& row, surface_record& r, const double* values);
// The keyword without its padding; in lower case as the sheet offers it.
std::string link_keyword(const link_row& row);
std::string link_keyword_lower(const link_row& row);
