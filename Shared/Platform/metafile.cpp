#include "Platform/Metafile.h"

#include "Platform/DeviceContext.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace platform {

namespace {

// Windows metafile record functions.
enum : std::uint16_t {
  wmf_eof = 0x0000,
  wmf_realize_palette = 0x0035,
  wmf_create_palette = 0x00F7,
  wmf_set_bk_mode = 0x0102,
  wmf_set_map_mode = 0x0103,
  wmf_select_object = 0x012D,
  wmf_set_text_align = 0x012E,
  wmf_delete_object = 0x01F0,
  wmf_set_text_colour = 0x0209,
  wmf_set_window_org = 0x020B,
  wmf_set_window_ext = 0x020C,
  wmf_select_palette = 0x0234,
  wmf_create_pen = 0x02FA,
  wmf_create_font = 0x02FB,
  wmf_create_brush = 0x02FC,
  wmf_polygon = 0x0324,
  wmf_polyline = 0x0325,
  wmf_ellipse = 0x0418,
  wmf_rectangle = 0x041B,
  wmf_set_pixel = 0x041F,
  wmf_text_out = 0x0521,
  wmf_poly_polygon = 0x0538,
  wmf_stretch_dib = 0x0F43,
};

// Enhanced metafile record types.
enum : std::uint32_t {
  emr_header = 1,
  emr_set_window_ext = 9,
  emr_set_window_org = 10,
  emr_set_viewport_ext = 11,
  emr_eof = 14,
  emr_set_pixel = 15,
  emr_set_map_mode = 17,
  emr_set_bk_mode = 18,
  emr_set_text_align = 22,
  emr_set_text_colour = 24,
  emr_select_object = 37,
  emr_create_pen = 38,
  emr_create_brush = 39,
  emr_delete_object = 40,
  emr_ellipse = 42,
  emr_rectangle = 43,
  emr_select_palette = 48,
  emr_create_palette = 49,
  emr_realize_palette = 52,
  emr_stretch_dibits = 81,
  emr_create_font = 82,
  emr_text_out = 84,
  emr_polygon16 = 86,
  emr_polyline16 = 87,
  emr_poly_polygon16 = 91,
};

constexpr int map_mode_anisotropic = 8;
constexpr int bk_transparent = 1;
constexpr int text_align_baseline = 24;
constexpr std::uint32_t rop_source_copy = 0x00CC0020;
constexpr int pen_null = 5;
constexpr int brush_solid = 0;
constexpr int brush_null = 1;
constexpr std::uint32_t emf_signature = 0x464D4520;
constexpr int emf_header_size = 108;

struct Bytes {
  std::vector<std::uint8_t> b;
  void u8(int v) { b.push_back(static_cast<std::uint8_t>(v)); }
  void u16(int v) {
    u8(v & 0xff);
    u8((v >> 8) & 0xff);
  }
  void u32(std::uint32_t v) {
    u16(static_cast<int>(v & 0xffff));
    u16(static_cast<int>(v >> 16));
  }
  void i32(int v) { u32(static_cast<std::uint32_t>(v)); }
  void f32(float f) {
    std::uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    u32(v);
  }
  void pad_to(std::size_t multiple) {
    while (b.size() % multiple) u8(0);
  }
  void set32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void append(const std::vector<std::uint8_t>& o) { b.insert(b.end(), o.begin(), o.end()); }
};

int clamp16(double v) { return static_cast<int>(std::clamp(std::lround(v), -32768L, 32767L)); }

std::uint32_t colourref(const QColor& c) {
  return static_cast<std::uint32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

int pen_style(Qt::PenStyle s) {
  switch (s) {
    case Qt::NoPen: return pen_null;
    case Qt::DashLine: return 1;
    case Qt::DotLine: return 2;
    case Qt::DashDotLine: return 3;
    case Qt::DashDotDotLine: return 4;
    default: return 0;
  }
}

struct PenKey {
  int style = 0;
  int width = 0;
  std::uint32_t colour = 0;
  bool operator==(const PenKey&) const = default;
};

struct BrushKey {
  int style = 0;
  std::uint32_t colour = 0;
  bool operator==(const BrushKey&) const = default;
};

struct FontKey {
  int height = 0;
  int escapement = 0;
  int weight = 400;
  bool italic = false;
  std::string face;
  bool operator==(const FontKey&) const = default;
};

// A packed device-independent bitmap of 24 bits per pixel, rows bottom up: its header
// (40 bytes) and its pixels.
struct Dib {
  std::vector<std::uint8_t> header;
  std::vector<std::uint8_t> bits;
};

Dib make_dib(const QImage& source) {
  const QImage img = source.convertToFormat(QImage::Format_RGB32);
  const int w = img.width();
  const int h = img.height();
  const int stride = (w * 3 + 3) / 4 * 4;
  Bytes head;
  head.u32(40);
  head.i32(w);
  head.i32(h);
  head.u16(1);
  head.u16(24);
  head.u32(0);
  head.u32(static_cast<std::uint32_t>(stride * h));
  head.u32(3780);
  head.u32(3780);
  head.u32(0);
  head.u32(0);
  Dib d{std::move(head.b), std::vector<std::uint8_t>(static_cast<std::size_t>(stride * h), 0)};
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(h - 1 - y));
    std::uint8_t* out = d.bits.data() + static_cast<std::size_t>(y * stride);
    for (int x = 0; x < w; ++x) {
      out[3 * x] = static_cast<std::uint8_t>(qBlue(line[x]));
      out[3 * x + 1] = static_cast<std::uint8_t>(qGreen(line[x]));
      out[3 * x + 2] = static_cast<std::uint8_t>(qRed(line[x]));
    }
  }
  return d;
}

}  // namespace

// The record writer of both kinds. Objects are created when a drawing needs a pen, brush
// or font other than the selected one; the one replaced is deleted at once, so the object
// table stays small.
struct Metafile::Recorder {
  class Engine;
  class Device;

  MetafileSetup setup;
  Bytes body;
  int records = 0;
  int max_record_words = 0;
  std::vector<bool> table;
  std::size_t table_peak = 0;
  std::optional<PenKey> pen;
  std::optional<BrushKey> brush;
  std::optional<FontKey> font;
  int pen_slot = -1, brush_slot = -1, font_slot = -1;
  std::optional<std::uint32_t> text_colour;
  int palette_entries = 0;
  bool text_modes_set = false;
  bool finished = false;
  std::unique_ptr<Device> device;
  std::unique_ptr<Engine> engine;

  explicit Recorder(const MetafileSetup& s);
  ~Recorder();

  bool wmf() const { return setup.kind == MetafileKind::windows; }

  // ---- records
  void wmf_record(std::uint16_t function, const std::vector<int>& words) {
    const int size = 3 + static_cast<int>(words.size());
    body.u32(static_cast<std::uint32_t>(size));
    body.u16(function);
    for (int w : words) body.u16(w);
    ++records;
    max_record_words = std::max(max_record_words, size);
  }
  void wmf_record_bytes(std::uint16_t function, const std::vector<std::uint8_t>& params) {
    const int size = 3 + static_cast<int>((params.size() + 1) / 2);
    body.u32(static_cast<std::uint32_t>(size));
    body.u16(function);
    body.append(params);
    body.pad_to(2);
    ++records;
    max_record_words = std::max(max_record_words, size);
  }
  void emr(std::uint32_t type, const std::vector<std::uint8_t>& data) {
    body.u32(type);
    body.u32(static_cast<std::uint32_t>(8 + data.size()));
    body.append(data);
    ++records;
  }
  void emr_words(std::uint32_t type, const std::vector<int>& values) {
    Bytes d;
    for (int v : values) d.i32(v);
    emr(type, d.b);
  }

  int take_slot() {
    // Enhanced metafiles keep handle 0 for the metafile itself.
    std::size_t i = wmf() ? 0 : 1;
    if (table.size() < i) table.resize(i, true);
    while (i < table.size() && table[i]) ++i;
    if (i == table.size()) table.push_back(true);
    table[i] = true;
    table_peak = std::max(table_peak, table.size());
    return static_cast<int>(i);
  }
  void select(int slot) {
    if (wmf()) wmf_record(wmf_select_object, {slot});
    else emr_words(emr_select_object, {slot});
  }
  void release(int slot) {
    if (slot < 0) return;
    if (wmf()) wmf_record(wmf_delete_object, {slot});
    else emr_words(emr_delete_object, {slot});
    table[static_cast<std::size_t>(slot)] = false;
  }

  void use_pen(const PenKey& k) {
    if (pen && *pen == k) return;
    const int slot = take_slot();
    if (wmf()) {
      wmf_record(wmf_create_pen,
                 {k.style, k.width, 0, static_cast<int>(k.colour & 0xffff), static_cast<int>(k.colour >> 16)});
    } else {
      emr_words(emr_create_pen, {slot, k.style, k.width, 0, static_cast<int>(k.colour)});
    }
    select(slot);
    release(pen_slot);
    pen = k;
    pen_slot = slot;
  }
  void use_brush(const BrushKey& k) {
    if (brush && *brush == k) return;
    const int slot = take_slot();
    if (wmf()) {
      wmf_record(wmf_create_brush, {k.style, static_cast<int>(k.colour & 0xffff), static_cast<int>(k.colour >> 16), 0});
    } else {
      emr_words(emr_create_brush, {slot, k.style, static_cast<int>(k.colour), 0});
    }
    select(slot);
    release(brush_slot);
    brush = k;
    brush_slot = slot;
  }
  void use_font(const FontKey& k) {
    if (font && *font == k) return;
    const int slot = take_slot();
    Bytes d;
    if (!wmf()) d.i32(slot);
    auto number = [&](int v) {
      if (wmf()) d.u16(v);
      else d.i32(v);
    };
    number(k.height);
    number(0);
    number(k.escapement);
    number(k.escapement);
    number(k.weight);
    d.u8(k.italic ? 1 : 0);
    d.u8(0);  // underline
    d.u8(0);  // strike-out
    d.u8(0);  // character set
    d.u8(0);  // output precision
    d.u8(0);  // clip precision
    d.u8(0);  // quality
    d.u8(0);  // pitch and family
    const std::string face = k.face.substr(0, 31);
    if (wmf()) {
      for (char c : face) d.u8(static_cast<unsigned char>(c));
      d.u8(0);
      d.pad_to(2);
      wmf_record_bytes(wmf_create_font, d.b);
    } else {
      const std::u16string wide = QString::fromStdString(face).toStdU16String();
      for (int i = 0; i < 32; ++i) d.u16(i < static_cast<int>(wide.size()) ? wide[static_cast<std::size_t>(i)] : 0);
      emr(emr_create_font, d.b);
    }
    select(slot);
    release(font_slot);
    font = k;
    font_slot = slot;
  }

  static void bounds(Bytes& d, const std::vector<QPoint>& pts) {
    int l = 0, t = 0, r = 0, b = 0;
    if (!pts.empty()) {
      l = r = pts[0].x();
      t = b = pts[0].y();
    }
    for (const QPoint& p : pts) {
      l = std::min(l, p.x());
      r = std::max(r, p.x());
      t = std::min(t, p.y());
      b = std::max(b, p.y());
    }
    d.i32(l);
    d.i32(t);
    d.i32(r);
    d.i32(b);
  }

  void poly(bool closed, const std::vector<QPoint>& pts) {
    if (pts.size() < 2) return;
    if (wmf()) {
      std::vector<int> w{static_cast<int>(pts.size())};
      for (const QPoint& p : pts) {
        w.push_back(p.x());
        w.push_back(p.y());
      }
      wmf_record(closed ? wmf_polygon : wmf_polyline, w);
      return;
    }
    Bytes d;
    bounds(d, pts);
    d.u32(static_cast<std::uint32_t>(pts.size()));
    for (const QPoint& p : pts) {
      d.u16(p.x());
      d.u16(p.y());
    }
    emr(closed ? emr_polygon16 : emr_polyline16, d.b);
  }

  void poly_polygon(const std::vector<std::vector<QPoint>>& polys) {
    if (polys.empty()) return;
    if (polys.size() == 1) return poly(true, polys[0]);
    std::vector<QPoint> all;
    for (const auto& p : polys) all.insert(all.end(), p.begin(), p.end());
    if (wmf()) {
      std::vector<int> w{static_cast<int>(polys.size())};
      for (const auto& p : polys) w.push_back(static_cast<int>(p.size()));
      for (const QPoint& p : all) {
        w.push_back(p.x());
        w.push_back(p.y());
      }
      wmf_record(wmf_poly_polygon, w);
      return;
    }
    Bytes d;
    bounds(d, all);
    d.u32(static_cast<std::uint32_t>(polys.size()));
    d.u32(static_cast<std::uint32_t>(all.size()));
    for (const auto& p : polys) d.u32(static_cast<std::uint32_t>(p.size()));
    for (const QPoint& p : all) {
      d.u16(p.x());
      d.u16(p.y());
    }
    emr(emr_poly_polygon16, d.b);
  }

  void box(bool ellipse, const QRect& r) {
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    if (wmf()) wmf_record(ellipse ? wmf_ellipse : wmf_rectangle, {bottom, right, r.top(), r.left()});
    else emr_words(ellipse ? emr_ellipse : emr_rectangle, {r.left(), r.top(), right, bottom});
  }

  void pixel(const QPoint& p, std::uint32_t colour) {
    if (wmf())
      wmf_record(wmf_set_pixel, {static_cast<int>(colour & 0xffff), static_cast<int>(colour >> 16), p.y(), p.x()});
    else emr_words(emr_set_pixel, {p.x(), p.y(), static_cast<int>(colour)});
  }

  void text(const QPoint& at, const QString& s, std::uint32_t colour, int cell_width) {
    if (!text_modes_set) {
      if (wmf()) {
        wmf_record(wmf_set_bk_mode, {bk_transparent});
        wmf_record(wmf_set_text_align, {text_align_baseline});
      } else {
        emr_words(emr_set_bk_mode, {bk_transparent});
        emr_words(emr_set_text_align, {text_align_baseline});
      }
      text_modes_set = true;
    }
    if (!text_colour || *text_colour != colour) {
      if (wmf()) wmf_record(wmf_set_text_colour, {static_cast<int>(colour & 0xffff), static_cast<int>(colour >> 16)});
      else emr_words(emr_set_text_colour, {static_cast<int>(colour)});
      text_colour = colour;
    }
    if (wmf()) {
      const QByteArray bytes = s.toLatin1();
      Bytes d;
      d.u16(static_cast<int>(bytes.size()));
      for (char c : bytes) d.u8(static_cast<unsigned char>(c));
      d.pad_to(2);
      d.u16(at.y());
      d.u16(at.x());
      wmf_record_bytes(wmf_text_out, d.b);
      return;
    }
    const std::u16string wide = s.toStdU16String();
    const auto n = static_cast<std::uint32_t>(wide.size());
    constexpr std::uint32_t string_offset = 76;
    const std::uint32_t dx_offset = string_offset + (n * 2 + 3) / 4 * 4;
    Bytes d;
    bounds(d, {at});
    d.u32(1);  // graphics mode: compatible
    d.f32(0);  // scales unused in that mode
    d.f32(0);
    d.i32(at.x());
    d.i32(at.y());
    d.u32(n);
    d.u32(string_offset);
    d.u32(0);  // options
    for (int i = 0; i < 4; ++i) d.i32(0);
    d.u32(dx_offset);
    for (char16_t c : wide) d.u16(c);
    d.pad_to(4);
    for (std::uint32_t i = 0; i < n; ++i) d.i32(cell_width);
    emr(emr_text_out, d.b);
  }

  void image(const QRect& dest, const QImage& img) {
    if (img.isNull()) return;
    const Dib dib = make_dib(img);
    if (wmf()) {
      Bytes d;
      d.u32(rop_source_copy);
      d.u16(0);  // colours are RGB
      d.u16(img.height());
      d.u16(img.width());
      d.u16(0);
      d.u16(0);
      d.u16(dest.height());
      d.u16(dest.width());
      d.u16(dest.top());
      d.u16(dest.left());
      d.append(dib.header);
      d.append(dib.bits);
      wmf_record_bytes(wmf_stretch_dib, d.b);
      return;
    }
    constexpr std::uint32_t fixed = 80;
    Bytes d;
    bounds(d, {dest.topLeft(), dest.bottomRight()});
    d.i32(dest.left());
    d.i32(dest.top());
    d.i32(0);
    d.i32(0);
    d.i32(img.width());
    d.i32(img.height());
    d.u32(fixed);
    d.u32(static_cast<std::uint32_t>(dib.header.size()));
    d.u32(fixed + static_cast<std::uint32_t>(dib.header.size()));
    d.u32(static_cast<std::uint32_t>(dib.bits.size()));
    d.u32(0);
    d.u32(rop_source_copy);
    d.i32(dest.width());
    d.i32(dest.height());
    d.append(dib.header);
    d.append(dib.bits);
    emr(emr_stretch_dibits, d.b);
  }

  void palette(const std::vector<Colour>& colours) {
    const int slot = take_slot();
    Bytes d;
    if (!wmf()) d.i32(slot);
    d.u16(0x0300);
    d.u16(static_cast<int>(colours.size()));
    for (Colour c : colours) {
      d.u8(red_of(c));
      d.u8(green_of(c));
      d.u8(blue_of(c));
      d.u8(0);
    }
    if (wmf()) {
      wmf_record_bytes(wmf_create_palette, d.b);
      wmf_record(wmf_select_palette, {slot});
      wmf_record(wmf_realize_palette, {});
    } else {
      emr(emr_create_palette, d.b);
      emr_words(emr_select_palette, {slot});
      emr(emr_realize_palette, {});
    }
    palette_entries = static_cast<int>(colours.size());
  }

  void start() {
    const MetafileSetup& s = setup;
    if (wmf()) {
      wmf_record(wmf_set_map_mode, {map_mode_anisotropic});
      wmf_record(wmf_set_window_org, {s.window_origin.y, s.window_origin.x});
      wmf_record(wmf_set_window_ext, {s.window_extent.y, s.window_extent.x});
      return;
    }
    emr_words(emr_set_map_mode, {map_mode_anisotropic});
    emr_words(emr_set_window_org, {s.window_origin.x, s.window_origin.y});
    emr_words(emr_set_window_ext, {s.window_extent.x, s.window_extent.y});
    emr_words(emr_set_viewport_ext, {s.viewport_extent.x, s.viewport_extent.y});
  }

  std::vector<std::uint8_t> wmf_file() {
    wmf_record(wmf_eof, {});
    Bytes out;
    const auto words = static_cast<std::uint32_t>(9 + body.b.size() / 2);
    out.u16(1);       // in memory
    out.u16(9);       // header words
    out.u16(0x0300);  // version
    out.u32(words);
    out.u16(static_cast<int>(table_peak));
    out.u32(static_cast<std::uint32_t>(max_record_words));
    out.u16(0);
    out.append(body.b);
    return out.b;
  }

  std::vector<std::uint8_t> emf_file() {
    emr_words(emr_eof, {0, 16, 20});
    const MetafileSetup& s = setup;
    std::u16string description = QString::fromStdString(s.application).toStdU16String();
    description.push_back(0);
    description += QString::fromStdString(s.picture).toStdU16String();
    description.push_back(0);
    description.push_back(0);
    Bytes text;
    for (char16_t c : description) text.u16(c);
    text.pad_to(4);
    const auto header_bytes = static_cast<std::uint32_t>(emf_header_size + text.b.size());
    Bytes h;
    h.u32(emr_header);
    h.u32(header_bytes);
    h.i32(0);  // bounds: the viewport, inclusive
    h.i32(0);
    h.i32(std::max(0, s.viewport_extent.x - 1));
    h.i32(std::max(0, s.viewport_extent.y - 1));
    h.i32(s.frame.left);
    h.i32(s.frame.top);
    h.i32(s.frame.right);
    h.i32(s.frame.bottom);
    h.u32(emf_signature);
    h.u32(0x10000);
    h.u32(static_cast<std::uint32_t>(header_bytes + body.b.size()));
    h.u32(static_cast<std::uint32_t>(records + 1));
    h.u16(static_cast<int>(std::max<std::size_t>(table_peak, 1)));
    h.u16(0);
    h.u32(static_cast<std::uint32_t>(description.size()));
    h.u32(emf_header_size);
    h.u32(static_cast<std::uint32_t>(palette_entries));
    h.i32(s.reference_pixels.x);
    h.i32(s.reference_pixels.y);
    h.i32(s.reference_mm.x);
    h.i32(s.reference_mm.y);
    h.u32(0);  // no pixel format
    h.u32(0);
    h.u32(0);  // no OpenGL records
    h.i32(s.reference_mm.x * 1000);
    h.i32(s.reference_mm.y * 1000);
    h.append(text.b);
    h.append(body.b);
    return h.b;
  }
};

class Metafile::Recorder::Engine : public QPaintEngine {
 public:
  explicit Engine(Recorder& r) : QPaintEngine(QPaintEngine::AllFeatures), r_(r) {}
  bool begin(QPaintDevice*) override { return !r_.finished; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState& s) override {
    const QPaintEngine::DirtyFlags f = s.state();
    if (f & DirtyPen) pen_ = s.pen();
    if (f & DirtyBrush) brush_ = s.brush();
    if (f & DirtyTransform) transform_ = s.transform();
    if (f & DirtyFont) font_ = s.font();
  }

  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    std::vector<QPoint> pts = map(points, count);
    if (mode == PolylineMode) {
      if (pen_.style() == Qt::NoPen) return;
      r_.use_pen(pen_key());
      r_.poly(false, pts);
      return;
    }
    select_pen_and_brush();
    r_.poly(true, pts);
  }
  void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
    std::vector<QPointF> f(points, points + count);
    drawPolygon(f.data(), count, mode);
  }
  void drawLines(const QLineF* lines, int count) override {
    for (int i = 0; i < count; ++i) {
      const QPointF pts[2] = {lines[i].p1(), lines[i].p2()};
      drawPolygon(pts, 2, PolylineMode);
    }
  }
  void drawLines(const QLine* lines, int count) override {
    for (int i = 0; i < count; ++i) {
      const QPointF pts[2] = {lines[i].p1(), lines[i].p2()};
      drawPolygon(pts, 2, PolylineMode);
    }
  }
  void drawRects(const QRectF* rects, int count) override {
    for (int i = 0; i < count; ++i) shape(false, rects[i]);
  }
  void drawRects(const QRect* rects, int count) override {
    for (int i = 0; i < count; ++i) shape(false, QRectF(rects[i]));
  }
  void drawEllipse(const QRectF& r) override { shape(true, r); }
  void drawEllipse(const QRect& r) override { shape(true, QRectF(r)); }
  void drawPoints(const QPointF* points, int count) override {
    for (const QPoint& p : map(points, count)) r_.pixel(p, colourref(pen_.color()));
  }
  void drawPath(const QPainterPath& path) override {
    const QPainterPath mapped = transform_.map(path);
    if (brush_.style() != Qt::NoBrush) {
      std::vector<std::vector<QPoint>> polys;
      for (const QPolygonF& poly : mapped.toFillPolygons()) polys.push_back(to_points(poly));
      select_pen_and_brush();
      r_.poly_polygon(polys);
      return;
    }
    if (pen_.style() == Qt::NoPen) return;
    r_.use_pen(pen_key());
    for (const QPolygonF& poly : mapped.toSubpathPolygons()) r_.poly(false, to_points(poly));
  }
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QString s = item.text();
    if (s.isEmpty()) return;
    const QFont f = item.font();
    const double angle = std::atan2(transform_.m12(), transform_.m11()) * 180 / M_PI;
    FontKey k;
    k.height =
        -std::max(1, f.pixelSize() > 0 ? f.pixelSize() : static_cast<int>(std::lround(f.pointSizeF() * 96 / 72)));
    k.escapement = static_cast<int>(std::lround(-angle * 10));
    k.weight = f.bold() ? 700 : 400;
    k.italic = f.italic();
    k.face = f.family().toStdString();
    r_.use_font(k);
    const QPoint at = transform_.map(p).toPoint();
    const int cell = static_cast<int>(std::lround(item.width() / std::max<qsizetype>(1, s.size())));
    r_.text(at, s, colourref(pen_.color()), cell);
  }
  void drawImage(const QRectF& r, const QImage& img, const QRectF& source, Qt::ImageConversionFlags) override {
    const QRect dest = transform_.mapRect(r).toAlignedRect();
    r_.image(dest, img.copy(source.toAlignedRect()));
  }
  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& source) override {
    drawImage(r, pm.toImage(), source, Qt::AutoColor);
  }

 private:
  std::vector<QPoint> map(const QPointF* points, int count) const {
    std::vector<QPoint> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const QPointF q = transform_.map(points[i]);
      out.emplace_back(clamp16(q.x()), clamp16(q.y()));
    }
    return out;
  }
  static std::vector<QPoint> to_points(const QPolygonF& poly) {
    std::vector<QPoint> out;
    for (const QPointF& q : poly) out.emplace_back(clamp16(q.x()), clamp16(q.y()));
    return out;
  }
  // Thin pens are one unit wide; the device context's dash patterns are the line styles.
  PenKey pen_key() const {
    if (pen_.style() == Qt::NoPen) return {pen_null, 0, 0};
    int style = pen_style(pen_.style());
    if (pen_.style() == Qt::CustomDashLine) {
      const QList<qreal> dashes = pen_.dashPattern();
      style = dashes.size() == 6 ? 4 : dashes.size() == 4 ? 3 : !dashes.isEmpty() && dashes[0] < 6 ? 2 : 1;
    }
    return {style, std::max(1, static_cast<int>(std::lround(pen_.widthF()))), colourref(pen_.color())};
  }
  void select_pen_and_brush() {
    r_.use_pen(pen_key());
    if (brush_.style() == Qt::NoBrush) r_.use_brush({brush_null, 0});
    else r_.use_brush({brush_solid, colourref(brush_.color())});
  }
  void shape(bool ellipse, const QRectF& rect) {
    const QRect r = transform_.mapRect(rect).toRect();
    select_pen_and_brush();
    r_.box(ellipse, r);
  }

  Recorder& r_;
  QPen pen_;
  QBrush brush_;
  QTransform transform_;
  QFont font_;
};

class Metafile::Recorder::Device : public QPaintDevice {
 public:
  explicit Device(Recorder& r) : r_(r) {}
  QPaintEngine* paintEngine() const override { return r_.engine.get(); }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return std::max(1, r_.setup.width);
      case PdmHeight: return std::max(1, r_.setup.height);
      case PdmWidthMM: return std::max(1, r_.setup.width * 254 / 960);
      case PdmHeightMM: return std::max(1, r_.setup.height * 254 / 960);
      case PdmNumColors: return 0x7fffffff;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  Recorder& r_;
};

Metafile::Recorder::Recorder(const MetafileSetup& s) : setup(s) {
  engine = std::make_unique<Engine>(*this);
  device = std::make_unique<Device>(*this);
  start();
}

Metafile::Recorder::~Recorder() = default;

Metafile::Metafile(const MetafileSetup& setup) : recorder_(std::make_unique<Recorder>(setup)) {}
Metafile::~Metafile() = default;

QPaintDevice* Metafile::device() { return recorder_->device.get(); }

void Metafile::stretch_bitmap(Rect dest, const Bitmap& picture) {
  if (!recorder_->finished) recorder_->image(QRect(dest.left, dest.top, dest.width(), dest.height()), picture.image());
}

void Metafile::select_palette(const std::vector<Colour>& colours) { recorder_->palette(colours); }

std::vector<std::uint8_t> Metafile::finish() {
  Recorder& r = *recorder_;
  if (r.finished) return {};
  r.finished = true;
  return r.wmf() ? r.wmf_file() : r.emf_file();
}

std::vector<std::uint8_t> placeable_metafile_header(Rect box, int units_per_inch) {
  const int words[10] = {0xCDD7, 0x9AC6, 0, box.left, box.top, box.right, box.bottom, units_per_inch, 0, 0};
  int checksum = 0;
  Bytes b;
  for (int w : words) {
    b.u16(w);
    checksum ^= w & 0xffff;
  }
  b.u16(checksum);
  return b.b;
}

}  // namespace platform
