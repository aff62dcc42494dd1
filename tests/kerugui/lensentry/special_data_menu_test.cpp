// The special-data menu of a surface: which kinds it offers, how each is marked (present "*",
// absent "~"), which carry the inline text "Prm" (no editor of their own) and how many
// entries each sub-menu head announces, for surfaces typed with the data that decides it.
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
// by the head's tag) with the mark in its name; the inline text of every kept entry by
// position ("prm" + position for an entry, "prm" + tag for a head).
std::map<std::string, char> menu_of(int s, std::map<std::string, std::string>* inline_texts = nullptr) {
  current_surface = s;
  special_data_option_list();
  std::map<std::string, char> entries;
  for (int i = 0; i < ccl_list_count; ++i) {
    const ccl_list_item& item = ccl_list[static_cast<std::size_t>(i)];
    const std::string name = item.name;
    const std::string value = item.text;
    const bool head = value[0] == '$';
    if (head) entries[name.substr(1, 3)] = static_cast<char>('0' + std::stoi(value.substr(1)));
    else entries[value] = name.size() > 5 ? name[5] : '?';
    if (inline_texts) (*inline_texts)[head ? name.substr(1, 3) : value] = item.inline_text.data();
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
  type({"LEN NEW \"menu\"",
        "NXT",
        "RD 50",
        "TH 5",
        "GLA N-BK7",
        "NXT",
        "RD -50",
        "TH 10",
        "AD 1E-6",
        "NXT",
        "TH 10",
        "PFL 40",
        "NXT",
        "TH 10",
        "GSP 0.001",
        "NXT",
        "TH 10",
        "GDT WOD",
        "NXT",
        "TH 10",
        "CC -1",
        "NOT \"kept\"",
        "NXT",
        "TH 10",
        "NXT",
        "END"});
  const std::vector<int> all_kinds = {0,  2,  3,  4,  6,  7,  9,  10, 11, 25, 26, 28, 29,
                                      30, 37, 39, 40, 42, 50, 52, 53, 54, 55, 57, 58, 59};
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

// The kinds entered by their own commands carry "Prm" through the compaction, whatever
// moved them up; kinds with an editor and the heads carry nothing.
TEST_F(special_data_menu, KindsWithoutAnEditorCarryPrm) {
  type({"LEN NEW \"menu\"", "NXT", "RD 50", "TH 5", "GLA N-BK7", "NXT", "TH 10", "GDT WOD", "NXT", "TH 10", "GDT ARG",
        "NXT", "TH 10", "NXT", "END"});
  const struct {
    int surface;
    std::vector<std::string> tagged;    // every kept entry with "Prm", in position order
    std::vector<std::string> untagged;  // kept entries and heads without it
  } cases[] = {
      {1,
       {"3",  "4",  "11",  "23", "25", "26", "29", "30",  "36", "37",
        "39", "41", "42x", "51", "52", "53", "54", "57x", "58", "59"},
       {"0", "2", "6", "7", "9", "10", "28", "40", "opg", "shp", "prf", "dif", "gdt", "usd"}},
      // Gradient kind 2 (WOD) has the editor: it stays untagged, the other gradient kinds go.
      {2,
       {"11", "25", "29", "30", "52", "53", "58", "59", "39x", "41x", "54x", "57x"},
       {"0", "2", "6", "9", "10", "40", "gdt"}},
      // Gradient kind 1 (ARG) is entered by its command.
      {3, {"39", "52", "53", "58", "40x"}, {"0", "2", "6", "9", "10", "gdt"}},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> texts;
    menu_of(c.surface, &texts);
    for (const std::string& key : c.tagged) {
      // "x": the entry is not offered on that surface (so it carries nothing either).
      if (key.back() == 'x') {
        EXPECT_EQ(texts.count(key.substr(0, key.size() - 1)), 0u) << "surface " << c.surface << " entry " << key;
        continue;
      }
      ASSERT_EQ(texts.count(key), 1u) << "surface " << c.surface << " entry " << key;
      EXPECT_EQ(texts[key], "Prm") << "surface " << c.surface << " entry " << key;
    }
    for (const std::string& key : c.untagged) {
      ASSERT_EQ(texts.count(key), 1u) << "surface " << c.surface << " entry " << key;
      EXPECT_EQ(texts[key], "") << "surface " << c.surface << " entry " << key;
    }
  }
  // A list loaded after the menu from the list file carries no stale inline text.
  menu_of(1);
  ccl_load_list(93);
  for (int i = 0; i < ccl_list_count; ++i) EXPECT_EQ(ccl_list[static_cast<std::size_t>(i)].inline_text[0], 0) << i;
}

}  // namespace
