#include "Platform/Printing.h"
#include "qt_test_environment.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform;

namespace {

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class PrintingTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    folder_ = scratch_folder() + "prints";
    std::filesystem::remove_all(folder_);
    set_print_folder(folder_);
  }
  void TearDown() override {
    set_print_folder("");
    PlatformTest::TearDown();
  }
  std::string folder_;
};

// Two jobs that differ only in the text drawn, each in a new file of the print folder: the
// one with text carries a font and more bytes; the page count follows new_page.
TEST_F(PrintingTest, HeadlessJobsWritePdfPages) {
  const std::string blank = folder_ + "/print-1.pdf";
  const std::string text = folder_ + "/print-2.pdf";
  for (const std::string& file : {blank, text}) {
    PrintJob job(PrintSetup{}, "KERU");
    ASSERT_TRUE(job.started());
    EXPECT_EQ(job.output_file(), file);
    // A4 inside 10 mm side and 16 mm top and bottom margins: 190 x 265 mm.
    const double inch = 25.4;
    EXPECT_NEAR(job.page_rect().width() * inch / job.dots_per_inch(), 190.0, 1.0);
    EXPECT_NEAR(job.page_rect().height() * inch / job.dots_per_inch(), 265.0, 1.0);
    for (int page = 0; page < 2; ++page) {
      if (page > 0) {
        ASSERT_TRUE(job.new_page());
      }
      job.dc().select_pen({LineStyle::solid, 0, 0});
      job.dc().rectangle(Rect{0, 0, 600, 300});
      if (file == text) job.dc().text_out({50, 100}, "Surface 1 radius 51.68");
    }
    EXPECT_TRUE(job.end());
    EXPECT_FALSE(job.new_page()) << "no page after the end";
  }
  const std::string with_text = file_bytes(text);
  const std::string without = file_bytes(blank);
  ASSERT_EQ(with_text.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(count_of(with_text, "/Type /Page\n") + count_of(with_text, "/Type /Page\r"), 2);
  EXPECT_NE(with_text.find("/Font"), std::string::npos);
  EXPECT_EQ(without.find("/FontFile"), std::string::npos);
  EXPECT_GT(with_text.size(), without.size() + 1000);
}

TEST_F(PrintingTest, ScreenUnitsKeepTheirSizeOnPaper) {
  PrintSetup setup;
  setup.output_file = scratch_folder() + "screen_units.pdf";
  PrintJob job(setup, "KERU");
  ASSERT_TRUE(job.started());
  const Rect printer_pixels = job.page_rect();
  job.use_screen_units(96);
  // 190 mm at 96 pixels per inch: 718 pixels, whatever the printer's resolution.
  EXPECT_NEAR(job.page_rect().width(), 190.0 / 25.4 * 96, 1.0);
  EXPECT_NEAR(job.page_rect().width() * static_cast<double>(job.dots_per_inch()) / 96, printer_pixels.width(),
              job.dots_per_inch() / 96.0 + 1);
  job.dc().text_out({0, 0}, "x");
  EXPECT_TRUE(job.end());
}

TEST_F(PrintingTest, AbortCheckStopsTheJobAndRemovesItsFile) {
  const std::string file = scratch_folder() + "aborted.pdf";
  PrintSetup setup;
  setup.output_file = file;
  PrintJob job(setup, "KERU");
  ASSERT_TRUE(job.started());
  int asked = 0;
  job.set_abort_check([&asked] { return ++asked == 2; });
  job.dc().text_out({10, 10}, "page 1");
  EXPECT_TRUE(job.new_page());
  EXPECT_FALSE(job.new_page()) << "the check said stop";
  EXPECT_TRUE(job.aborted());
  EXPECT_FALSE(job.end());
  EXPECT_FALSE(std::filesystem::exists(file));
}

// A link planted where the next print would go is passed over, and what it points to is
// left alone; the folder is the user's alone.
TEST_F(PrintingTest, APrintNeverFollowsALinkNorOverwritesAnEarlierPrint) {
  std::filesystem::create_directories(folder_);
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
  const std::string victim = scratch_folder() + "victim.txt";
  { std::ofstream(victim) << "keep me"; }
  std::filesystem::create_symlink(victim, folder_ + "/print-1.pdf");
  { std::ofstream(folder_ + "/print-2.pdf") << "an earlier print"; }
  for (int k = 0; k < 2; ++k) {
    PrintJob job(PrintSetup{}, "KERU");
    ASSERT_TRUE(job.started());
    EXPECT_EQ(job.output_file(), folder_ + "/print-" + std::to_string(3 + k) + ".pdf");
    job.dc().text_out({10, 10}, "page");
    EXPECT_TRUE(job.end());
  }
  EXPECT_EQ(file_bytes(victim), "keep me");
  EXPECT_EQ(file_bytes(folder_ + "/print-2.pdf"), "an earlier print");
  EXPECT_EQ(file_bytes(folder_ + "/print-4.pdf").rfind("%PDF-", 0), 0u);
  EXPECT_EQ(std::filesystem::status(folder_).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

// A print folder that is a link, or that others may write to, could be swapped under the
// job: nothing is printed and the reason names the folder.
TEST_F(PrintingTest, AFolderOthersCanChangeIsRefused) {
  const std::string open_folder = scratch_folder() + "open-prints";
  const std::string link = scratch_folder() + "linked-prints";
  std::filesystem::remove_all(open_folder);
  std::filesystem::remove(link);
  std::filesystem::create_directories(open_folder);
  std::filesystem::permissions(open_folder, std::filesystem::perms::all);
  std::filesystem::create_directory_symlink(open_folder, link);
  for (const std::string& folder : {open_folder, link}) {
    set_print_folder(folder);
    std::string problem;
    EXPECT_EQ(new_print_file(problem), "") << folder;
    EXPECT_NE(problem.find(folder), std::string::npos) << problem;
    PrintJob job(PrintSetup{}, "KERU");
    EXPECT_FALSE(job.started());
    EXPECT_FALSE(job.problem().empty());
  }
  EXPECT_TRUE(std::filesystem::is_empty(open_folder));
}

}  // namespace
