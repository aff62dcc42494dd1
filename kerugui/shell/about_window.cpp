// The About window: the product version over artwork of our own (a biconvex lens bringing
// three rays to a focus), closed by any key or mouse button.

#include <cstdio>
#include <string>

#include "Platform/Application.h"
#include "Platform/DeviceContext.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "SysUtilities/QevProductVersion.h"
#include "SysUtilities/StringUtil.h"
#include "base/base.h"
#include "shell/fit_lines.h"
#include "shell/shell_windows.h"

namespace {

constexpr const char* about_class = "AboutKERU";
constexpr const char* about_title = "About KERU";
constexpr const char* about_notice = "An interactive workbench for optical design and analysis.";
constexpr int about_width = 600;
constexpr int about_height = 300;
// Where the texts stand: right of the picture, their first baseline 33 down, lines 16
// apart with 6 more between the version and the notice.
constexpr int text_left = 330;
constexpr int text_margin = 16;
constexpr int text_top = 33;
constexpr int line_step = 16;
constexpr int paragraph_gap = 6;

platform::Window about;

std::string version_text() {
  return std::string(program_name) + " " + ConvertToMultibyte(GetProductVersion()->GetVersionTitleText());
}

void paint_artwork(platform::DeviceContext& dc) {
  dc.fill_rect({0, 0, about_width, about_height}, platform::Brush{false, platform::rgb(24, 40, 72)});
  dc.select_pen(platform::Pen{platform::LineStyle::solid, 2, platform::rgb(180, 210, 255)});
  dc.select_brush(platform::Brush{false, platform::rgb(90, 140, 210)});
  // The lens: two circular arcs approximated by a polygon of its outline.
  dc.polygon({{150, 80}, {162, 120}, {166, 170}, {162, 220}, {150, 260}, {138, 220}, {134, 170}, {138, 120}});
  dc.select_pen(platform::Pen{platform::LineStyle::solid, 1, platform::rgb(255, 220, 120)});
  for (const int height : {110, 170, 230}) dc.polyline({{20, height}, {150, height}, {290, 170}});
}

void paint_about(platform::Window w) {
  platform::Painting painting(w);
  platform::DeviceContext& dc = painting.dc();
  paint_artwork(dc);
  platform::FontSpec bold;
  bold.face = "Arial";
  bold.height = -11;
  bold.weight = 700;
  dc.select_font(platform::Font(bold));
  dc.set_text_colour(platform::rgb(255, 255, 255));
  dc.set_background_mode(platform::BackgroundMode::transparent);
  dc.set_text_align(platform::TextAlign::baseline);
  // The texts stand right of the picture, broken into lines that end short of the edge.
  const auto measure = [&dc](const std::string& t) { return dc.text_width(t); };
  const std::string texts[] = {version_text(), about_notice};
  int baseline = text_top;
  for (const std::string& text : texts) {
    for (const std::string& line : fit_lines(text, about_width - text_left - text_margin, measure)) {
      dc.text_out({text_left, baseline}, line);
      baseline += line_step;
    }
    baseline += paragraph_gap;
  }
}

void close_about() {
  if (!about) return;
  if (main_window) platform::enable_window(main_window, true);
  const platform::Window w = about;
  about = platform::no_window;
  platform::destroy_window(w);
}

std::intptr_t about_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  switch (code) {
    case platform::msg_paint: paint_about(w); return 0;
    case platform::msg_key_down:
    case platform::msg_left_down:
    case platform::msg_right_down:
    case platform::msg_middle_down:
    case platform::msg_close: close_about(); return 0;
    default: return platform::default_window_procedure(w, code, param, extra);
  }
}

}  // namespace

int about_window() {
  static const bool registered = platform::register_class({about_class, about_procedure, 0, platform::rgb(24, 40, 72)});
  if (!registered || about) return 0;
  const platform::Rect screen = platform::screen_rect();
  platform::CreateParams p;
  p.class_name = about_class;
  p.title = about_title;
  p.style = platform::style_popup | platform::style_topmost;
  p.parent = main_window;
  p.rect = {(screen.width() - about_width) / 2, (screen.height() - about_height) / 2,
            (screen.width() + about_width) / 2, (screen.height() + about_height) / 2};
  about = platform::create_window(p);
  if (!about) return 0;
  if (main_window) platform::enable_window(main_window, false);
  if (platform::is_headless()) {
    // Nobody sees the window: it paints, its texts go to the terminal and it closes at once.
    platform::invalidate(about);
    platform::update_window(about);
    std::fprintf(stderr, "%s: %s\n%s\n", about_title, version_text().c_str(), about_notice);
    close_about();
    return 0;
  }
  platform::show_window(about, platform::show_normal);
  platform::update_window(about);
  return 0;
}
