#include "Platform/Clipboard.h"
#include "qt_test_environment.h"

using namespace platform;

namespace {

class ClipboardTest : public PlatformTest {};

TEST_F(ClipboardTest, TextAndSurfaceBytesRoundTrip) {
  set_clipboard_text("EFL = 100.000\tBFL = 95.1");
  EXPECT_EQ(clipboard_text(), "EFL = 100.000\tBFL = 95.1");

  const std::uint32_t surface = register_clipboard_format(surface_clipboard_format_name);
  EXPECT_GE(surface, 0xC000u);
  EXPECT_EQ(register_clipboard_format("KERU Surface Data"), surface);
  EXPECT_EQ(clipboard_format_name(surface), "KERU Surface Data");
  EXPECT_NE(register_clipboard_format("Other"), surface);

  // Bytes with a zero and every high value come back unchanged.
  std::vector<std::uint8_t> bytes(256);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(255 - i);
  ASSERT_TRUE(set_clipboard_data(surface, bytes));
  EXPECT_TRUE(clipboard_has(surface));
  EXPECT_EQ(clipboard_data(surface), bytes);
  EXPECT_FALSE(clipboard_text()) << "putting data emptied the clipboard";
  EXPECT_FALSE(clipboard_data(register_clipboard_format("Other")));
  EXPECT_FALSE(set_clipboard_data(0x1234, bytes)) << "a format that was never registered";

  set_clipboard_text("");
  EXPECT_EQ(clipboard_text(), "");
  EXPECT_FALSE(clipboard_has(surface));
  clear_clipboard();
  EXPECT_FALSE(clipboard_text());
}

}  // namespace
