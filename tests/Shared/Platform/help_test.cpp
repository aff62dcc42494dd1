#include "Platform/Help.h"
#include "qt_test_environment.h"

#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

class HelpTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    folder = scratch_folder() + "hlp";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/index.html") << "<html><head><title>Contents</title></head><body>Start</body></html>";
    std::ofstream(folder + "/print.html") << "<html><head><title>Printing</title></head><body>Pages</body></html>";
    std::filesystem::create_directories(folder + "/cmda");
    std::ofstream(folder + "/cmda/aperture.htm")
        << "<html><head><title>aperture</title></head><body><a name=\"usage\">Usage</a></body></html>";
    std::ofstream(folder + "/contexts.txt") << "501 index.html\r\n510 print.html\n511 gone.html\n";
    std::ofstream(scratch_folder() + "outside.html") << "<html><head><title>Outside</title></head></html>";
    set_help_folder(folder);
  }
  std::string folder;
};

TEST_F(HelpTest, TopicsOpenByFileAndByContextNumber) {
  EXPECT_FALSE(is_help_viewer_shown());
  ASSERT_TRUE(show_help_topic("index.html"));
  EXPECT_TRUE(is_help_viewer_shown());
  EXPECT_EQ(help_viewer_file(), "index.html");
  EXPECT_EQ(help_viewer_title(), "Contents");
  ASSERT_TRUE(show_help_context(510));
  EXPECT_EQ(help_viewer_title(), "Printing");
  EXPECT_TRUE(show_help_context(501)) << "a line with a Windows line end";

  const struct { const char* file; } refused[] = {{"none.html"}, {"../outside.html"}, {"/etc/hostname"}, {""}};
  for (const auto& r : refused) EXPECT_FALSE(show_help_topic(r.file)) << r.file;
  EXPECT_FALSE(show_help_context(511)) << "mapped to a missing file";
  EXPECT_FALSE(show_help_context(999));
  EXPECT_EQ(help_context_file(510), "print.html");
  EXPECT_EQ(help_context_file(999), "");
  EXPECT_TRUE(help_topic_exists("cmda/aperture.htm#usage"));
  for (const auto& r : refused) EXPECT_FALSE(help_topic_exists(r.file)) << r.file;
  EXPECT_EQ(help_viewer_title(), "Contents") << "a refused topic changes nothing";
  EXPECT_TRUE(show_help_topic("cmda/aperture.htm#usage")) << "a command's page at an anchor";
  EXPECT_EQ(help_viewer_title(), "aperture");
  EXPECT_TRUE(show_help_contents());
  EXPECT_EQ(help_viewer_title(), "Contents");
  close_help_viewer();
  EXPECT_FALSE(is_help_viewer_shown());
}

}  // namespace
