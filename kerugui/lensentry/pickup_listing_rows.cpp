// The pickup rows of the lens-data listings: simple pickups four to a line, pickups with an
// offset, a factor or a second source on lines of their own.

#include "lens/lens.h"
#include "base/base.h"
#include "lensentry/entry_support.h"
#include "lensentry/link_rows.h"
#include "lensentry/listing.h"

namespace {

constexpr int msg_pickups = -1608, msg_no_pickups = -1609;

// The pickup line of the surface being listed.
struct pickup_line {
  int entries = 0;  // entries on the open line; 0 when none is open
  bool started = false;

  void lead() {
    if (!started) {
      sink::print_formatted("%3d   ", listing_surface);
      started = true;
      listing_empty = 0;
    } else {
      sink::print_blanks(4);
    }
  }
  void end() {
    if (entries > 0) sink::print_newline();
    entries = 0;
  }
  void simple(const char* keyword, int source) {
    lead();
    sink::print_formatted("  %s %3d", keyword, source);
    if (++entries == 4) end();
  }
  void own_line(const char* keyword, int source) {
    end();
    sink::print_formatted("%3d   ", listing_surface);
    started = true;
    listing_empty = 0;
    sink::print_formatted("  %s %3d", keyword, source);
  }
};

}  // namespace

void pickup_rows() {
  if (listing_first_row) listing_heading(msg_pickups);
  const surface_record& r = *listing_record;
  pickup_line line;
  if (r.medium_kind == 5) line.simple("GLA ", r.glass_source);
  for (const link_row* row : {curvature_link_row(r), thickness_link_row(r)}) {
    if (!row || row->sources == 0) continue;
    const int source = link_source(*row, r, 0);
    const bool second = row->sources == 2 && link_source(*row, r, 1) != 0;
    if (!second && link_value(*row, r, 0) == 0 && link_value(*row, r, 1) == 1) {
      line.simple(row->keyword, source);
      continue;
    }
    line.own_line(row->keyword, source);
    if (second) sink::print_formatted(" %3d", link_source(*row, r, 1));
    else sink::print_blanks(4);
    print_listing_value(link_value(*row, r, 0));
    sink::print_blanks(1);
    print_listing_value(link_value(*row, r, 1));
    sink::print_newline();
  }
  if (r.aperture_kind == 2) line.simple("AP  ", r.aperture_source);
  if (r.coordinate_record && r.coordinate_record->pickup_kind != 0)
    line.simple(r.coordinate_record->pickup_kind > 0 ? "TD  " : "TDM ", r.coordinate_record->ref_surface);
  if (r.diffractive_record && r.diffractive_record->doe_pickup_source != 0)
    line.simple("DFC ", r.diffractive_record->doe_pickup_source);
  for (int k = 0; k < r.special_aperture_count; ++k) {
    const special_aperture& a = r.special_apertures[k];
    if (a.sa_source == 0) continue;
    line.end();
    sink::print_formatted("%3d   ", listing_surface);
    listing_empty = 0;
    sink::print_formatted("  %s", "SAP ");
    sink::print_formatted(" %d ", k + 1);
    sink::print_formatted("%3d", a.sa_source);
    sink::print_formatted(" %d", a.sa_source_index + 1);
    sink::print_newline();
  }
  line.end();
  none_at_end(msg_no_pickups);
}
