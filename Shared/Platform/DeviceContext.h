// Drawing with a selected pen, brush and font, over QPainter. A device context draws into
// a window's canvas, a bitmap, or any Qt paint device (printer, picture export); the
// drawing state stays with the object between calls, as the text and graphics code expects.
#pragma once

#include "Platform/Geometry.h"
#include "Platform/Messages.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QPaintDevice;
class QImage;
class QFont;
class QPainter;

namespace platform {

enum class LineStyle { solid, dash, dot, dash_dot, dash_dot_dot, none };

struct Pen {
  LineStyle style = LineStyle::solid;
  int width = 0;  // 0 and 1: one pixel whatever the transform
  Colour colour = 0;
  bool operator==(const Pen&) const = default;
};

struct Brush {
  bool hollow = false;
  Colour colour = rgb(255, 255, 255);
  bool operator==(const Brush&) const = default;
};
constexpr Brush hollow_brush{true, 0};

struct FontSpec {
  int height = 0;      // < 0: character height; > 0: cell height; 0: a default size
  int width = 0;       // average character width, 0 for the font's own
  int escapement = 0;  // tenths of a degree, counter-clockwise
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  bool fixed_pitch = false;
  std::string face;
};

struct TextMetrics {
  int height = 0;  // ascent + descent
  int ascent = 0;
  int descent = 0;
  int internal_leading = 0;
  int external_leading = 0;
  int average_char_width = 0;
  int max_char_width = 0;
};

class Font {
 public:
  explicit Font(const FontSpec& spec);
  ~Font();
  Font(const Font&);
  Font& operator=(const Font&);
  const FontSpec& spec() const { return spec_; }
  TextMetrics metrics() const;
  int text_width(std::string_view text) const;
  const QFont& qfont() const;

 private:
  FontSpec spec_;
  mutable std::mutex making_;
  mutable std::unique_ptr<QFont> font_;
};

enum class StockFont { system, fixed_system, fixed, variable, gui };
// The description alone costs nothing; a Font made of it sizes itself against the installed fonts.
FontSpec stock_font_spec(StockFont which);
Font stock_font(StockFont which);

// Headless runs use fixed metrics: a font of character height e has cell height
// h = (6e + 2) / 5 (a cell height h gives e = (5h + 3) / 6); every character is
// (3h + 2) / 5 pixels wide, the ascent is (4h + 2) / 5; text is laid out cell by cell.
bool deterministic_font_metrics();

enum class TextAlign { top, baseline, bottom };
enum class BackgroundMode { opaque, transparent };
enum class RasterOp { copy, exclusive_or, invert };

class Bitmap;
struct PixelTarget;

class DeviceContext {
 public:
  // A context over a paint device the caller keeps alive (bitmap, printer, picture).
  explicit DeviceContext(QPaintDevice* device);
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  Pen select_pen(const Pen& p);  // each returns what was selected before
  Brush select_brush(const Brush& b);
  Font select_font(const Font& f);
  const Pen& pen() const { return pen_; }
  const Brush& brush() const { return brush_; }
  const Font& font() const { return *font_; }
  Colour set_text_colour(Colour c);
  Colour set_background_colour(Colour c);
  Colour text_colour() const { return text_colour_; }
  Colour background_colour() const { return background_colour_; }
  BackgroundMode set_background_mode(BackgroundMode m);
  TextAlign set_text_align(TextAlign a);
  RasterOp set_raster_op(RasterOp op);

  // Drawing is limited to this rectangle (in addition to a painting's invalid region).
  void set_clip(std::optional<Rect> r);
  std::optional<Rect> clip() const { return clip_; }

  void move_to(Point p);
  void line_to(Point p);  // the last pixel is not drawn, the next line starts there
  Point position() const { return position_; }
  void polyline(const std::vector<Point>& pts);
  // Each point as move_to(p), line_to(p + (1, 0)) in one painting: many dots cost one
  // painter set-up, not one each. The position ends after the last.
  void dots(const std::vector<Point>& pts);
  void polygon(const std::vector<Point>& pts);  // outline with the pen, filled with the brush
  void rectangle(Rect r);
  void ellipse(Rect r);
  void fill_rect(Rect r, const Brush& b);
  // Every rectangle filled in one drawing (a table's cell frames): one painter set-up.
  void fill_rects(std::span<const Rect> rs, const Brush& b);
  void pattern_fill(Rect r);  // fills with the selected brush, no outline
  void set_pixel(Point p, Colour c);
  Colour pixel(Point p) const;
  // A dotted rectangle drawn by inverting: drawing it twice removes it.
  void focus_rect(Rect r);

  // Text at x, y by the alignment; an opaque background fills the text's cells.
  void text_out(Point at, std::string_view text);
  // Text whose every character stands at the column of its first byte, columns `column`
  // pixels apart, whatever the font's own advances: a table's run of text in one drawing,
  // where the table counts its columns in bytes.
  void text_out_in_columns(Point at, std::string_view text, int column);
  int text_width(std::string_view text) const;
  TextMetrics text_metrics() const;

  void draw_bitmap(const Bitmap& b, Point at);
  void blit(Rect dest, const Bitmap& src, Point src_origin, RasterOp op = RasterOp::copy);
  // The source may be this context itself.
  void blit(Rect dest, const DeviceContext& src, Point src_origin, RasterOp op = RasterOp::copy);

  // Takes over another context's selections, colours, modes, clip and position.
  void copy_state_from(const DeviceContext& other);

  QPaintDevice* device() const;
  // Names the present pixels of the image drawn into: every write to them, through any
  // context or painter, gives a new name. 0 when the device is not an image.
  long long image_key() const;
  // For a device made at its first use (a window's canvas): f makes it, and runs before
  // every use of the device, so it must do nothing once the device is there.
  void set_device_maker(std::function<void()> f) { make_device_ = std::move(f); }
  // Set while a painting draws through this context: limits drawing to the invalid area.
  void set_paint_region(std::optional<std::vector<Rect>> region);
  // While set, drawing goes through this open painter instead of one per operation: a
  // printer's document ends when its painter does.
  void set_painter(QPainter* painter) { held_ = painter; }
  QPainter* painter() const { return held_; }
  // Called after every drawing operation (a window canvas then refreshes the screen).
  void set_on_draw(std::function<void()> f) { on_draw_ = std::move(f); }

 private:
  struct KnownFill;
  // Draws through a painter; touched(tiles) marks what the drawing may have set, and
  // drawings that pass nothing leave the whole image unknown.
  template <class F, class T = std::nullptr_t>
  void paint(F&& draw, T&& touched = nullptr);
  // Whether the image holds only the colour this context last filled it with, outside
  // the tiles marked since: nothing else has written to it meanwhile.
  bool fill_known() const;
  // After a write that began with fill_known() as known: marks it, or forgets the fill.
  template <class T>
  void note_write(bool known, T&& touched);
  // A text of the given width at `at` by the alignment, its background as the mode says;
  // glyphs(painter, baseline) draws the characters from x 0.
  template <class F>
  void draw_text(Point at, int width, F&& glyphs);
  // Fills an image whole with c straight into its pixels, and only the tiles written
  // since when it already was; false (nothing done) when only a painter may fill r.
  bool fill_whole_image(Rect r, Colour c);
  // Fills each rectangle with c straight into the image's pixels, as the painter would;
  // false (nothing done) when only a painter can.
  bool fill_image_rects(std::span<const Rect> rs, Colour c);
  // Where one-pixel pens of colour c may set pixels straight into the image, as painting
  // would; false when only a painter can.
  bool direct_pixels(PixelTarget& target, Colour c) const;
  // Sets single pixels straight into an image when that is what painting would do;
  // false (nothing done) when only a painter can.
  bool set_image_pixels(std::span<const Point> pts, Colour c);
  QPaintDevice* device_;
  Pen pen_;
  Brush brush_;
  std::unique_ptr<Font> font_;
  Colour text_colour_ = 0;
  Colour background_colour_ = rgb(255, 255, 255);
  BackgroundMode background_mode_ = BackgroundMode::opaque;
  TextAlign align_ = TextAlign::top;
  RasterOp raster_op_ = RasterOp::copy;
  std::optional<Rect> clip_;
  std::optional<std::vector<Rect>> paint_region_;
  Point position_;
  std::function<void()> on_draw_;
  std::function<void()> make_device_;
  QPainter* held_ = nullptr;
  std::unique_ptr<KnownFill> fill_;
};

// An off-screen picture: pictures loaded from files, memory bitmaps, frame buffers.
class Bitmap {
 public:
  Bitmap(int width, int height, Colour fill = rgb(255, 255, 255));
  explicit Bitmap(const std::string& file);  // PNG, BMP...; empty when it cannot be read
  ~Bitmap();
  Bitmap(const Bitmap&);
  Bitmap& operator=(const Bitmap&);
  bool empty() const;
  int width() const;
  int height() const;
  QImage& image() { return *image_; }
  const QImage& image() const { return *image_; }
  bool save_png(const std::string& file) const;

 private:
  std::unique_ptr<QImage> image_;
};

}  // namespace platform
