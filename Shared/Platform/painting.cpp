#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "platform_state.h"

#include <QPainter>
#include <QWidget>

#include <cstring>

namespace platform {

using namespace detail;

namespace {

QRect client_qrect(const WindowRecord& r) { return QRect(QPoint(0, 0), canvas_size(r)); }

// Moves the pixels that land in `to` by (dx, dy) within the image. A vertical move shifts
// whole row spans in place, which text areas do for every line they print; other moves go
// through a copy.
void move_pixels(QImage& image, const QRect& to, int dx, int dy) {
  const int depth = image.depth();
  if (dx != 0 || depth % 8 != 0) {
    const QImage copy = image.copy(to.translated(-dx, -dy));
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(to.topLeft(), copy);
    return;
  }
  const qsizetype offset = static_cast<qsizetype>(to.left()) * (depth / 8);
  const std::size_t bytes = static_cast<std::size_t>(to.width()) * static_cast<std::size_t>(depth / 8);
  // Rows that move up are taken from the top down, rows that move down from the bottom up,
  // so no row is read after it was overwritten.
  const int first = dy < 0 ? to.top() : to.bottom();
  const int step = dy < 0 ? 1 : -1;
  for (int k = 0, y = first; k < to.height(); ++k, y += step) {
    std::memmove(image.scanLine(y) + offset, image.constScanLine(y - dy) + offset, bytes);
  }
}

}  // namespace

namespace detail {

void finish_deferred(WindowRecord& r) {
  if (!r.deferred_drawing) return;
  // Taken out first: the drawing itself goes through window_dc and scroll_window.
  const std::function<void()> finish = std::move(r.deferred_drawing);
  r.deferred_drawing = nullptr;
  finish();
}

void finish_all_deferred() {
  std::vector<Window> owing;
  for (auto& [id, r] : state().windows)
    if (r->deferred_drawing && !r->destroying) owing.push_back(r->handle);
  for (Window w : owing) finish_drawing(w);
}

}  // namespace detail

void defer_drawing(Window w, std::function<void()> finish) {
  WindowRecord* rec = record_of(w);
  if (!rec || rec->destroying) return;
  const bool asked = static_cast<bool>(rec->deferred_drawing);
  rec->deferred_drawing = std::move(finish);
  if (rec->deferred_drawing && !asked) refresh_screen(*rec);
}

void finish_drawing(Window w) {
  if (WindowRecord* rec = record_of(w)) finish_deferred(*rec);
}

void invalidate(Window w, std::optional<Rect> r, bool erase) {
  WindowRecord* rec = record_of(w);
  if (!rec) return;
  const QRect area = r ? to_qrect(*r).intersected(client_qrect(*rec)) : client_qrect(*rec);
  if (area.isEmpty()) return;
  rec->invalid += area;
  rec->erase_pending = rec->erase_pending || erase;
  wake_loop();
}

void validate(Window w, std::optional<Rect> r) {
  WindowRecord* rec = record_of(w);
  if (!rec) return;
  if (r) rec->invalid -= to_qrect(*r);
  else rec->invalid = QRegion();
  if (rec->invalid.isEmpty()) rec->erase_pending = false;
}

Rect invalid_rect(Window w) {
  WindowRecord* rec = record_of(w);
  return rec && !rec->invalid.isEmpty() ? from_qrect(rec->invalid.boundingRect()) : Rect{};
}

void update_window(Window w) {
  WindowRecord* rec = record_of(w);
  if (rec && !rec->invalid.isEmpty()) send_message(w, msg_paint);
}

DeviceContext& window_dc(Window w) {
  static DeviceContext nowhere(nullptr);
  WindowRecord* rec = record_of(w);
  if (!rec) return nowhere;
  finish_deferred(*rec);
  if (!rec->own_dc) {
    // Selecting a font into it makes no canvas: the first drawing does.
    rec->own_dc = std::make_unique<DeviceContext>(&rec->canvas);
    // The record owns the context, so it outlives every call.
    rec->own_dc->set_device_maker([rec] { canvas_of(*rec); });
    rec->own_dc->set_on_draw([w] {
      if (WindowRecord* r = record_of(w)) refresh_screen(*r);
    });
  }
  return *rec->own_dc;
}

Painting::Painting(Window w) : window_(w) {
  WindowRecord* rec = record_of(w);
  dc_ = std::make_unique<DeviceContext>(rec ? &canvas_of(*rec) : nullptr);
  if (!rec) return;
  finish_deferred(*rec);
  dc_->set_on_draw([w] {
    if (WindowRecord* r = record_of(w)) refresh_screen(*r);
  });
  // A window with a context of its own paints with what was selected into it.
  if (rec->window_class.flags & class_own_context) dc_->copy_state_from(window_dc(w));
  const QRegion region = rec->invalid;
  rect_ = region.isEmpty() ? Rect{} : from_qrect(region.boundingRect());
  if (rec->erase_pending && !region.isEmpty()) erased_ = send_message(w, msg_erase_background) != 0;
  rec = record_of(w);
  if (!rec) return;
  rec->invalid = QRegion();
  rec->erase_pending = false;
  std::vector<Rect> parts;
  for (const QRect& q : region) parts.push_back(from_qrect(q));
  dc_->set_paint_region(std::move(parts));
}

Painting::~Painting() {
  if (WindowRecord* r = record_of(window_)) refresh_screen(*r);
}

void scroll_window(Window w, int dx, int dy, std::optional<Rect> area, std::optional<Rect> clip) {
  WindowRecord* rec = record_of(w);
  if (!rec) return;
  finish_deferred(*rec);
  const QRect all = client_qrect(*rec);
  const QRect source = area ? to_qrect(*area).intersected(all) : all;
  const QRect limit = (clip ? to_qrect(*clip) : source).intersected(all);
  const QRect moved = source.translated(dx, dy).intersected(limit);
  if (!moved.isEmpty()) move_pixels(canvas_of(*rec), moved, dx, dy);
  // What the move uncovered inside the clip must be painted again; so must the part of
  // the invalid area that moved with the contents.
  const QRegion uncovered = QRegion(limit).subtracted(QRegion(moved));
  const QRegion pending = rec->invalid.intersected(source).translated(dx, dy).intersected(limit);
  rec->invalid += uncovered;
  rec->invalid += pending;
  if (!uncovered.isEmpty()) rec->erase_pending = true;
  refresh_screen(*rec);
  wake_loop();
}

const QImage& canvas(Window w) {
  static const QImage none;
  WindowRecord* rec = record_of(w);
  if (!rec) return none;
  finish_deferred(*rec);
  return canvas_of(*rec);
}

QImage& canvas_for_drawing(Window w) {
  static QImage none;
  WindowRecord* rec = record_of(w);
  if (!rec) return none;
  finish_deferred(*rec);
  refresh_screen(*rec);
  return canvas_of(*rec);
}

bool save_canvas_png(Window w, const std::string& file) {
  WindowRecord* rec = record_of(w);
  if (rec) finish_deferred(*rec);
  return rec && canvas_of(*rec).save(QString::fromStdString(file), "PNG");
}

Colour canvas_pixel(Window w, Point p) {
  WindowRecord* rec = record_of(w);
  if (rec) finish_deferred(*rec);
  if (!rec || !canvas_of(*rec).valid(p.x, p.y)) return 0;
  const QRgb c = rec->canvas.pixel(p.x, p.y);
  return rgb(qRed(c), qGreen(c), qBlue(c));
}

Bitmap grab_window(Window w, bool with_frame) {
  WindowRecord* rec = record_of(w);
  if (rec) finish_deferred(*rec);
  QWidget* shown = rec ? (with_frame ? rec->outer.data() : rec->widget.data()) : nullptr;
  if (!shown) return Bitmap(1, 1);
  if (!with_frame) {
    // The client is the canvas, up to date even where the screen has not caught up,
    // with the child windows that stand on it (a sheet over its command window).
    Bitmap b(canvas_size(*rec).width(), canvas_size(*rec).height());
    b.image() = canvas_of(*rec).copy();
    QPainter p(&b.image());
    for (QWidget* child : shown->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isHidden() || child->isWindow()) continue;
      if (WindowRecord* c = find_widget(child)) finish_deferred(*c);
      child->render(&p, child->pos());
    }
    return b;
  }
  apply_title(*rec);
  const QImage picture = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
  Bitmap b(picture.width(), picture.height());
  b.image() = picture;
  return b;
}

}  // namespace platform
