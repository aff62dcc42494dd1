// The reference for the workbench's start-up: the least a Qt Widgets program does. Without
// arguments a QApplication on the off-screen platform makes one widget and ends; with
// "shown" it shows a window maximized on the platform of the environment (a display) and
// ends once the window is on the screen, as the workbench's frame is.
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <cstring>

int main(int argc, char** argv) {
  const bool shown = argc > 1 && std::strcmp(argv[1], "shown") == 0;
  if (!shown) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QWidget widget;
  if (!shown) return 0;
  widget.showMaximized();
  QElapsedTimer waited;
  waited.start();
  while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && waited.elapsed() < 2000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  QApplication::processEvents();
  return 0;
}
