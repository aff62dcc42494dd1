// A window that gets a menu bar or scroll bars of its own keeps its client widget; the
// widget moves into a host that lays the bars out around it, and the host takes the
// client's place (top-level window, MDI sub-window content or child).
#pragma once

#include "Platform/Controls.h"
#include "platform_state.h"

#include <QGridLayout>
#include <QScrollBar>
#include <QWidget>

namespace platform::detail {

class ClientHost : public QWidget {
 public:
  ClientHost(Window handle, QWidget* parent, Qt::WindowFlags flags);
  QGridLayout* grid() const { return grid_; }
  // The bar of that direction, made (hidden) on first use.
  QScrollBar* bar(bool vertical);
  bool has_bar(bool vertical) const { return bars_[vertical ? 1 : 0] != nullptr; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  Window handle_;
  QGridLayout* grid_;
  QScrollBar* bars_[2] = {nullptr, nullptr};
};

// The window's host, made when it has none; null for frames and controls.
ClientHost* client_host(WindowRecord& r);
ClientHost* existing_client_host(const WindowRecord& r);

// A scroll bar that moves only when the program sets its position, reporting every action
// to `target` with msg_vertical_scroll or msg_horizontal_scroll and the given extra.
void report_scroll_actions(QScrollBar* bar, Window target, std::intptr_t extra);
void set_bar_info(QScrollBar* bar, const ScrollInfo& info);
ScrollInfo bar_info(const QScrollBar* bar);

}  // namespace platform::detail
