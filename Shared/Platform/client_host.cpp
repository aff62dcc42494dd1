#include "client_host.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace platform::detail {

namespace {

ScrollCode scroll_code(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return scroll_line_down;
    case QAbstractSlider::SliderSingleStepSub: return scroll_line_up;
    case QAbstractSlider::SliderPageStepAdd: return scroll_page_down;
    case QAbstractSlider::SliderPageStepSub: return scroll_page_up;
    case QAbstractSlider::SliderToMinimum: return scroll_top;
    case QAbstractSlider::SliderToMaximum: return scroll_bottom;
    default: return scroll_thumb_track;
  }
}

}  // namespace

ClientHost::ClientHost(Window handle, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), handle_(handle), grid_(new QGridLayout(this)) {
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(0);
}

QScrollBar* ClientHost::bar(bool vertical) {
  QScrollBar*& b = bars_[vertical ? 1 : 0];
  if (!b) {
    b = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, this);
    b->hide();
    set_bar_info(b, {});
    report_scroll_actions(b, handle_, 0);
    if (vertical) grid_->addWidget(b, 0, 1);
    else grid_->addWidget(b, 1, 0);
  }
  return b;
}

void ClientHost::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (record_of(handle_)) post_message(handle_, msg_close);
}

void ClientHost::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isWindow() && record_of(handle_))
    send_message(handle_, msg_activate, isActiveWindow() ? 1 : 0);
}

ClientHost* existing_client_host(const WindowRecord& r) {
  QWidget* client = r.widget;
  return client ? dynamic_cast<ClientHost*>(client->parentWidget()) : nullptr;
}

ClientHost* client_host(WindowRecord& r) {
  if (ClientHost* host = existing_client_host(r)) return host;
  QWidget* client = r.widget;
  if (!client || r.is_control || r.mdi_area) return nullptr;
  // The host stands where the client stood, shown unless the client was hidden itself: a
  // client not yet on the screen inside a shown window (made or moved in the moment before
  // Qt showed it) would otherwise leave a host that stays hidden, and the client and its
  // bars with it, for good.
  const bool hidden = client->isHidden();
  ClientHost* host = nullptr;
  if (r.sub_window) {
    host = new ClientHost(r.handle, nullptr, Qt::Widget);
    r.sub_window->setWidget(host);
  } else {
    host = new ClientHost(r.handle, client->parentWidget(), client->windowFlags());
    host->setWindowTitle(client->windowTitle());
    host->setGeometry(client->geometry());
    r.outer = host;
  }
  client->setParent(host, Qt::Widget);
  host->grid()->addWidget(client, 0, 0);
  client->show();
  if (!hidden) host->show();
  return host;
}

void report_scroll_actions(QScrollBar* bar, Window target, std::intptr_t extra) {
  const std::uint32_t code = bar->orientation() == Qt::Vertical ? msg_vertical_scroll : msg_horizontal_scroll;
  auto report = [target, code, extra](ScrollCode sc, int position) {
    post_message(target, code, sc | (static_cast<std::uintptr_t>(position & 0xffff) << 16), extra);
  };
  // The bar moves only when the program sets its position, as the scrolled window decides.
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, report](int action) {
    const ScrollCode sc = scroll_code(action);
    report(sc, bar->sliderPosition());
    if (sc != scroll_thumb_track) bar->setSliderPosition(bar->value());
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [bar, report] {
    report(scroll_thumb_position, bar->sliderPosition());
    report(scroll_end, bar->sliderPosition());
  });
}

void set_bar_info(QScrollBar* bar, const ScrollInfo& info) {
  const QSignalBlocker quiet(bar);
  bar->setProperty("keru_scroll_min", info.minimum);
  bar->setProperty("keru_scroll_max", info.maximum);
  bar->setProperty("keru_scroll_page", info.page);
  // The thumb covers a page, so its last position shows the range's last page.
  const int top = std::max(info.minimum, info.maximum - std::max(info.page, 1) + 1);
  bar->setRange(info.minimum, top);
  bar->setPageStep(std::max(info.page, 1));
  bar->setValue(std::clamp(info.position, info.minimum, top));
}

ScrollInfo bar_info(const QScrollBar* bar) {
  return {bar->property("keru_scroll_min").toInt(), bar->property("keru_scroll_max").toInt(),
          bar->property("keru_scroll_page").toInt(), bar->value()};
}

}  // namespace platform::detail
