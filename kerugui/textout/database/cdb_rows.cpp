// Row operations of the database sheet's cell events: insert, delete, cut, copy, paste,
// reverse, and moving a selection out of or into the shown rows.

#include <algorithm>

#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/database/cdb_table.h"

namespace {

// Rows as they were copied; emptied whenever the columns change, since a paste copies by
// column position.
std::vector<cdb_row> clip_rows;

bool full(const cdb_table& t) { return t.row_count() >= cdb_max_rows; }

void insert_at(cdb_table& t, int p, cdb_row row) {
  t.rows.insert(t.rows.begin() + std::clamp(p, 0, t.row_count()), std::move(row));
}

}  // namespace

cdb_selection cdb_selected_rows(int id, int n) { return {id + std::min(n, 0), id + std::max(n, 0), std::abs(n) + 1}; }

int cdb_clip_row_count() { return static_cast<int>(clip_rows.size()); }

void cdb_clear_row_clipboard() {
  clip_rows.clear();
  ccl_flag_clear(flag_rows_in_clipboard);
}

int cdb_insert_row(const cdb_selection& s, bool after) {
  cdb_table& t = cdb.table;
  if (full(t)) return status_no_room;
  insert_at(t, after ? s.last + 1 : s.first, cdb_row(t.columns.size()));
  ++t.shown_rows;
  return 0;
}

int cdb_copy_rows(const cdb_selection& s) {
  const cdb_table& t = cdb.table;
  if (s.first < 0 || s.last >= t.row_count()) return cdb_out_of_range;
  clip_rows.assign(t.rows.begin() + s.first, t.rows.begin() + s.last + 1);
  ccl_flag_set(flag_rows_in_clipboard);
  return 0;
}

int cdb_delete_rows(const cdb_selection& s, int kind) {
  cdb_table& t = cdb.table;
  if (s.first < 0 || s.last >= t.row_count()) return cdb_out_of_range;
  if (s.first == 0 && s.count == t.row_count()) return cdb_whole_table;
  t.rows.erase(t.rows.begin() + s.first, t.rows.begin() + s.last + 1);
  constexpr int move_out = 24, show_only = 25;
  if (kind == move_out) {
    t.shown_rows -= s.count;
    for (int k = 0; k < cdb_clip_row_count(); ++k) insert_at(t, t.shown_rows + k, clip_rows[k]);
  } else if (kind == show_only) {
    t.shown_rows = cdb_clip_row_count();
    for (int k = 0; k < cdb_clip_row_count(); ++k) insert_at(t, k, clip_rows[k]);
  } else {
    t.shown_rows -= s.count;
  }
  t.shown_rows = std::clamp(t.shown_rows, 1, t.row_count());
  return 0;
}

int cdb_paste_rows(int id) {
  cdb_table& t = cdb.table;
  for (int k = 0; k < cdb_clip_row_count(); ++k) {
    if (full(t)) return status_no_room;
    insert_at(t, id + k, clip_rows[k]);
    ++t.shown_rows;
  }
  return 0;
}

void cdb_reverse_rows(const cdb_selection& s) {
  cdb_table& t = cdb.table;
  if (s.first < 0 || s.last >= t.row_count()) return;
  std::reverse(t.rows.begin() + s.first, t.rows.begin() + s.last + 1);
}
