#include "Platform/CommonDialogs.h"
#include "Platform/Dialog.h"
#include "Platform/Window.h"
#include "qt_test_environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <optional>

using namespace platform;

namespace {

// Surfaces per lens, wavelength and a radio group of three ray kinds.
constexpr int surfaces_id = 100, wavelength_id = 200, first_kind = 301, last_kind = 303;

DialogTemplate ray_dialog() {
  DialogTemplate t;
  t.title = "Trace";
  t.rect = {20, 20, 220, 130};
  t.items = {
      {ControlKind::static_text, 30000, "Surfaces", {8, 8, 60, 18}},
      {ControlKind::edit, surfaces_id, "", {64, 6, 120, 18}, control_border},
      {ControlKind::static_text, 30001, "Wavelength", {8, 24, 60, 34}},
      {ControlKind::edit, wavelength_id, "", {64, 22, 120, 34}, control_border},
      {ControlKind::group_box, 30002, "Rays", {8, 40, 150, 90}},
      {ControlKind::radio_button, first_kind, "&Marginal", {14, 50, 100, 60}, control_group},
      {ControlKind::radio_button, 302, "&Chief", {14, 62, 100, 72}},
      {ControlKind::radio_button, last_kind, "&Skew", {14, 74, 100, 84}},
      {ControlKind::default_button, id_ok, "OK", {8, 100, 58, 114}},
      {ControlKind::push_button, id_cancel, "Cancel", {64, 100, 114, 114}},
      {ControlKind::push_button, id_help, "&Help", {120, 100, 170, 114}},
  };
  return t;
}

struct Values {
  long surfaces;
  double wavelength;
  int kind;
};

// The dialog of a command: shows the values, checks them on OK, gives nothing on Cancel.
// `user` plays the user: step 0 once the dialog is up, step n when it posts msg_user n.
using User = std::function<void(Window dialog, int step)>;
std::optional<Values> edit_values(const Values& start, const User& user, int* help_asked = nullptr) {
  Values edited = start;
  const int code = run_dialog(ray_dialog(), no_window,
                              [&](Window d, std::uint32_t msg, std::uintptr_t param, std::intptr_t) -> std::intptr_t {
                                switch (msg) {
                                  case msg_init_dialog:
                                    set_item_integer(d, surfaces_id, start.surfaces);
                                    set_item_real(d, wavelength_id, start.wavelength);
                                    check_radio(d, first_kind, last_kind, start.kind);
                                    user(d, 0);
                                    return 1;
                                  case msg_user: user(d, static_cast<int>(param)); return 1;
                                  case msg_help:
                                    if (help_asked) ++*help_asked;
                                    return 1;
                                  case msg_command:
                                    if (low_word(param) >= first_kind && low_word(param) <= last_kind) {
                                      check_radio(d, first_kind, last_kind, low_word(param));
                                      return 1;
                                    }
                                    if (low_word(param) == id_ok) {
                                      const auto n = item_integer(d, surfaces_id);
                                      const auto w = item_real(d, wavelength_id);
                                      if (!n || !w) return 1;  // stays open on a bad number
                                      edited = {*n, *w, checked_radio(d, first_kind, last_kind)};
                                    }
                                    return 0;
                                  default: return 0;
                                }
                              });
  if (code != id_ok) return std::nullopt;
  return edited;
}

void replace_text(Window d, int id, const QString& text) {
  auto* edit = qobject_cast<QLineEdit*>(qt_widget(control_of(d, id)));
  edit->selectAll();
  for (QChar c : text) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &key);
  }
}

void press(Window d, int id, int qt_key) {
  QKeyEvent key(QEvent::KeyPress, qt_key, Qt::NoModifier);
  QApplication::sendEvent(qt_widget(control_of(d, id)), &key);
}

void click(Window d, int id) { qobject_cast<QAbstractButton*>(qt_widget(control_of(d, id)))->click(); }

class DialogTest : public PlatformTest {};

TEST_F(DialogTest, OkReturnsTheEditedValues) {
  const auto v = edit_values({12, 0.5876, 301}, [](Window d, int) {
    EXPECT_EQ(item_text(d, surfaces_id), "12");
    EXPECT_EQ(item_text(d, wavelength_id), "0.5876");
    replace_text(d, surfaces_id, "14");
    replace_text(d, wavelength_id, "0.48613");
    click(d, 303);
    click(d, id_ok);
  });
  ASSERT_TRUE(v);
  EXPECT_EQ(v->surfaces, 14);
  EXPECT_DOUBLE_EQ(v->wavelength, 0.48613);
  EXPECT_EQ(v->kind, 303);
}

TEST_F(DialogTest, CancelEscAndCloseReturnNothing) {
  const User ways_out[] = {
      [](Window d, int) {
        replace_text(d, surfaces_id, "3");
        click(d, id_cancel);
      },
      [](Window d, int) {
        replace_text(d, surfaces_id, "3");
        press(d, surfaces_id, Qt::Key_Escape);
      },
      [](Window d, int) { post_message(d, msg_close); },
  };
  for (const auto& way : ways_out) EXPECT_FALSE(edit_values({12, 0.5876, 302}, way));
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndBadNumbersKeepTheDialogOpen) {
  int help = 0;
  const auto v = edit_values(
      {12, 0.5876, 302},
      [&help](Window d, int step) {
        if (step == 0) {
          replace_text(d, wavelength_id, "0,5");  // a decimal comma is no number here
          click(d, id_ok);
          post_message(d, msg_user, 1);
          return;
        }
        EXPECT_TRUE(is_window_visible(d)) << "OK with a bad number left the dialog open";
        EXPECT_EQ(help, 0);
        click(d, id_help);
        replace_text(d, wavelength_id, "0.5");
        press(d, wavelength_id, Qt::Key_Return);
      },
      &help);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->wavelength, 0.5);
  EXPECT_EQ(v->kind, 302);
  EXPECT_EQ(help, 1);
}

TEST_F(DialogTest, HeadlessScriptPressesOkOrCancel) {
  queue_dialog_answers("ok;cancel");
  testing::internal::CaptureStderr();
  const auto kept = edit_values({7, 0.25, 303}, [](Window, int) {});
  EXPECT_FALSE(edit_values({7, 0.25, 303}, [](Window, int) {}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Trace: dialog -> ok\nTrace: dialog -> cancel\n");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->surfaces, 7);
  EXPECT_EQ(kept->wavelength, 0.25);
  EXPECT_EQ(kept->kind, 303);
}

TEST_F(DialogTest, HeadlessScriptFillsFieldsBeforePressing) {
  queue_dialog_answers("100=12|200=0.5|ok;100=13|cancel");
  testing::internal::CaptureStderr();
  const auto filled = edit_values({7, 0.25, 303}, [](Window, int) {});
  const auto cancelled = edit_values({7, 0.25, 303}, [](Window, int) {});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Trace: dialog -> 100=12|200=0.5|ok\nTrace: dialog -> 100=13|cancel\n");
  ASSERT_TRUE(filled);
  EXPECT_EQ(filled->surfaces, 12);
  EXPECT_EQ(filled->wavelength, 0.5);
  EXPECT_EQ(filled->kind, 303);
  EXPECT_FALSE(cancelled);
}

TEST_F(DialogTest, ButtonIdsOfTheTemplateEndTheDialog) {
  DialogTemplate t;
  t.title = "Argument";
  t.rect = {0, 0, 160, 60};
  t.items = {{ControlKind::edit, 0, "", {8, 8, 100, 20}, control_border},
             {ControlKind::default_button, 50001, "OK", {8, 30, 48, 44}},
             {ControlKind::push_button, 50002, "Cancel", {52, 30, 92, 44}},
             {ControlKind::push_button, 50003, "Help", {96, 30, 136, 44}}};
  t.ok_id = 50001;
  t.cancel_id = 50002;
  t.help_id = 50003;
  const struct {
    int qt_key;  // 0: the close box
    int expected;
  } cases[] = {{Qt::Key_Return, 50001}, {Qt::Key_Escape, 50002}, {0, 50002}};
  for (const auto& c : cases) {
    int help = 0;
    const int code = run_dialog(t, no_window,
                                [&](Window d, std::uint32_t msg, std::uintptr_t param, std::intptr_t) -> std::intptr_t {
                                  if (msg == msg_help) help = static_cast<int>(param);
                                  if (msg != msg_init_dialog) return 0;
                                  click(d, 50003);
                                  if (c.qt_key) press(d, 0, c.qt_key);
                                  else post_message(d, msg_close);
                                  return 1;
                                });
    EXPECT_EQ(code, c.expected);
    EXPECT_EQ(help, 50003);
  }
}

TEST_F(DialogTest, ModelessDialogLivesBesideTheLoop) {
  int commands = 0;
  const Window d = create_dialog(ray_dialog(), no_window,
                                 [&](Window, std::uint32_t msg, std::uintptr_t param, std::intptr_t) -> std::intptr_t {
                                   if (msg == msg_command && low_word(param) == id_ok) ++commands;
                                   return 0;
                                 });
  ASSERT_TRUE(is_dialog(d));
  EXPECT_TRUE(is_window_visible(d));
  EXPECT_TRUE(control_of(d, first_kind));
  const Rect edit = window_rect(control_of(d, surfaces_id));
  EXPECT_EQ(edit, dialog_units_to_pixels({64, 6, 120, 18}));
  post_message(d, msg_key_down, key_enter);
  Message m;
  while (peek_message(m)) dispatch_message(m);
  EXPECT_EQ(commands, 1) << "Enter became the default button's command";
  EXPECT_FALSE(is_window_visible(d)) << "OK ends the modeless dialog by hiding it";
  destroy_window(d);
  EXPECT_FALSE(is_dialog(d));
}

// A dialog that names no owner belongs to the frame, one that names its owner to that
// owner: the window manager keeps it above its owner as a transient dialog.
TEST_F(DialogTest, ADialogWithoutAnOwnerBelongsToTheFrame) {
  register_class({"owner_test", default_window_procedure});
  const Window frame = create_window({"owner_test", "KERU", style_mdi_frame, rect_of_size(0, 0, 400, 300)});
  const Window other = create_window({"owner_test", "Other", 0, rect_of_size(0, 0, 200, 100)});
  const struct { Window named, owner; } cases[] = {{no_window, frame}, {other, other}};
  for (const auto& c : cases) {
    const Window d = create_dialog(
        ray_dialog(), c.named, [](Window, std::uint32_t, std::uintptr_t, std::intptr_t) -> std::intptr_t { return 0; });
    const QWidget* shown = qt_widget(d)->window();
    EXPECT_EQ(shown->parentWidget(), qt_widget(c.owner)->window());
    EXPECT_EQ(shown->windowType(), Qt::Dialog);
    destroy_window(d);
  }
  destroy_window(other);
  destroy_window(frame);
}

}  // namespace
