#include "Platform/DeviceContext.h"
#include "Platform/SaveFile.h"
#include "Platform/dirty_tiles.h"
#include "Platform/pixel_lines.h"

#include <QBuffer>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <optional>
#include <type_traits>

namespace platform {

namespace {

QColor qcolour(Colour c) { return QColor(red_of(c), green_of(c), blue_of(c)); }

// The glyphs of s, character k at x offset xs[k], in a single run: as drawing them one by
// one places them, at a fraction of the cost. False (nothing drawn) when a character needs
// another font than f's own or f draws lines of its own, which only the one-by-one drawing does.
bool draw_glyph_run(QPainter& p, const QFont& f, const QString& s, const QList<int>& xs, int baseline) {
  if (f.underline() || f.strikeOut() || f.overline()) return false;
  const QRawFont raw = QRawFont::fromFont(f);
  if (!raw.isValid()) return false;
  const QList<uint> characters = s.toUcs4();
  const QList<quint32> glyphs = raw.glyphIndexesForString(s);
  if (glyphs.size() != characters.size() || glyphs.size() != xs.size()) return false;
  QList<QPointF> positions;
  positions.reserve(glyphs.size());
  for (qsizetype k = 0; k < glyphs.size(); ++k) {
    if (glyphs[k] == 0 && characters[k] != 0) return false;
    positions.append(QPointF(static_cast<qreal>(xs[k]), baseline));
  }
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  p.drawGlyphRun(QPointF(0, 0), run);
  return true;
}

// Character k of s at x offset xs[k] on the baseline.
void draw_placed(QPainter& p, const QFont& f, const QString& s, const QList<int>& xs, int baseline) {
  if (draw_glyph_run(p, f, s, xs, baseline)) return;
  qsizetype k = 0;
  for (char32_t c : s.toUcs4()) p.drawText(QPoint(xs[k++], baseline), QString::fromUcs4(&c, 1));
}

QRect qrect(Rect r) { return QRect(r.left, r.top, r.width(), r.height()); }

QPen make_qpen(const Pen& p) {
  if (p.style == LineStyle::none) return QPen(Qt::NoPen);
  QPen q(qcolour(p.colour));
  q.setWidth(p.width <= 1 ? 0 : p.width);
  q.setCapStyle(p.width <= 1 ? Qt::FlatCap : Qt::RoundCap);
  q.setJoinStyle(Qt::MiterJoin);
  // Patterns in pixels, the classic ones; wide pens are always solid.
  if (p.width <= 1) {
    switch (p.style) {
      case LineStyle::dash: q.setDashPattern({18, 6}); break;
      case LineStyle::dot: q.setDashPattern({3, 3}); break;
      case LineStyle::dash_dot: q.setDashPattern({9, 6, 3, 6}); break;
      case LineStyle::dash_dot_dot: q.setDashPattern({9, 3, 3, 3, 3, 3}); break;
      default: break;
    }
  }
  return q;
}

QBrush make_qbrush(const Brush& b) { return b.hollow ? QBrush(Qt::NoBrush) : QBrush(qcolour(b.colour)); }

QPainter::CompositionMode composition(RasterOp op) {
  switch (op) {
    case RasterOp::exclusive_or: return QPainter::RasterOp_SourceXorDestination;
    case RasterOp::invert: return QPainter::RasterOp_NotDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

QImage* as_image(QPaintDevice* d) { return d && d->devType() == QInternal::Image ? static_cast<QImage*>(d) : nullptr; }

// How far beyond its points a pen may set pixels: a wide pen's round ends and mitred
// corners reach out by about its width.
int pen_reach(const Pen& p) { return p.width <= 1 ? 2 : 2 * p.width + 2; }

Rect widened(Rect r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// Each segment on its own: the box of a whole curve across a plot would mark the plot.
void mark_path(DirtyTiles& tiles, std::span<const Point> pts, int by) {
  if (pts.size() == 1) tiles.mark_segment(pts[0], pts[0], by);
  for (size_t i = 1; i < pts.size(); ++i) tiles.mark_segment(pts[i - 1], pts[i], by);
}

Rect bounding(std::span<const Point> pts, int by) {
  Rect r{pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1};
  for (const Point& p : pts)
    r = {std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x + 1), std::max(r.bottom, p.y + 1)};
  return widened(r, by);
}

}  // namespace

DeviceContext::DeviceContext(QPaintDevice* device)
    : device_(device), font_(std::make_unique<Font>(stock_font(StockFont::system))) {}

struct DeviceContext::KnownFill {
  Colour colour;
  long long key;  // the image's cache key after this context's last write
  DirtyTiles tiles;
};

DeviceContext::~DeviceContext() = default;

QPaintDevice* DeviceContext::device() const {
  if (make_device_) make_device_();
  return device_;
}

long long DeviceContext::image_key() const {
  const QImage* img = as_image(device());
  return img ? img->cacheKey() : 0;
}

bool DeviceContext::fill_known() const {
  const QImage* img = fill_ ? as_image(device()) : nullptr;
  return img && img->cacheKey() == fill_->key;
}

template <class T>
void DeviceContext::note_write(bool known, T&& touched) {
  if (!fill_) return;
  if constexpr (std::is_same_v<std::decay_t<T>, std::nullptr_t>) {
    fill_.reset();
  } else {
    // Any write through the image's pixels changes its key: one that did not come
    // from here shows as a key this context did not leave.
    if (!known) {
      fill_.reset();
      return;
    }
    touched(fill_->tiles);
    fill_->key = as_image(device())->cacheKey();
  }
}

bool DeviceContext::fill_whole_image(Rect r, Colour c) {
  const QImage* img = as_image(device());
  if (!img || r.left > 0 || r.top > 0 || r.right < img->width() || r.bottom < img->height()) return false;
  const bool known = fill_known() && fill_->colour == c;
  PixelTarget t;
  if (!direct_pixels(t, c) || t.bounds != Rect{0, 0, t.width, t.height}) return false;
  // The C library's wide-character fill stores 32-bit words many at a time; a plain loop
  // stores them one by one. The short lines of the tiles a plot wrote (16 words, some
  // thousand of them after a spot display) go four words to a store without a call each,
  // which took a spot display's clearing some 4 % of its time.
  static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
  constexpr int short_line = 64;
  std::uint32_t four[4];
  std::fill_n(four, 4, t.value);
  const auto fill = [&t, &four](Rect part) {
    const int n = part.width();
    for (int y = part.top; y < part.bottom; ++y) {
      std::uint32_t* line = t.bits + static_cast<long>(y) * t.words_per_line + part.left;
      if (n > short_line) {
        std::wmemset(reinterpret_cast<wchar_t*>(line), static_cast<wchar_t>(t.value), static_cast<size_t>(n));
        continue;
      }
      int x = 0;
      for (; x + 4 <= n; x += 4) std::memcpy(line + x, four, sizeof four);
      for (; x < n; ++x) line[x] = t.value;
    }
  };
  if (known) {
    fill_->tiles.for_each_run(fill);
    fill_->tiles.clear();
  } else {
    fill(Rect{0, 0, t.width, t.height});
    fill_ = std::make_unique<KnownFill>(KnownFill{c, 0, DirtyTiles(t.width, t.height)});
  }
  fill_->key = img->cacheKey();
  if (on_draw_) on_draw_();
  return true;
}

template <class F, class T>
void DeviceContext::paint(F&& draw, T&& touched) {
  QPaintDevice* const target = device();
  if (!target || target->width() <= 0) return;
  const bool known = fill_known();
  std::optional<QPainter> own;
  QPainter* p = held_;
  if (p) p->save();
  else p = &own.emplace(target);
  if (paint_region_) {
    QRegion region;
    for (const Rect& r : *paint_region_) region += qrect(r);
    p->setClipRegion(region);
  }
  if (clip_) p->setClipRect(qrect(*clip_), paint_region_ ? Qt::IntersectClip : Qt::ReplaceClip);
  else if (held_ && !paint_region_) p->setClipping(false);
  p->setCompositionMode(composition(raster_op_));
  p->setPen(make_qpen(pen_));
  p->setBrush(make_qbrush(brush_));
  p->setFont(font_->qfont());
  draw(*p);
  if (held_) p->restore();
  else p->end();
  note_write(known, touched);
  if (on_draw_) on_draw_();
}

bool DeviceContext::direct_pixels(PixelTarget& target, Colour c) const {
  // Only a plain copy into an opaque image no open painter or painting region holds:
  // there one-pixel pens set exactly the pixel's colour and nothing else.
  QImage* img = as_image(device());
  if (!img || img->isNull() || held_ || paint_region_ || raster_op_ != RasterOp::copy ||
      img->format() != QImage::Format_RGB32)
    return false;
  Rect bounds{0, 0, img->width(), img->height()};
  if (clip_) {
    // The painter takes a clip given right to left or bottom to top as its mirror.
    const auto [left, right] = std::minmax(clip_->left, clip_->right);
    const auto [top, bottom] = std::minmax(clip_->top, clip_->bottom);
    bounds.left = std::max(bounds.left, left);
    bounds.top = std::max(bounds.top, top);
    bounds.right = std::min(bounds.right, right);
    bounds.bottom = std::min(bounds.bottom, bottom);
  }
  target = {reinterpret_cast<std::uint32_t*>(img->bits()),
            static_cast<int>(img->bytesPerLine() / 4),
            img->width(),
            img->height(),
            bounds,
            qRgb(red_of(c), green_of(c), blue_of(c))};
  return true;
}

bool DeviceContext::set_image_pixels(std::span<const Point> pts, Colour c) {
  // What the painter's one-pixel pen sets for each point, without its set-up and
  // rasteriser (a thousand times a dot's own cost).
  const bool known = fill_known();
  PixelTarget t;
  if (!direct_pixels(t, c)) return false;
  // Each point's tile marked as it is set: a spot display sets thousands.
  DirtyTiles* const tiles = fill_ && known ? &fill_->tiles : nullptr;
  for (const Point& p : pts) {
    if (t.bounds.contains(p)) t.bits[static_cast<long>(p.y) * t.words_per_line + p.x] = t.value;
    if (tiles) tiles->mark_point(p);
  }
  note_write(known, [](DirtyTiles&) {});
  if (on_draw_) on_draw_();
  return true;
}

Pen DeviceContext::select_pen(const Pen& p) { return std::exchange(pen_, p); }
Brush DeviceContext::select_brush(const Brush& b) { return std::exchange(brush_, b); }
Font DeviceContext::select_font(const Font& f) {
  Font before = *font_;
  *font_ = f;
  return before;
}
Colour DeviceContext::set_text_colour(Colour c) { return std::exchange(text_colour_, c); }
Colour DeviceContext::set_background_colour(Colour c) { return std::exchange(background_colour_, c); }
BackgroundMode DeviceContext::set_background_mode(BackgroundMode m) { return std::exchange(background_mode_, m); }
TextAlign DeviceContext::set_text_align(TextAlign a) { return std::exchange(align_, a); }
RasterOp DeviceContext::set_raster_op(RasterOp op) { return std::exchange(raster_op_, op); }
void DeviceContext::set_clip(std::optional<Rect> r) { clip_ = r; }
void DeviceContext::set_paint_region(std::optional<std::vector<Rect>> region) { paint_region_ = std::move(region); }

void DeviceContext::copy_state_from(const DeviceContext& o) {
  pen_ = o.pen_;
  brush_ = o.brush_;
  *font_ = *o.font_;
  text_colour_ = o.text_colour_;
  background_colour_ = o.background_colour_;
  background_mode_ = o.background_mode_;
  align_ = o.align_;
  raster_op_ = o.raster_op_;
  clip_ = o.clip_;
  position_ = o.position_;
}

void DeviceContext::move_to(Point p) { position_ = p; }

void DeviceContext::line_to(Point to) {
  const Point from = position_;
  position_ = to;
  if (pen_.style == LineStyle::none) return;
  paint([&](QPainter& p) { p.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y)); },
        [&](DirtyTiles& tiles) { tiles.mark_segment(from, to, pen_reach(pen_)); });
}

void DeviceContext::dots(const std::vector<Point>& pts) {
  if (pts.empty()) return;
  position_ = {pts.back().x + 1, pts.back().y};
  if (pen_.style == LineStyle::none) return;
  if (pen_.style == LineStyle::solid && pen_.width <= 1 && set_image_pixels(pts, pen_.colour)) return;
  QVector<QLine> lines;
  lines.reserve(static_cast<qsizetype>(pts.size()));
  for (const Point& pt : pts) lines << QLine(pt.x, pt.y, pt.x + 1, pt.y);
  paint([&](QPainter& p) { p.drawLines(lines); },
        [&](DirtyTiles& tiles) {
          for (const Point& pt : pts) tiles.mark_segment(pt, {pt.x + 1, pt.y}, pen_reach(pen_));
        });
}

void DeviceContext::polyline(const std::vector<Point>& pts) {
  if (pts.size() < 2 || pen_.style == LineStyle::none) return;
  const bool known = fill_known();
  PixelTarget t;
  if (pen_.style == LineStyle::solid && pen_.width <= 1 && direct_pixels(t, pen_.colour) &&
      t.width <= largest_pixel_line_image && t.height <= largest_pixel_line_image) {
    stroke_polyline(t, pts);
    note_write(known, [&](DirtyTiles& tiles) { mark_path(tiles, pts, 2); });
    if (on_draw_) on_draw_();
    return;
  }
  QPolygon poly;
  for (const Point& pt : pts) poly << QPoint(pt.x, pt.y);
  paint([&](QPainter& p) { p.drawPolyline(poly); }, [&](DirtyTiles& tiles) { mark_path(tiles, pts, pen_reach(pen_)); });
}

void DeviceContext::polygon(const std::vector<Point>& pts) {
  if (pts.size() < 2) return;
  QPolygon poly;
  for (const Point& pt : pts) poly << QPoint(pt.x, pt.y);
  paint([&](QPainter& p) { p.drawPolygon(poly, Qt::OddEvenFill); },
        [&](DirtyTiles& tiles) { tiles.mark(bounding(pts, pen_reach(pen_))); });
}

void DeviceContext::rectangle(Rect r) {
  // The outline lies inside the rectangle, right and bottom edges excluded.
  paint([&](QPainter& p) { p.drawRect(QRect(r.left, r.top, r.width() - 1, r.height() - 1)); },
        [&](DirtyTiles& tiles) { tiles.mark(widened(r, pen_reach(pen_))); });
}

void DeviceContext::ellipse(Rect r) {
  paint([&](QPainter& p) { p.drawEllipse(QRect(r.left, r.top, r.width() - 1, r.height() - 1)); },
        [&](DirtyTiles& tiles) { tiles.mark(widened(r, pen_reach(pen_))); });
}

bool DeviceContext::fill_image_rects(std::span<const Rect> rs, Colour c) {
  // The painter's set-up costs some thousands of instructions a fill, while a table row's
  // frames and rules are a few dozen pixels each.
  const bool known = fill_known();
  PixelTarget t;
  if (!direct_pixels(t, c)) return false;
  static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
  for (const Rect& r : rs) {
    const int left = std::max(r.left, t.bounds.left), right = std::min(r.right, t.bounds.right);
    if (r.empty() || left >= right) continue;
    for (int y = std::max(r.top, t.bounds.top); y < std::min(r.bottom, t.bounds.bottom); ++y)
      std::wmemset(reinterpret_cast<wchar_t*>(t.bits + static_cast<long>(y) * t.words_per_line + left),
                   static_cast<wchar_t>(t.value), static_cast<size_t>(right - left));
  }
  note_write(known, [&](DirtyTiles& tiles) {
    for (const Rect& r : rs)
      if (!r.empty()) tiles.mark(r);
  });
  if (on_draw_) on_draw_();
  return true;
}

void DeviceContext::fill_rect(Rect r, const Brush& b) {
  if (b.hollow || r.empty() || fill_whole_image(r, b.colour) || fill_image_rects(std::span(&r, 1), b.colour)) return;
  paint([&](QPainter& p) { p.fillRect(qrect(r), qcolour(b.colour)); }, [&](DirtyTiles& tiles) { tiles.mark(r); });
}

void DeviceContext::fill_rects(std::span<const Rect> rs, const Brush& b) {
  if (b.hollow || rs.empty() || fill_image_rects(rs, b.colour)) return;
  const QColor colour = qcolour(b.colour);
  paint(
      [&](QPainter& p) {
        for (const Rect& r : rs)
          if (!r.empty()) p.fillRect(qrect(r), colour);
      },
      [&](DirtyTiles& tiles) {
        for (const Rect& r : rs)
          if (!r.empty()) tiles.mark(r);
      });
}

void DeviceContext::pattern_fill(Rect r) { fill_rect(r, brush_); }

void DeviceContext::set_pixel(Point pt, Colour c) {
  if (set_image_pixels(std::span<const Point>(&pt, 1), c)) return;
  paint([&](QPainter& p) { p.fillRect(QRect(pt.x, pt.y, 1, 1), qcolour(c)); },
        [&](DirtyTiles& tiles) { tiles.mark_segment(pt, pt, 0); });
}

Colour DeviceContext::pixel(Point p) const {
  QImage* img = as_image(device());
  if (!img || !img->valid(p.x, p.y)) return 0;
  const QRgb c = img->pixel(p.x, p.y);
  return rgb(qRed(c), qGreen(c), qBlue(c));
}

void DeviceContext::focus_rect(Rect r) {
  QImage* img = as_image(device());
  if (!img || r.empty()) return;
  const bool known = fill_known();
  // Every other pixel of the border, inverted; drawn twice it is gone.
  auto flip = [&](int x, int y) {
    if (!img->valid(x, y)) return;
    if (clip_ && !clip_->contains({x, y})) return;
    if (paint_region_) {
      bool inside = false;
      for (const Rect& part : *paint_region_) inside = inside || part.contains({x, y});
      if (!inside) return;
    }
    img->setPixel(x, y, img->pixel(x, y) ^ 0x00ffffff);
  };
  for (int x = r.left; x < r.right; x += 2) {
    flip(x, r.top);
    if (r.bottom - 1 != r.top) flip(x, r.bottom - 1);
  }
  for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
    flip(r.left, y);
    if (r.right - 1 != r.left) flip(r.right - 1, y);
  }
  note_write(known, [&](DirtyTiles& tiles) { tiles.mark(r); });
  if (on_draw_) on_draw_();
}

TextMetrics DeviceContext::text_metrics() const { return font_->metrics(); }
int DeviceContext::text_width(std::string_view text) const { return font_->text_width(text); }

template <class F>
void DeviceContext::draw_text(Point at, int width, F&& glyphs) {
  const TextMetrics m = font_->metrics();
  const int top = align_ == TextAlign::top ? at.y : align_ == TextAlign::baseline ? at.y - m.ascent : at.y - m.height;
  const double angle = font_->spec().escapement / 10.0;
  paint([&](QPainter& p) {
    p.translate(at.x, at.y);
    p.rotate(-angle);
    const int y0 = top - at.y;
    if (background_mode_ == BackgroundMode::opaque)
      p.fillRect(QRect(0, y0, width, m.height), qcolour(background_colour_));
    p.setPen(qcolour(text_colour_));
    glyphs(p, y0 + m.ascent);
  });
}

void DeviceContext::text_out(Point at, std::string_view text) {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (!deterministic_font_metrics() && !font_->spec().fixed_pitch) {
    draw_text(at, font_->text_width(text), [&](QPainter& p, int baseline) { p.drawText(QPoint(0, baseline), s); });
    return;
  }
  // Cell by cell, so that layout does not depend on the glyphs installed, nor
  // columns on the fractions of a pixel the font's own advance has.
  const int cell = font_->text_width("x");
  QList<int> xs(s.toUcs4().size());
  for (qsizetype k = 0; k < xs.size(); ++k) xs[k] = static_cast<int>(k) * cell;
  draw_text(at, font_->text_width(text),
            [&](QPainter& p, int baseline) { draw_placed(p, font_->qfont(), s, xs, baseline); });
}

void DeviceContext::text_out_in_columns(Point at, std::string_view text, int column) {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QList<int> xs;
  xs.reserve(s.size());
  for (std::size_t b = 0; b < text.size(); ++b)
    if ((static_cast<unsigned char>(text[b]) & 0xC0) != 0x80) xs.append(static_cast<int>(b) * column);
  // Bytes that are no UTF-8 decode to characters of their own: those take a column each.
  if (const qsizetype n = s.toUcs4().size(); n != xs.size()) {
    xs.resize(n);
    for (qsizetype k = 0; k < n; ++k) xs[k] = static_cast<int>(k) * column;
  }
  draw_text(at, static_cast<int>(text.size()) * column,
            [&](QPainter& p, int baseline) { draw_placed(p, font_->qfont(), s, xs, baseline); });
}

void DeviceContext::draw_bitmap(const Bitmap& b, Point at) {
  paint([&](QPainter& p) { p.drawImage(QPoint(at.x, at.y), b.image()); },
        [&](DirtyTiles& tiles) { tiles.mark(rect_of_size(at.x, at.y, b.width(), b.height())); });
}

void DeviceContext::blit(Rect dest, const Bitmap& src, Point origin, RasterOp op) {
  const RasterOp before = std::exchange(raster_op_, op);
  paint(
      [&](QPainter& p) {
        p.drawImage(qrect(dest), src.image(), QRect(origin.x, origin.y, dest.width(), dest.height()));
      },
      [&](DirtyTiles& tiles) { tiles.mark(dest); });
  raster_op_ = before;
}

void DeviceContext::blit(Rect dest, const DeviceContext& src, Point origin, RasterOp op) {
  QImage* img = as_image(src.device());
  if (!img) return;
  // Copy first: source and destination may be the same canvas.
  const QImage part = img->copy(origin.x, origin.y, dest.width(), dest.height());
  const RasterOp before = std::exchange(raster_op_, op);
  paint([&](QPainter& p) { p.drawImage(QPoint(dest.left, dest.top), part); },
        [&](DirtyTiles& tiles) { tiles.mark(rect_of_size(dest.left, dest.top, part.width(), part.height())); });
  raster_op_ = before;
}

Bitmap::Bitmap(int width, int height, Colour fill)
    : image_(std::make_unique<QImage>(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32)) {
  image_->fill(qcolour(fill));
}

Bitmap::Bitmap(const std::string& file) : image_(std::make_unique<QImage>()) {
  QImage loaded(QString::fromStdString(file));
  if (!loaded.isNull()) *image_ = loaded.convertToFormat(QImage::Format_RGB32);
}

Bitmap::~Bitmap() = default;
Bitmap::Bitmap(const Bitmap& o) : image_(std::make_unique<QImage>(*o.image_)) {}
Bitmap& Bitmap::operator=(const Bitmap& o) {
  *image_ = *o.image_;
  return *this;
}
bool Bitmap::empty() const { return image_->isNull(); }
int Bitmap::width() const { return image_->width(); }
int Bitmap::height() const { return image_->height(); }
// Written whole as every saved file is: a save cut short leaves the old picture, and a FIFO
// named as the picture is never opened (waiting for a reader for good).
bool Bitmap::save_png(const std::string& file) const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image_->save(&buffer, "PNG")) return false;
  return save_file(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace platform
