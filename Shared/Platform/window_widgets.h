// The Qt widgets behind the layer's windows. Input events become posted messages; the
// screen shows the window's canvas.
#pragma once

#include "Platform/Messages.h"

#include <QMainWindow>
#include <QWidget>

namespace platform::detail {

class WindowWidget : public QWidget {
 public:
  WindowWidget(Window handle, QWidget* parent, Qt::WindowFlags flags);
  Window handle() const { return handle_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  Window handle_;
};

class FrameWidget : public QMainWindow {
 public:
  explicit FrameWidget(Window handle);

 protected:
  void resizeEvent(QResizeEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  Window handle_;
};

// Turns the close box of an MDI sub-window into msg_close for the window inside, and the
// sub-window's moves into msg_move.
class SubWindowCloseFilter : public QObject {
 public:
  explicit SubWindowCloseFilter(Window handle, QObject* parent) : QObject(parent), handle_(handle) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Window handle_;
};

// Sends msg_size for the window's current client size and shape.
void send_size(Window w);

}  // namespace platform::detail
