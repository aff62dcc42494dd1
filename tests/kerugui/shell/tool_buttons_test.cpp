// Tool buttons: bitmap files checked against their bytes before a pixel is read, the
// per-window button records that grow by 25 and keep their command texts readable when
// the text pool moves, and picture names the cache refuses. The shell's own OK, Cancel and
// Help buttons: their pictures, and their text when a picture file is missing or damaged.

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ccl/choice_lists.h"
#include "ccl/runtime_host.h"
#include "graphics/gfx_window.h"
#include "qt_test_environment.h"
#include "shell/bmp_decode.h"
#include "Platform/Controls.h"
#include "Platform/Window.h"
#include "shell/button_bar.h"
#include "shell/picture_buttons.h"
#include "shell/graphics_windows.h"
#include "shell/tool_buttons.h"
#include "shell/window_table.h"
#include "textout/textout.h"
#include "base/program_folders.h"

namespace {

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// A w x h bitmap of the given bit count; pixels at 4 bits are indexes into a 2-entry
// table (black, white), at 24 bits blue, green, red bytes.
std::vector<std::uint8_t> bitmap_file(int w, int h, int bits) {
  const std::uint32_t colours = bits <= 8 ? 2 : 0;
  const std::uint32_t row = (static_cast<std::uint32_t>(w) * bits + 31) / 32 * 4;
  const std::uint32_t offset = 14 + 40 + 4 * colours;
  std::vector<std::uint8_t> b(offset + row * static_cast<std::uint32_t>(h));
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<std::uint32_t>(b.size()));
  put32(b, 10, offset);
  put32(b, 14, 40);
  put32(b, 18, static_cast<std::uint32_t>(w));
  put32(b, 22, static_cast<std::uint32_t>(h));
  put16(b, 26, 1);
  put16(b, 28, static_cast<std::uint32_t>(bits));
  put32(b, 46, colours);
  if (colours) put32(b, 54 + 4, 0x00FFFFFF);  // entry 1 white
  // The bottom row (stored first) starts with one white pixel / a red one.
  if (bits == 4) b[offset] = 0x10;
  if (bits == 24) b[offset + 2] = 0xFF;
  return b;
}

std::string decode(const std::vector<std::uint8_t>& b, decoded_bitmap& out) {
  return decode_bmp(b.data(), b.size(), out);
}

TEST(bmp_decode, PixelsOfGoodFiles) {
  decoded_bitmap d;
  ASSERT_EQ(decode(bitmap_file(12, 12, 4), d), "");
  EXPECT_EQ(d.width, 12);
  EXPECT_EQ(d.height, 12);
  EXPECT_EQ(d.pixels[11 * 12], 0xFFFFFFu) << "the first stored row is the bottom one";
  EXPECT_EQ(d.pixels[11 * 12 + 1], 0u);
  ASSERT_EQ(decode(bitmap_file(16, 16, 24), d), "");
  EXPECT_EQ(d.pixels[15 * 16], 0xFF0000u);
  std::vector<std::uint8_t> top_down = bitmap_file(16, 16, 24);
  put32(top_down, 22, static_cast<std::uint32_t>(-16));
  ASSERT_EQ(decode(top_down, d), "");
  EXPECT_EQ(d.pixels[0], 0xFF0000u) << "a negative height stores the top row first";
}

// Every header field that says where bytes are is held against the file's length: a
// damaged file is refused before anything is read past its end.
TEST(bmp_decode, DamagedHeadersRefused) {
  struct damage {
    const char* what;
    void (*apply)(std::vector<std::uint8_t>&);
  };
  const damage cases[] = {
      {"cut short", [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 1); }},
      {"only headers", [](std::vector<std::uint8_t>& b) { b.resize(30); }},
      {"not BM", [](std::vector<std::uint8_t>& b) { b[1] = 'X'; }},
      {"pixels beyond the end", [](std::vector<std::uint8_t>& b) { put32(b, 10, 0xFFFFFFF0u); }},
      {"pixels inside the header", [](std::vector<std::uint8_t>& b) { put32(b, 10, 20); }},
      {"huge info header", [](std::vector<std::uint8_t>& b) { put32(b, 14, 0x7FFFFFFF); }},
      {"zero width", [](std::vector<std::uint8_t>& b) { put32(b, 18, 0); }},
      {"huge height", [](std::vector<std::uint8_t>& b) { put32(b, 22, 0x40000000); }},
      {"most negative height", [](std::vector<std::uint8_t>& b) { put32(b, 22, 0x80000000u); }},
      {"16 bits", [](std::vector<std::uint8_t>& b) { put16(b, 28, 16); }},
      {"two planes", [](std::vector<std::uint8_t>& b) { put16(b, 26, 2); }},
      {"compressed", [](std::vector<std::uint8_t>& b) { put32(b, 30, 2); }},
      {"table longer than 4 bits allow", [](std::vector<std::uint8_t>& b) { put32(b, 46, 17); }},
      {"pixel beyond the table", [](std::vector<std::uint8_t>& b) { b[14 + 40 + 8] = 0x50; }},
  };
  for (const damage& c : cases) {
    std::vector<std::uint8_t> b = bitmap_file(12, 12, 4);
    c.apply(b);
    decoded_bitmap d;
    EXPECT_NE(decode(b, d), "") << c.what;
    EXPECT_TRUE(d.pixels.empty()) << c.what;
  }
}

class button_records : public PlatformTest {
 protected:
  void TearDown() override {
    reset_tool_buttons();
    PlatformTest::TearDown();
  }
};

TEST_F(button_records, GrowBy25AndKeepTextsWhenThePoolMoves) {
  ASSERT_EQ(set_button_item(-1, 1, {}, {}, nullptr, -1), 0);
  const slot_button_bar& bar = button_bars[1];
  EXPECT_EQ(bar.buttons.size(), 0u);
  EXPECT_EQ(bar.button_text.size(), 512u);
  std::vector<std::size_t> capacities;
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(set_button_item(0, 1, {}, {}, ("command_" + std::to_string(i)).c_str(), i), 0);
    capacities.push_back(bar.buttons.size());
  }
  EXPECT_EQ(capacities[0], 25u);
  EXPECT_EQ(capacities[24], 25u);
  EXPECT_EQ(capacities[25], 50u);
  EXPECT_EQ(bar.button_count, 30);
  // 30 texts take 10 x 10 + 20 x 11 = 320 bytes of 512; 701 more make the pool grow (and
  // move) by one 512-byte step to 1024.
  const std::string long_text(700, 'x');
  ASSERT_EQ(set_button_item(0, 1, {}, {}, long_text.c_str(), 30), 0);
  EXPECT_EQ(bar.button_text.size(), 1024u);
  EXPECT_STREQ(button_command_text(1, 0), "command_0");
  EXPECT_STREQ(button_command_text(1, 29), "command_29");
  EXPECT_EQ(button_command_text(1, 30), long_text);
  EXPECT_EQ(button_command_text(1, 31), nullptr);
  EXPECT_EQ(bar.buttons[0].enabled, 1) << "a command without a rule is always available";
  ASSERT_EQ(set_button_item(-1, 1, {}, {}, nullptr, -1), 0);
  EXPECT_EQ(bar.button_count, 0);
  EXPECT_EQ(bar.buttons.size(), 50u) << "the records stay for the next layout";
  EXPECT_EQ(bar.buttons[3].command_number, -1);
  EXPECT_EQ(button_command_text(1, 0), nullptr);
}

TEST_F(button_records, PictureNamesAndFiles) {
  const std::filesystem::path root = scratch_folder() + "bma_root";
  std::filesystem::create_directories(root / "bin/bma");
  const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(root / "bin/bma" / (name + ".bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  const std::string name47(47, 'a');
  const std::string name48(48, 'a');
  write(name47, bitmap_file(16, 16, 24));
  write(name48, bitmap_file(16, 16, 24));
  std::vector<std::uint8_t> damaged = bitmap_file(16, 16, 24);
  damaged.resize(damaged.size() - 10);
  write("damaged", damaged);
  public_directory = root.string();
  platform::Bitmap picture(1, 1);
  EXPECT_TRUE(load_button_bitmap(name47, picture));
  EXPECT_EQ(picture.width(), 16);
  EXPECT_FALSE(load_button_bitmap(name48, picture)) << "a name over 47 characters is refused";
  EXPECT_FALSE(load_button_bitmap("damaged", picture));
  EXPECT_FALSE(load_button_bitmap("missing", picture));
  std::filesystem::remove_all(root);
  EXPECT_TRUE(load_button_bitmap(name47, picture)) << "pictures are cached";
  public_directory.clear();
}

TEST_F(button_records, ShellButtonsShowTheirTextWithoutAUsablePicture) {
  const std::filesystem::path root = scratch_folder() + "shell_buttons_root";
  std::filesystem::create_directories(root / "bin/bma");
  const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(root / "bin/bma" / (name + ".bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write("OK", bitmap_file(16, 13, 24));
  std::vector<std::uint8_t> damaged = bitmap_file(16, 13, 24);
  put32(damaged, 18, 1000);  // wider than the file's pixel rows
  write("CANCEL", damaged);
  write("BIG", bitmap_file(30, 30, 24));
  public_directory = root.string();
  const button_picture ok = load_button_picture("OK", "OK");
  const button_picture cancel = load_button_picture("CANCEL", "Cancel");
  const button_picture help = load_button_picture("HELP", "Help");
  const button_picture big = load_button_picture("BIG", "Big");
  EXPECT_EQ(ok.file, "OK.bmp");
  EXPECT_EQ(ok.picture.width(), 16);
  EXPECT_EQ(cancel.file, "") << "a damaged picture is not drawn";
  EXPECT_EQ(help.file, "") << "nor a missing one";
  EXPECT_EQ(cancel.picture.height(), 14) << "the text as a label instead";
  EXPECT_GT(cancel.picture.width(), help.picture.width());
  // The size of a group: the largest picture + 4 (at most the room's height); a text needs
  // its width + 4; without any picture 40 x 17.
  const int cancel_room = cancel.picture.width() + 4;
  struct row {
    std::vector<button_picture> faces;
    int most_height;
    platform::Point size;
  };
  const row rows[] = {
      {{ok}, 17, {20, 17}},      {{ok, big}, 17, {34, 17}},
      {{ok, big}, 40, {34, 34}}, {{ok, cancel, help}, 17, {std::max(20, cancel_room), 17}},
      {{help}, 17, {40, 17}},    {{cancel, help}, 17, {std::max(40, cancel_room), 17}},
  };
  for (const row& r : rows) {
    EXPECT_EQ(picture_button_size(r.faces, r.most_height), r.size)
        << r.faces.size() << " faces, room " << r.most_height;
  }
  // Drawn centred on the button face: the picture's lower left pixel (red) lands 2 pixels
  // in from the left and 2 above the bottom of a 20 x 17 button.
  platform::register_class({"test_strip", platform::default_window_procedure});
  const platform::Window strip = platform::create_window({"test_strip", "", 0, {0, 0, 100, 60}});
  const platform::Window button = create_picture_button(strip, 16, platform::rect_of_size(2, 2, 20, 17), ok, "OK");
  EXPECT_EQ(platform::tooltip(button), "OK");
  platform::Bitmap canvas(20, 17);
  platform::DeviceContext dc(&canvas.image());
  platform::DrawItem item{button, 16, &dc, {0, 0, 20, 17}};
  draw_picture_button(reinterpret_cast<std::intptr_t>(&item));
  EXPECT_EQ(canvas.image().pixel(2, 14) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(canvas.image().pixel(0, 0) & 0xFFFFFFu, 0xF0F0F0u) << "the face colour around it";
  std::filesystem::remove_all(root);
  public_directory.clear();
}

// The pop-up that chooses a window's button sets checks the sets the window shows: the
// window's option bytes are compared without their sign (a negative byte only starts a new
// row) up to the first 0, after which the window shows nothing, and the window is the
// frame, the current text window or the current graphics window's slot by kind.
TEST(tool_slot_marks, SetsTheWindowShowsAreChecked) {
  struct item {
    const char* name;
    const char* text;
  };
  const item items[] = {
      {"{s07}~Pictures", "7"}, {"{s08}*Lens files", "8"}, {"{s09}~Button sets", "9"}, {"{s00}~None", "0"}, {"{x}", "8"},
  };
  struct marks {
    int kind;
    int gfx_window;  // the current graphics window
    int slot;
    std::array<std::int8_t, 8> bytes;
    const char* expected[5];
  };
  const int text_window = current_text_window;
  const int gfx_window = current_gfx_window;
  current_text_window = 2;
  // With no graphics window current (0) the slot before the graphics windows' (the
  // sliders') is not taken for one: nothing is checked.
  const marks cases[] = {
      {1, 3, 0, {9, -7, 0}, {"{s07}*Pictures", "{s08}~Lens files", "{s09}*Button sets", "{s00}~None", "{x}"}},
      {0, 3, 0, {8}, {"{s07}~Pictures", "{s08}*Lens files", "{s09}~Button sets", "{s00}~None", "{x}"}},
      {2, 3, 2, {-8, 7}, {"{s07}*Pictures", "{s08}*Lens files", "{s09}~Button sets", "{s00}~None", "{x}"}},
      {3,
       3,
       3 + gfx_slot_offset,
       {0, 9},
       {"{s07}~Pictures", "{s08}~Lens files", "{s09}~Button sets", "{s00}~None", "{x}"}},
      {3,
       3,
       3 + gfx_slot_offset,
       {9, 0},
       {"{s07}~Pictures", "{s08}~Lens files", "{s09}*Button sets", "{s00}~None", "{x}"}},
      {3, 0, gfx_slot_offset, {8, 9}, {"{s07}~Pictures", "{s08}~Lens files", "{s09}~Button sets", "{s00}~None", "{x}"}},
  };
  for (const marks& c : cases) {
    for (std::size_t i = 0; i < std::size(items); ++i) ccl_list[i] = {items[i].name, items[i].text};
    ccl_list_count = static_cast<int>(std::size(items));
    ccl_list_loaded = 1605;
    current_gfx_window = c.gfx_window;
    window_table[static_cast<std::size_t>(c.slot)].tool_slots = c.bytes;
    tool_slot_mark_items(c.kind);
    for (std::size_t i = 0; i < std::size(items); ++i)
      EXPECT_STREQ(ccl_list[i].name, c.expected[i]) << "kind " << c.kind << " item " << i;
    EXPECT_EQ(ccl_list_loaded, -1) << "the list's record keeps its names unmarked for the next load";
    window_table[static_cast<std::size_t>(c.slot)].tool_slots = {};
  }
  ccl_list_count = 0;
  current_text_window = text_window;
  current_gfx_window = gfx_window;
}

TEST(tooltips, TwoTextsByState) {
  tooltip_first = {"Copy the selected lines"};
  tooltip_second = {"Select lines to copy them"};
  EXPECT_STREQ(tooltip_text(0, 1), "Copy the selected lines");
  EXPECT_STREQ(tooltip_text(0, 0), "Select lines to copy them");
  EXPECT_EQ(tooltip_text(1, 1), nullptr);
  EXPECT_EQ(tooltip_text(-1, 0), nullptr);
  reset_tool_buttons();
}

}  // namespace
