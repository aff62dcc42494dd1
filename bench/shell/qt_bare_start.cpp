// The reference for the workbench's start-up: the least a Qt Widgets program does, a
// QApplication on the off-screen platform that makes one widget and ends.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QWidget widget;
  return 0;
}
