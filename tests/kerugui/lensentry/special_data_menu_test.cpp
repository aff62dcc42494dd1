// The special-data menu of a surface: which kinds it offers, how each is marked (present "*",
// absent "~") and how many entries each sub-menu head announces, for surfaces typed with
// the data that decides it.
#include <map>
#include <string>
#include <vector>

#include "ccl/choice_lists.h"
#include "lens/lens_globals.h"
#include "lens_entry_fixture.h"
#include "lensentry/entry_builtins.h"

namespace {

using special_data_menu = lens_entry_test;

// The menu of surface s: each kept entry's value (its position, or "$k" for a head, keyed
// by the head's tag) with the mark in its name.
std::map<std::string, char> menu_of(int s) {
  current_surface = s;
  special_data_option_list();
  std::map<std::string, char> entries;
  for (int i = 0; i < ccl_list_count; ++i) {
    const std::string name = ccl_list[static_cast<std::size_t>(i)].name;
    const std::string value = ccl_list[static_cast<std::size_t>(i)].text;
    if (value[0] == '$') entries[name.substr(1, 3)] = static_cast<char>('0' + std::stoi(value.substr(1)));
    else entries[value] = name.size() > 5 ? name[5] : '?';
  }
  return entries;
}

std::string kept(const std::map<std::string, char>& m, const std::vector<int>& positions) {
  std::string marks;
  for (const int p : positions) {
    const auto it = m.find(std::to_string(p));
    marks += it == m.end() ? '-' : it->second;
  }
  return marks;
}

TEST_F(special_data_menu, EachSurfaceOffersTheKindsItCanTake) {
  type({"LEN NEW \"menu\"", "NXT", "RD 50", "TH 5", "GLA N-BK7", "NXT", "RD -50", "TH 10", "AD 1E-6", "NXT", "TH 10",
        "PFL 40", "NXT", "TH 10", "GSP 0.001", "NXT", "TH 10", "GDT WOD", "NXT", "TH 10", "CC -1", "NOT \"kept\"", "NXT",
        "TH 10", "NXT", "END"});
  const std::vector<int> all_kinds = {0, 2, 3, 4, 6, 7, 9, 10, 11, 25, 26, 28, 29, 30, 37, 39, 40, 42, 50, 52, 53, 54, 55, 57, 58, 59};
  const struct {
    int surface;
    const char* marks;  // all_kinds in order: "*", "~" or "-" (not offered)
    const char* heads;  // entries under the heads opg shp prf dif gdt usd (hex digits), "-" none
  } cases[] = {
      // The object: no lens array, perfect lens, grating, hologram, diffraction, gradient,
      // coating, polarization, eikonal, entries 57 and 59; the shapes and entry 58 stay.
      {0, "~~--~-~~~~~-------------~-", "1f2--1"},
      // Surface 1 never offers entry 57; an element may be drawn from its first surface.
      {1, "~~~~~~~~~~~~~~~~~--~~~--~~", "4f2ab1"},
      // The standard deformation is present: the other aspheres and the profile table go.
      {2, "~~~~~~~*---~~~~~~--~~~-~-~", "32-ab1"},
      // A perfect lens keeps only the note, options, arrays, coordinates and itself.
      {3, "~~~~~*--------------------", "3-----"},
      // A grating spacing: only the grating in its sub-menu.
      {4, "~~~~~-~~~~~*---~~--~~---~-", "3f21b1"},
      // A gradient medium of kind 2: no arrays, no perfect lens, its own kind marked.
      {5, "~~--~-~~~~~~~~~-*--~~---~~", "1f2a11"},
      // A note and a paraboloid: the conic is marked and the profile table is gone.
      {6, "*~~~~~*~~--~~~~~~--~~~-~-~", "3f-ab1"},
  };
  const char* const head_tags[] = {"opg", "shp", "prf", "dif", "gdt", "usd"};
  for (const auto& c : cases) {
    const auto m = menu_of(c.surface);
    EXPECT_EQ(kept(m, all_kinds), c.marks) << "surface " << c.surface;
    std::string heads;
    for (const char* tag : head_tags) {
      const auto it = m.find(tag);
      heads += it == m.end() ? '-' : "0123456789abcdef"[it->second - '0'];
    }
    EXPECT_EQ(heads, c.heads) << "surface " << c.surface;
  }
}

}  // namespace
