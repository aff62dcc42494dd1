// The pop-up menu built from the current choice list: a title left out, item markers, a
// "$n" submenu checked by its checked item, identifiers counted after the title, and the
// picture an item's inline text names.

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "ccl/choice_lists.h"
#include "ccl/runtime_host.h"
#include "qt_test_environment.h"
#include "shell/list_window.h"
#include "shell/sheet_level_actions.h"
#include "shell/window_popup_menus.h"
#include "base/program_folders.h"

namespace {

struct item {
  const char* name;
  const char* text;
};

void set_list(const std::vector<item>& items) {
  ccl_list_count = 0;
  for (const item& i : items) ccl_list[static_cast<std::size_t>(ccl_list_count++)] = {i.name, i.text, 0};
}

// The menu shown headless with one scripted answer: what it offered and the identifier.
std::pair<std::string, int> choose(const std::string& answer) {
  platform::queue_dialog_answer(answer);
  testing::internal::CaptureStderr();
  const int id = show_choice_menu(platform::no_window, {10, 10}, 3);
  return {testing::internal::GetCapturedStderr(), id};
}

class choice_menu : public PlatformTest {
 protected:
  void TearDown() override {
    ccl_list_count = 0;
    platform::reset_for_tests();
  }
};

TEST_F(choice_menu, TitleMarkersAndSubmenu) {
  const std::vector<item> items = {
      {"@Pick one", "0"}, {"{a}Alpha", "1"},  {"Sub", "$2"},        {"{b}~Beta", "2"},
      {"{c}*Gamma", "3"}, {"{d}-Delta", "4"}, {"{e}!Epsilon", "5"},
  };
  const std::string shown = "Pop-up menu: Alpha | *Sub [Beta | *Gamma] | - | Delta | !Epsilon -> ";
  struct row {
    const char* answer;
    int id;  // list position after the title, + 1
    const char* outcome;
  };
  const row rows[] = {
      {"Alpha", 1, "Alpha"},     {"Sub/Gamma", 4, "Sub/Gamma"},
      {"Delta", 5, "Delta"},     {"Epsilon", 0, "no item Epsilon"},  // greyed
      {"Sub", 0, "no item Sub"},                                     // a submenu entry is no choice
      {"", 0, "cancelled"},
  };
  for (const row& r : rows) {
    set_list(items);
    const auto [written, id] = choose(r.answer);
    EXPECT_EQ(id, r.id) << r.answer;
    EXPECT_EQ(written, shown + r.outcome + "\n") << r.answer;
    EXPECT_EQ(list_first_item, 1);
  }
}

TEST_F(choice_menu, LoneTitleIsAnItem) {
  set_list({{"@Only", "7"}});
  const auto [written, id] = choose("@Only");
  EXPECT_EQ(id, 1);
  EXPECT_EQ(list_first_item, 0);
  set_list({});
  EXPECT_EQ(show_choice_menu(platform::no_window, {0, 0}, 3), 0) << "an empty list shows nothing";
}

// The special-data menu tags its kinds entered by command "Prm": the shipped picture of that
// name stands beside them, in a submenu too; an inline text naming no picture shows none.
TEST_F(choice_menu, InlineTextShowsItsPicture) {
  public_directory = std::string(KERU_SOURCE_DIR) + "/public";
  set_list({{"{not}~Surface note", "0"},
            {"{shp} Shape", "$2"},
            {"{con}~Conic", "9"},
            {"{asr}~Asphere", "11"},
            {"{xyz}~Other", "12"}});
  std::memcpy(ccl_list[3].inline_text.data(), "Prm", 4);
  std::memcpy(ccl_list[4].inline_text.data(), "Nopic", 6);
  const auto [written, id] = choose("Shape/Asphere");
  EXPECT_EQ(written, "Pop-up menu: Surface note | Shape [Conic | Asphere <picture>] | Other -> Shape/Asphere\n");
  EXPECT_EQ(id, 4);
  public_directory.clear();
}

// A cell's activation asks a choice as a menu at the cell while the list has fewer than 31
// rows, a "$n" item counting n rows and a title none; longer lists keep the list window.
TEST_F(choice_menu, CellMenuOnlyForListsUnder31Rows) {
  struct row {
    int plain;        // items of one row each
    const char* sub;  // a submenu item's text, or none
    bool title;
    bool activation;  // asked while a cell's activation runs
    bool menu;
  };
  const row rows[] = {
      {30, nullptr, false, true, true},  {31, nullptr, false, true, false},
      {30, nullptr, true, true, true},    // the title is no row
      {24, "$6", false, true, true},      // 24 + 6 submenu rows
      {25, "$6", false, true, false},     // 25 + 6
      {2, nullptr, false, false, false},  // no activation: asked in the command line
  };
  std::vector<std::string> names;
  for (const row& r : rows) {
    std::vector<item> items;
    names.clear();
    names.reserve(40);
    if (r.title) items.push_back({"@Title", "0"});
    if (r.sub) items.push_back({"Sub", r.sub});
    for (int k = 0; k < r.plain; ++k) {
      names.push_back("Item " + std::to_string(k));
      items.push_back({names.back().c_str(), "1"});
    }
    set_list(items);
    text_event_running = r.activation ? 1 : 0;
    EXPECT_EQ(cell_choice_wanted(), r.menu) << r.plain << (r.sub ? r.sub : "") << (r.title ? " title" : "");
  }
  text_event_running = 0;
}

}  // namespace
