// The boxes shown on a screen belong to a window: the one they name, else the frame, so that
// the window manager keeps them above it and a click on the frame never hides them. A
// program of its own, since the display is decided once.

#include "Platform/Application.h"
#include "Platform/MessageBox.h"
#include "Platform/Window.h"
#include "screen_application.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace platform;

namespace {

// The owner of the modal box that opens while show runs, which the hand then closes.
const QWidget* owner_of_box(const std::function<void()>& show) {
  const QWidget* owner = nullptr;
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, &owner] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box) return;
    owner = box->parentWidget();
    box->reject();
    timer->deleteLater();
  });
  timer->start(20);
  show();
  return owner;
}

TEST(dialog_owner_on_screen, BoxesBelongToTheWindowTheyNameElseToTheFrame) {
  const auto app = screen_application("dialog_owner_screen_test");
  ASSERT_FALSE(is_headless());
  register_class({"owner_screen_test", default_window_procedure});
  const Window frame = create_window({"owner_screen_test", "KERU", style_mdi_frame, rect_of_size(0, 0, 400, 300)});
  const Window other = create_window({"owner_screen_test", "Other", 0, rect_of_size(0, 0, 200, 100)});

  const struct {
    const char* box;
    std::function<void(Window)> show;
  } boxes[] = {
      {"message box", [](Window owner) { message_box(owner, "Text", "KERU", BoxStyle{}); }},
      {"do-not-show-again dialog",
       [](Window owner) {
         suppressible_dialog(owner, "Slow trace.", "KERU", "Do not show again", {200, 150});
       }},
  };
  const struct { Window named, owner; } owners[] = {{no_window, frame}, {other, other}};
  for (const auto& b : boxes)
    for (const auto& o : owners)
      EXPECT_EQ(owner_of_box([&] { b.show(o.named); }), qt_widget(o.owner)->window())
          << b.box << (o.named ? " naming its owner" : " naming none");
  destroy_window(other);
  destroy_window(frame);
}

}  // namespace
