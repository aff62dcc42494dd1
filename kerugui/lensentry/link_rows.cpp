// The one table of pickup and solve rows and the order of their values.

#include "lensentry/link_rows.h"

#include <cctype>

namespace {

using R = surface_record;

// Describes each pickup or solve kind once, with its keyword, its counts and the surface fields
// holding its values, so that lookup and storing need no case per kind. Curvature and thickness
// kinds are numbered separately, so a row is found by both the flag and the kind: 1 is CV for a
// curvature but TH for a thickness.
constexpr link_row rows[] = {
    {false, 1, "CV  ", 1, 2, {&R::curvature_value, &R::curvature_factor}},
    {false, 2, "CVM ", 1, 2, {&R::curvature_value, &R::curvature_factor}},
    {false, 3, "PU  ", 0, 1, {&R::curvature_value, nullptr}},
    {false, 4, "PUC ", 0, 1, {&R::curvature_value, nullptr}},
    {false, 8, "PI  ", 0, 1, {&R::curvature_value, nullptr}},
    {false, 9, "PIC ", 0, 1, {&R::curvature_value, nullptr}},
    {false, 10, "AL  ", 0, 0, {nullptr, nullptr}},
    {false, 11, "ALC ", 0, 0, {nullptr, nullptr}},
    {true, 1, "TH  ", 1, 2, {&R::thickness_value, &R::thickness_factor}},
    {true, 2, "THM ", 1, 2, {&R::thickness_value, &R::thickness_factor}},
    {true, 3, "LN  ", 2, 2, {&R::thickness_value, &R::thickness_factor}},
    {true, 4, "LNM ", 2, 2, {&R::thickness_value, &R::thickness_factor}},
    {true, 5, "PY  ", 0, 1, {&R::thickness_value, nullptr}},
    {true, 6, "PYC ", 0, 1, {&R::thickness_value, nullptr}},
    // The set-up keeps the edge thickness apart from the height it holds at.
    {true, 9, "ET  ", 0, 2, {&R::edge_thickness, &R::thickness_value}},
};

}  // namespace

const link_row* link_row_of(bool thickness, int kind) {
  for (const link_row& row : rows) {
    if (row.thickness == thickness && row.kind == kind) return &row;
  }
  return nullptr;
}

const link_row* curvature_link_row(const surface_record& r) { return link_row_of(false, r.curvature_kind); }
const link_row* thickness_link_row(const surface_record& r) { return link_row_of(true, r.thickness_kind); }

void store_link_values(const link_row& row, surface_record& r, const double* values) {
  // The count keeps the loop off the null members: PU stores one value, AL none, and values is
  // then not read.
  for (int i = 0; i < row.values; ++i) r.*row.value[i] = values[i];
}

std::string link_keyword(const link_row& row) {
  const std::string k = row.keyword;
  // Cuts at the first blank, so "CV  " gives "CV" and "CVM " gives "CVM".
  return k.substr(0, k.find(' '));
}

std::string link_keyword_lower(const link_row& row) {
  std::string k = link_keyword(row);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}
