// Help requests: the page each kind of request names in the help folder, and the status of
// opening it.

#include <filesystem>
#include <fstream>

#include "../ccl/ccl_test_support.h"
#include "Platform/Help.h"
#include "qt_test_environment.h"
#include "shell/help_topics.h"

namespace {

using outcome = help_target::kind;

class help_topics : public ccl_fixture {
 protected:
  void SetUp() override {
    ccl_fixture::SetUp();
    write_messages(true, "rtmsgs.amo",
                   {{-1024, 0, "Diffraction settings"}, {-1030, 0, "guide/start.htm#top"}, {-1031, 0, " -- "}});
    ASSERT_EQ(amo_load_messages(), 0);
    amo_definition_content content;
    content.names = {{"aperture", 0}, {"tip", 1}, {"tip_of_the_day", 1}};
    content.commands.resize(2);
    ASSERT_EQ(load_definitions(content), 0);
    help_ = folder_ + "/public/hlp";
    std::filesystem::create_directories(help_ + "/cmda");
    std::ofstream(help_ + "/index.html") << "<html><head><title>Contents</title></head></html>";
    std::ofstream(help_ + "/cmda/aperture.htm") << "<html><head><title>aperture</title></head></html>";
    std::ofstream(help_ + "/contexts.txt") << "501 dialogs/file_dialog.htm\n510 index.html\n";
    platform::set_help_folder(help_);
  }
  void TearDown() override {
    platform::close_help_viewer();
    platform::set_help_folder("");
    ccl_fixture::TearDown();
  }
  std::string help_;
};

TEST_F(help_topics, EachKindNamesItsPage) {
  const struct {
    int kind, value;
    outcome expected;
    const char* page;
  } cases[] = {
      {0, 0, outcome::page, "index.html"},
      {1, 501, outcome::page, "dialogs/file_dialog.htm"},
      {1, 999, outcome::failed, ""},  // a context the map does not name
      {2, 0, outcome::failed, ""},
      {3, 0, outcome::page, "cmda/aperture.htm"},
      {3, 1, outcome::page, "cmdt/tip_of_the_day.htm"},  // the longer of a command's two names
      {3, 7, outcome::failed, ""},                       // no such command
      {3, -1, outcome::failed, ""},
      {4, 1024, outcome::page, "topics/diffraction_settings.htm"},
      {4, 1030, outcome::page, "guide/start.htm#top"},
      {4, 1031, outcome::failed, ""},  // a title of no letters names no page
      {4, 4242, outcome::failed, ""},  // a message the file does not hold
      {7, 0, outcome::nothing, ""},
      {-1, 0, outcome::nothing, ""},
  };
  for (const auto& c : cases) {
    const help_target t = resolve_help_request(c.kind, c.value);
    EXPECT_EQ(t.outcome, c.expected) << c.kind << " " << c.value;
    EXPECT_EQ(t.page, c.page) << c.kind << " " << c.value;
  }
}

TEST_F(help_topics, OpeningAPageTheFolderLacksFails) {
  const struct {
    int kind, value, status;
  } cases[] = {
      {0, 0, 0},    {3, 0, 0},      {1, 510, 0},  // pages the folder holds
      {3, 1, -100}, {1, 501, -100},               // named, but not written
      {2, 0, -100}, {7, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(show_help_topic(c.kind, c.value), c.status) << c.kind << " " << c.value;
}

TEST(help_pages, TitlesBecomeTopicPages) {
  const struct {
    const char* text;
    const char* page;
  } cases[] = {
      {"Object point", "topics/object_point.htm"},
      {"  Element drawing -- surfaces  ", "topics/element_drawing_surfaces.htm"},
      {"Lens spreadsheet (2)", "topics/lens_spreadsheet_2.htm"},
      {"sheets/spot.htm", "sheets/spot.htm"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(message_help_page(c.text), c.page) << c.text;
  EXPECT_EQ(command_help_page("aperture"), "cmda/aperture.htm");
  EXPECT_EQ(command_help_page(""), "");
}

}  // namespace
