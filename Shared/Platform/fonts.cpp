#include "Platform/Application.h"
#include "Platform/DeviceContext.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QList>
#include <QString>

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

// Character (em) and cell heights of a font in headless mode, where metrics do not depend
// on the fonts installed: the cell is six fifths of the em.
int fixed_em_height(const FontSpec& s) {
  if (s.height < 0) return -s.height;
  if (s.height > 0) return std::max(1, (s.height * 5 + 3) / 6);
  return 13;
}

int fixed_cell_height(const FontSpec& s) {
  if (s.height > 0) return s.height;
  return (fixed_em_height(s) * 6 + 2) / 5;
}

int fixed_char_width(const FontSpec& s) { return s.width > 0 ? s.width : (fixed_cell_height(s) * 3 + 2) / 5; }

QFont make_qfont(const FontSpec& s) {
  QFont f;
  if (!s.face.empty()) f.setFamily(QString::fromStdString(s.face));
  else if (s.fixed_pitch) f.setFamily(QStringLiteral("DejaVu Sans Mono"));
  else f.setFamily(QStringLiteral("DejaVu Sans"));
  if (s.fixed_pitch) {
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    // Glyphs on whole pixels, as a text grid wants them: a thin stroke such as the
    // underscore a cell shows as its caret lands on one dark pixel row inside the
    // cell's descent, not smeared into the row below.
    f.setHintingPreference(QFont::PreferFullHinting);
  }
  f.setWeight(static_cast<QFont::Weight>(std::clamp(s.weight > 0 ? s.weight : 400, 1, 1000)));
  f.setItalic(s.italic);
  f.setUnderline(s.underline);
  f.setStrikeOut(s.strike_out);
  // Headless, metrics stay the fixed ones whatever fonts are installed; a fixed-pitch font
  // for a cell is drawn at the size a screen gives it all the same (fonts can be measured
  // once the application runs), so that a headless capture shows what the screen shows.
  const bool sized_as_on_screen = s.fixed_pitch && s.height > 0 && QGuiApplication::instance();
  if (deterministic_font_metrics() && !sized_as_on_screen) {
    f.setPixelSize(fixed_em_height(s));
    return f;
  }
  // A negative height is the character height, a positive one the whole cell.
  if (s.height < 0) {
    f.setPixelSize(-s.height);
  } else if (s.height > 0) {
    // The largest font whose cell (ascent and descent) fits the height asked for.
    const auto fits = [&f, &s](int size) {
      f.setPixelSize(size);
      return QFontMetrics(f).height() <= s.height;
    };
    // A font's cell is some 7/6 of its pixel size: the search starts there and steps, each
    // size it measures costing a font engine of its own.
    int size = std::max(1, s.height * 6 / 7);
    while (size > 1 && !fits(size)) --size;
    while (size < s.height && fits(size + 1)) ++size;
    f.setPixelSize(size);
  } else {
    f.setPixelSize(13);
  }
  if (s.width > 0) {
    const int natural = QFontMetrics(f).averageCharWidth();
    if (natural > 0) f.setStretch(std::clamp(100 * s.width / natural, 1, 4000));
  }
  return f;
}

}  // namespace

bool deterministic_font_metrics() { return is_headless(); }

// Headless, a font only measured never needs its Qt font, whose sizing costs a font engine
// or more: it is made on first use. Before the application runs it is made at once, as the
// size it is given depends on that.
Font::Font(const FontSpec& spec) : spec_(spec) {
  if (!QGuiApplication::instance()) font_ = std::make_unique<QFont>(make_qfont(spec));
}
Font::~Font() = default;
Font::Font(const Font& o) : spec_(o.spec_) {
  const std::lock_guard lock(o.making_);
  if (o.font_) font_ = std::make_unique<QFont>(*o.font_);
}
Font& Font::operator=(const Font& o) {
  if (this == &o) return *this;
  const std::scoped_lock lock(making_, o.making_);
  spec_ = o.spec_;
  font_ = o.font_ ? std::make_unique<QFont>(*o.font_) : nullptr;
  return *this;
}

const QFont& Font::qfont() const {
  const std::lock_guard lock(making_);
  if (!font_) font_ = std::make_unique<QFont>(make_qfont(spec_));
  return *font_;
}

TextMetrics Font::metrics() const {
  TextMetrics m;
  if (deterministic_font_metrics()) {
    m.height = fixed_cell_height(spec_);
    m.ascent = (m.height * 4 + 2) / 5;
    m.descent = m.height - m.ascent;
    m.internal_leading = m.height - fixed_em_height(spec_);
    m.average_char_width = fixed_char_width(spec_);
    m.max_char_width = spec_.fixed_pitch ? m.average_char_width : m.average_char_width * 2;
    return m;
  }
  const QFontMetrics q(qfont());
  m.ascent = q.ascent();
  m.descent = q.descent();
  m.height = q.height();
  m.internal_leading = std::max(0, m.height - qfont().pixelSize());
  m.external_leading = q.leading();
  m.average_char_width = q.averageCharWidth();
  m.max_char_width = q.maxWidth();
  return m;
}

int Font::text_width(std::string_view text) const {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (deterministic_font_metrics()) return static_cast<int>(s.toUcs4().size()) * fixed_char_width(spec_);
  // A fixed-pitch font steps a whole pixel count from character to character, as it is
  // drawn: columns line up to the pixel, whatever fractions its own advance has.
  if (spec_.fixed_pitch)
    return static_cast<int>(s.toUcs4().size()) * std::max(1, QFontMetrics(qfont()).averageCharWidth());
  return QFontMetrics(qfont()).horizontalAdvance(s);
}

FontSpec stock_font_spec(StockFont which) {
  FontSpec s;
  switch (which) {
    case StockFont::system:
      s.height = 16;
      s.weight = 700;
      break;
    case StockFont::fixed_system:
      s.height = 15;
      s.fixed_pitch = true;
      break;
    case StockFont::fixed:
      s.height = 13;
      s.fixed_pitch = true;
      break;
    case StockFont::variable: s.height = 13; break;
    case StockFont::gui: s.height = -11; break;
  }
  return s;
}

Font stock_font(StockFont which) { return Font(stock_font_spec(which)); }

}  // namespace platform
