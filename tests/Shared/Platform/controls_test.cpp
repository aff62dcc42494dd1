#include "Platform/Controls.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "qt_test_environment.h"
#include "test_window.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace platform;

namespace {

struct Notice {
  int id;
  int code;
  bool operator==(const Notice&) const = default;
};
std::vector<Notice> notices;
std::vector<std::pair<std::uint32_t, int>> scrolls;  // message, scroll code

constexpr Colour button_ink = rgb(200, 0, 0);

std::intptr_t parent_procedure(Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  switch (code) {
    case msg_command:
      // Focus notices depend on the order the desktop activates windows in.
      if (high_word(param) != notify_focus_gained && high_word(param) != notify_focus_lost)
        notices.push_back({low_word(param), high_word(param)});
      return 0;
    case msg_vertical_scroll:
    case msg_horizontal_scroll: scrolls.emplace_back(code, low_word(param)); return 0;
    case msg_draw_item: {
      auto* item = reinterpret_cast<DrawItem*>(extra);
      item->dc->fill_rect(Rect{2, 2, item->rect.right - 2, item->rect.bottom - 2}, Brush{false, button_ink});
      return 1;
    }
    default: return default_window_procedure(w, code, param, extra);
  }
}

class ControlsTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    notices.clear();
    scrolls.clear();
    register_class({"host", parent_procedure});
    host = create_window({"host", "Host", style_visible, rect_of_size(0, 0, 400, 300)});
  }
  Window make(ControlKind kind, int id, const std::string& text = {}, std::uint32_t style = 0) {
    return create_control({kind, host, id, text, rect_of_size(10, 10, 200, 24), style});
  }
  Window host;
};

void type(Window control, const QString& text) {
  // Keys go where the focus is: an editable combo box keeps it for its line edit.
  QWidget* target = qt_widget(control);
  for (QChar ch : text) {
    const bool line_end = ch == '\n';
    QKeyEvent down(QEvent::KeyPress, line_end ? Qt::Key_Return : 0, Qt::NoModifier, line_end ? "\r" : QString(ch));
    QApplication::sendEvent(target, &down);
  }
}

TEST_F(ControlsTest, ControlsAreWindowsFoundByIdWithTheirTexts) {
  const Window label = make(ControlKind::static_text, 30000, "Radius");
  const Window edit = make(ControlKind::edit, 100, "12.5", control_border);
  EXPECT_EQ(control_of(host, 30000), label);
  EXPECT_EQ(control_of(host, 100), edit);
  EXPECT_EQ(control_id(edit), 100);
  EXPECT_EQ(parent_window(edit), host);
  EXPECT_EQ(control_text(label), "Radius");
  EXPECT_EQ(control_text(edit), "12.5");
  set_control_text(edit, "3");
  EXPECT_EQ(control_text(edit), "3");
  EXPECT_TRUE(notices.empty()) << "the program's own changes are not notified";
  EXPECT_TRUE(destroy_window(host));
  EXPECT_FALSE(is_window(edit)) << "controls go with their parent";
}

TEST_F(ControlsTest, EditTypingIsNotifiedAndKeepsLimitSelectionAndUndo) {
  const Window edit = make(ControlKind::edit, 100, "", control_border);
  set_edit_limit(edit, 5);
  type(edit, "abcdefg");
  EXPECT_EQ(control_text(edit), "abcde");
  EXPECT_TRUE(edit_can_undo(edit));
  clear_edit_undo(edit);
  EXPECT_FALSE(edit_can_undo(edit));
  set_edit_selection(edit, 1, 3);
  EXPECT_EQ(edit_selection(edit), (std::pair{1, 3}));
  replace_edit_selection(edit, "X");
  EXPECT_EQ(control_text(edit), "aXde");
  set_edit_selection(edit, 0, -1);
  EXPECT_EQ(edit_selection(edit), (std::pair{0, 4}));
  drain_messages();
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.front(), (Notice{100, notify_changed}));
}

TEST_F(ControlsTest, MultiLineEditKeepsItsLimit) {
  const Window edit = make(ControlKind::multiline_edit, 101);
  set_edit_limit(edit, 6);
  set_edit_tab_stops(edit, 16);
  type(edit, "ab\ncdefgh");
  EXPECT_EQ(control_text(edit), "ab\ncde");
}

TEST_F(ControlsTest, HistoryComboKeepsItsLines) {
  const Window combo = make(ControlKind::combo_box, 500);
  for (const char* line : {"trace", "draw 2", "trace"}) add_history_line(combo, line, 3);
  ASSERT_EQ(list_count(combo), 3);
  EXPECT_EQ(list_item(combo, 0), "trace") << "the newest line on top";
  EXPECT_EQ(list_item(combo, 1), "draw 2");
  EXPECT_EQ(list_item(combo, 2), "trace") << "an equal earlier line stays, as the history holds it";
  add_history_line(combo, "list", 3);
  EXPECT_EQ(list_count(combo), 3);
  EXPECT_EQ(list_item(combo, 0), "list");
  EXPECT_EQ(list_item(combo, 2), "draw 2") << "the oldest line went";

  // Typing and Enter do not add or replace lines; the typed text stays in the edit.
  type(combo, "new line");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(qt_widget(combo), &enter);
  EXPECT_EQ(list_count(combo), 3);
  EXPECT_EQ(control_text(combo), "new line");
  add_history_line(combo, "more", 3);
  EXPECT_EQ(control_text(combo), "new line") << "adding history leaves the edit alone";
  EXPECT_EQ(find_list_item(combo, "TRACE"), 2);
  EXPECT_EQ(find_list_item(combo, "absent"), -1);
}

TEST_F(ControlsTest, DropDownAndListBoxChoices) {
  for (ControlKind kind : {ControlKind::drop_down_list, ControlKind::list_box}) {
    const Window list = make(kind, 600);
    for (const char* item : {"BK7", "F2", "SF11"}) add_list_item(list, item);
    insert_list_item(list, 1, "K5");
    set_list_item_data(list, 2, 517642);
    EXPECT_EQ(list_item_data(list, 2), 517642) << "the choice's value stays with it";
    EXPECT_EQ(list_item_data(list, 1), 0);
    EXPECT_EQ(list_count(list), 4);
    EXPECT_EQ(list_item(list, 1), "K5");
    set_list_selection(list, 2);
    EXPECT_EQ(list_selection(list), 2);
    EXPECT_TRUE(delete_list_item(list, 0));
    EXPECT_FALSE(delete_list_item(list, 9));
    EXPECT_EQ(list_item(list, 1), "F2");
    clear_list(list);
    EXPECT_EQ(list_count(list), 0);
    destroy_window(list);
  }
  EXPECT_TRUE(notices.empty());
}

TEST_F(ControlsTest, ButtonsNotifyAndManualRadiosWaitForTheProgram) {
  const Window auto_radio = create_control({ControlKind::radio_button, host, 201, "A", rect_of_size(0, 0, 80, 20)});
  const Window other = create_control({ControlKind::radio_button, host, 202, "B", rect_of_size(0, 20, 80, 20)});
  const Window manual = create_control(
      {ControlKind::radio_button, host, 301, "M", rect_of_size(0, 40, 80, 20), control_manual_check | control_group});
  qobject_cast<QAbstractButton*>(qt_widget(auto_radio))->click();
  qobject_cast<QAbstractButton*>(qt_widget(other))->click();
  qobject_cast<QAbstractButton*>(qt_widget(manual))->click();
  EXPECT_FALSE(is_checked(auto_radio)) << "radios of one group exclude each other";
  EXPECT_TRUE(is_checked(other));
  EXPECT_FALSE(is_checked(manual)) << "a manual radio is checked by the program";
  set_checked(manual, true);
  EXPECT_TRUE(is_checked(manual));
  EXPECT_TRUE(is_checked(other)) << "the manual radio is in a group of its own";
  set_checked(other, false);
  EXPECT_FALSE(is_checked(other));
  drain_messages();
  EXPECT_EQ(notices, (std::vector<Notice>{{201, notify_clicked}, {202, notify_clicked}, {301, notify_clicked}}));
}

TEST_F(ControlsTest, OwnerDrawnButtonIsPaintedByItsParent) {
  const Window button = make(ControlKind::owner_drawn_button, 20);
  const QImage picture = qt_widget(button)->grab().toImage();
  EXPECT_EQ(picture.pixelColor(10, 10), QColor(200, 0, 0));
}

// Layouts place a group's first row a little more than a text line below the group box's
// top: its frame's top line must run through the caption, not below it over that row.
TEST_F(ControlsTest, GroupBoxFrameRunsThroughItsCaption) {
  const Window box = create_control({ControlKind::group_box, host, 30, "Range", rect_of_size(0, 0, 200, 60)});
  QWidget* widget = qt_widget(box);
  const QImage picture = widget->grab().toImage();
  const QColor background = picture.pixelColor(100, 45);
  // The top line: the first row whose right half (well clear of the caption) is drawn.
  int line = -1;
  for (int y = 0; y < picture.height() && line < 0; ++y) {
    int drawn = 0;
    for (int x = 120; x < 180; ++x) drawn += picture.pixelColor(x, y) != background ? 1 : 0;
    if (drawn > 50) line = y;
  }
  const int caption = widget->fontMetrics().height();
  ASSERT_GE(line, 0);
  EXPECT_GT(line, caption / 4);
  EXPECT_LT(line, 3 * caption / 4);
}

TEST_F(ControlsTest, ScrollBarsKeepRangePageAndPositionAndStayShownWhenDisabled) {
  const Window bar = create_control({ControlKind::vertical_scroll_bar, host, 7, {}, rect_of_size(380, 0, 16, 300)});
  set_scroll_info(bar, {0, 99, 10, 95});
  EXPECT_EQ(scroll_info(bar), (ScrollInfo{0, 99, 10, 90})) << "the last position shows the last page";
  auto* q = qobject_cast<QScrollBar*>(qt_widget(bar));
  q->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(scroll_info(bar).position, 90) << "the program moves the bar, not the click";
  enable_window(bar, false);
  EXPECT_TRUE(is_window_visible(bar));
  drain_messages();
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0], (std::pair{static_cast<std::uint32_t>(msg_vertical_scroll), static_cast<int>(scroll_page_up)}));
}

// Text windows scroll with bars of their own, beside the client: MDI children, top-level
// windows and children alike.
TEST_F(ControlsTest, WindowsOwnScrollBarsReportToTheWindow) {
  register_class({"frame", nullptr});
  const Window frame = create_window({"frame", "KERU", style_mdi_frame | style_visible, rect_of_size(0, 0, 600, 400)});
  const Window windows[] = {
      create_window({"host", "Text 1", style_mdi_child | style_visible, rect_of_size(0, 0, 300, 200), frame}),
      create_window({"host", "List", style_visible, rect_of_size(0, 0, 300, 200), frame}),
      create_window({"host", "Pane", style_child | style_visible, rect_of_size(0, 0, 300, 200), host}),
  };
  for (const Window w : windows) {
    scrolls.clear();
    const Rect before = client_rect(w);
    set_window_scroll_info(w, ScrollBarKind::vertical, {0, 120, 31, 40});
    EXPECT_FALSE(is_window_scroll_bar_shown(w, ScrollBarKind::vertical)) << "made hidden";
    show_window_scroll_bar(w, ScrollBarKind::vertical, true);
    EXPECT_TRUE(is_window_scroll_bar_shown(w, ScrollBarKind::vertical));
    EXPECT_LT(client_rect(w).width(), before.width()) << "the bar stands beside the client";
    EXPECT_EQ(client_rect(w).height(), before.height());
    EXPECT_EQ(window_scroll_info(w, ScrollBarKind::vertical), (ScrollInfo{0, 120, 31, 40}));
    EXPECT_EQ(window_scroll_info(w, ScrollBarKind::horizontal), ScrollInfo{}) << "no horizontal bar";
    enable_window_scroll_bar(w, ScrollBarKind::vertical, false);
    EXPECT_TRUE(is_window_scroll_bar_shown(w, ScrollBarKind::vertical)) << "disabled but shown";
    enable_window_scroll_bar(w, ScrollBarKind::vertical, true);

    QScrollBar* bar = nullptr;
    for (QScrollBar* b : qt_widget(w)->parentWidget()->findChildren<QScrollBar*>()) bar = b;
    ASSERT_NE(bar, nullptr);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(window_scroll_info(w, ScrollBarKind::vertical).position, 40);
    Message m;
    ASSERT_TRUE(peek_message(m, w, msg_vertical_scroll, msg_vertical_scroll));
    EXPECT_EQ(low_word(m.param), static_cast<int>(scroll_line_down));
    EXPECT_EQ(high_word(m.param), 41) << "where the user wanted the thumb";
    EXPECT_EQ(m.extra, 0) << "the window's own bar";
    show_window_scroll_bar(w, ScrollBarKind::vertical, false);
    EXPECT_EQ(client_rect(w), before);
  }
}

TEST_F(ControlsTest, KeyFilterTakesKeysBeforeTheControl) {
  for (ControlKind kind : {ControlKind::edit, ControlKind::combo_box}) {
    const Window edit = make(kind, 100, "", control_border);
    std::vector<std::uintptr_t> seen;
    set_key_filter(edit, [&seen](Window, const Message& m) {
      if (m.code != msg_key_down) return false;
      seen.push_back(m.param);
      return m.param == key_tab || m.character == 'x';
    });
    type(edit, "axb");
    QWidget* keys = qt_widget(edit);
    for (int key : {Qt::Key_Tab, Qt::Key_Return}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(keys, &press);
    }
    EXPECT_EQ(control_text(edit), "ab");
    EXPECT_EQ(seen, (std::vector<std::uintptr_t>{0, 0, 0, key_tab, key_enter})) << "each key once";
    destroy_window(edit);
  }
}

TEST_F(ControlsTest, StatusBarPartsAndTooltips) {
  register_class({"frame", nullptr});
  const Window frame = create_window({"frame", "KERU", style_mdi_frame | style_visible, rect_of_size(0, 0, 600, 400)});
  const Window bar = create_status_bar(frame, 1);
  ASSERT_TRUE(bar);
  set_status_parts(bar, {120, 260, -1});
  set_status_text(bar, 0, "Ready");
  set_status_text(bar, 2, "EFL 100.0");
  set_status_text(bar, 3, "beyond the parts");
  EXPECT_EQ(status_parts(bar), (std::vector<int>{120, 260, -1}));
  EXPECT_EQ(status_text(bar, 0), "Ready");
  EXPECT_EQ(status_text(bar, 1), "");
  EXPECT_EQ(status_text(bar, 2), "EFL 100.0");
  set_status_parts(bar, {});
  EXPECT_EQ(status_parts(bar), (std::vector<int>{-1})) << "no parts: one to the end";
  EXPECT_EQ(status_text(bar, 0), "Ready");
  EXPECT_EQ(status_borders(bar).between_parts, 2);

  const Window button = make(ControlKind::push_button, 21, "Go");
  set_tooltip(button, "Trace rays");
  EXPECT_EQ(tooltip(button), "Trace rays");
  set_tooltip(button, "");
  EXPECT_EQ(tooltip(button), "");
}

}  // namespace
