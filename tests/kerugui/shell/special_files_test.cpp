// Every reader of a file a user names, handed a FIFO (no writer at the other end) or a link
// to /dev/zero where its file should be, refuses it at once and says that it is not a
// regular file: neither an open that waits for good nor a read that never ends. A watchdog
// ends the test program when a reader hangs. The sources hold no other way of opening a file
// for reading, so that a new reader cannot miss the check.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Profile.h"
#include "Platform/RegularFile.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/glass_catalog.h"
#include "lens/glass_reset.h"
#include "lens/lens_reset.h"
#include "lens/preferences.h"
#include "lens/test_glass_list.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/ray_data.h"
#include "lensfiles/stock_lens_catalog.h"
#include "msgfile/amo_message_file.h"
#include "recording_sink.h"
#include "shell/font_file.h"
#include "shell/program_folders.h"
#include "shell/tip_window.h"
#include "source_lines.h"
#include "textout/database/cdb_table.h"
#include "textout/textout.h"

namespace {

namespace fs = std::filesystem;

// A reader: where it expects its file below the scratch folder, and what it answers for the
// file there (its status and what it reported).
struct special_reader {
  const char* name;
  const char* place;
  std::function<std::string(const std::string& path)> read;
  std::string refused;  // {path} stands for the file's path
};

std::string status(int s) { return std::to_string(s) + " " + recorded_output; }

const std::string not_regular = std::to_string(msg_not_regular_file);

std::vector<special_reader> readers(const std::string& root) {
  // Both glass catalogs are read by the one start-up load, which reports what it refuses.
  const auto load_catalogs = [root](const std::string&) {
    reset_glass_subsystem();
    public_directory = root + "/public";
    private_directory = root + "/private";
    load_glass_catalogs();
    reset_glass_subsystem();
    return status(0);
  };
  return {
      {"lens file", "lens.len", [](const std::string& p) { return status(open_lens_input(p)); },
       "-9998 <formatted " + not_regular + ">"},
      // The database reports through the text output itself, in the message file's words.
      {"database table", "table.cdb",
       [](const std::string& p) {
         cdb_table t;
         return status(cdb_read_table(p, t)) + get_string_buffer();
       },
       "-9998 {path} is not a regular file."},
      {"ray data", "rays.txt",
       [](const std::string& p) {
         int version = 0;
         ray_record ray{};
         const int opened = open_ray_data(plain_ray_reader(), p, version);
         // A loop reading until the status is not 0 ends after the failed open.
         return status(opened) + " then " + std::to_string(read_plain_ray(plain_ray_reader(), ray));
       },
       "1 <message " + not_regular + ">\n then 2"},
      {"test-glass list", "glasses.tgl", [](const std::string& p) { return status(read_test_glass_file(p.c_str())); },
       not_regular + " "},
      {"text file for the editor", "notes.txt",
       [](const std::string& p) { return status(print_text_file(p.c_str(), 0)); }, not_regular + " "},
      {"fonts file", "private/bin/fonts.bin",
       [](const std::string& p) {
         std::string bytes;
         return status(read_fonts_file(p, bytes));
       },
       not_regular + " "},
      {"public glass catalog", "public/bin/glc/zero.glc", load_catalogs, "0 <box " + not_regular + ">"},
      {"private glass catalog", "private/bin/glc/private.glc", load_catalogs, "0 <box " + not_regular + ">"},
      {"stock-lens catalog", "public/bin/lmo/stock.dir",
       [root](const std::string&) {
         public_directory = root + "/public";
         const int opened = open_lens_catalog("stock");
         unload_lens_catalog();
         return status(opened);
       },
       "-9998 <formatted " + not_regular + ">"},
      {"INI file", "keru.ini",
       [](const std::string& p) {
         return platform::read_profile_string(p, "Program", "Lens_file", "none") +
                (is_program_ini_file(p) ? " an INI file" : " no INI file");
       },
       "none no INI file"},
      {"tips", "tips.txt", [](const std::string& p) { return std::to_string(read_tips(p).size()) + " tips"; },
       "0 tips"},
      {"message file", "bin/amo/usmsgs.amo",
       [](const std::string& p) {
         amo_messages::message_file file;
         std::string detail;
         return std::to_string(static_cast<int>(amo_messages::read_file(p, 0, file, detail))) + " " + detail;
       },
       "1 not a regular file"},
      {"command-language source", "ccl/mine.ccl",
       [](const std::string& p) {
         std::vector<source_line> lines;
         tool_errors errors;
         read_source_lines(p, lines, errors);
         return errors.empty() ? std::string("read") : errors.messages.front().substr(p.size());
       },
       ": is not a regular file"},
      {"file opened for writing", "out.txt",
       [](const std::string& p) {
         int refused = 0;
         std::FILE* f = open_user_file(p, refused, msg_cannot_open_file, "w");
         if (f) std::fclose(f);
         return status(refused);
       },
       not_regular + " "},
  };
}

enum class special_kind { fifo, zero_link };

void make_special(const std::string& path, special_kind kind) {
  fs::create_directories(fs::path(path).parent_path());
  if (kind == special_kind::fifo) ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
  else fs::create_symlink("/dev/zero", path);
}

class special_files : public ::testing::TestWithParam<special_kind> {
 protected:
  void SetUp() override {
    root_ = (fs::temp_directory_path() / ("keru_special_" + std::to_string(getpid()))).string();
    fs::create_directories(root_);
    reset_lens_database();
    pref_store_layout();
    public_directory = std::string(KERU_BIN_DIR) + "/public";
    private_directory = root_;
    ASSERT_EQ(amo_load_messages(), 0);
  }
  void TearDown() override {
    alarm(0);
    reset_lens_database();
    fs::remove_all(root_);
  }
  std::string root_;
};

TEST_P(special_files, EveryReaderRefusesItAtOnceAndSaysWhy) {
  // A reader that waits on the FIFO or reads /dev/zero for good ends the program here.
  std::signal(SIGALRM, SIG_DFL);
  for (const special_reader& r : readers(root_)) {
    SCOPED_TRACE(r.name);
    const std::string path = root_ + "/" + r.place;
    make_special(path, GetParam());
    recorded_output.clear();
    alarm(20);
    EXPECT_EQ(r.read(path), std::regex_replace(r.refused, std::regex("\\{path\\}"), path));
    alarm(0);
    fs::remove(path);
  }
}

TEST_P(special_files, NothingThatIsNoRegularFileIsTruncatedOrMade) {
  const std::string path = root_ + "/target";
  make_special(path, GetParam());
  for (const char* mode : {"r", "r+", "w", "w+", "a", "ab"}) {
    SCOPED_TRACE(mode);
    platform::ReadRefusal refusal = platform::ReadRefusal::none;
    alarm(20);
    EXPECT_EQ(platform::open_regular_file(path, &refusal, mode), nullptr);
    alarm(0);
    EXPECT_EQ(refusal, platform::ReadRefusal::not_regular);
  }
  EXPECT_TRUE(fs::is_symlink(path) || fs::is_fifo(path));
}

INSTANTIATE_TEST_SUITE_P(fifo_and_zero_link, special_files,
                         ::testing::Values(special_kind::fifo, special_kind::zero_link));

// The ways of opening a file other than through the check, and the places allowed to use
// them: the check itself and the sheet capture, which only makes new files ("x").
TEST(special_files_sources, OpenFilesOnlyThroughTheCheck) {
  // The system's own open as well: a plot file opened that way waited for good on a FIFO.
  const std::regex other_open(R"(std::ifstream|std::fstream|std::fopen\(|[^_]fopen\(|QFile\b.*open|(::|=\s*)open\()");
  // The check itself, a capture file and a print file made only where none is, a save's own
  // temporary file and folder, and the runtime folder held for Qt while it starts (a folder
  // only, opened to name it, never to read).
  const std::vector<std::string> allowed = {"Shared/Platform/regular_file.cpp", "kerugui/shell/sheet_capture.cpp",
                                            "Shared/Platform/printing.cpp", "Shared/Platform/save_file.cpp",
                                            "Shared/Platform/application.cpp"};
  std::vector<std::string> found;
  for (const char* folder : {"kerugui", "Shared", "kerucc", "kerusvc", "tools"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KERU_SOURCE_DIR) / folder)) {
      if (entry.path().extension() != ".cpp") continue;
      const std::string relative = fs::relative(entry.path(), KERU_SOURCE_DIR).string();
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        const std::string code = line.substr(0, line.find("//"));
        if (!std::regex_search(code, other_open)) continue;
        if (std::find(allowed.begin(), allowed.end(), relative) == allowed.end())
          found.push_back(relative + ":" + std::to_string(number) + ": " + line);
      }
    }
  }
  EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

}  // namespace
