/*
 * Questions and notices reach the user either as modal Qt boxes or, headless or before the
 * application exists, as a line on standard error with an answer picked without the user. Answers
 * are plain ints; answers_of fixes their order, which the default index counts into. On the
 * terminal message_box chooses a default or safe answer first, and a scripted one that the box
 * offers may replace it. On screen its exec runs a nested event loop while the box stands in a
 * shared list, through which close_message_boxes can dismiss it by id.
 */
#include "Platform/MessageBox.h"
#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "platform_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace platform {

namespace {

ScriptedAnswerSource& scripted_source() {
  static ScriptedAnswerSource source;
  return source;
}

const char* answer_name(int a) {
  switch (a) {
    case answer_ok: return "OK";
    case answer_cancel: return "Cancel";
    case answer_abort: return "Abort";
    case answer_retry: return "Retry";
    case answer_ignore: return "Ignore";
    case answer_yes: return "Yes";
    case answer_no: return "No";
    default: return "none";
  }
}

QMessageBox::StandardButton qt_button(int a) {
  switch (a) {
    case answer_ok: return QMessageBox::Ok;
    case answer_cancel: return QMessageBox::Cancel;
    case answer_abort: return QMessageBox::Abort;
    case answer_retry: return QMessageBox::Retry;
    case answer_ignore: return QMessageBox::Ignore;
    case answer_yes: return QMessageBox::Yes;
    default: return QMessageBox::No;
  }
}

QWidget* owner_widget(Window owner) { return detail::dialog_owner(owner); }

// Headless, and before the application has started (a command line refused), there is no
// screen to show a box on: the terminal has it.
bool on_terminal() { return is_headless() || !QApplication::instance(); }

// Cancel is looked for before No, whatever their order: Yes, No, Cancel gives Cancel, and Yes, No
// gives No. With neither, the last answer is taken, so Abort, Retry, Ignore gives Ignore. answers
// must not be empty.
int safe_answer(const std::vector<int>& answers) {
  for (int preferred : {answer_cancel, answer_no})
    for (int a : answers)
      if (a == preferred) return a;
  return answers.back();
}

}  // namespace

std::vector<int> answers_of(Buttons b) {
  switch (b) {
    case Buttons::ok: return {answer_ok};
    case Buttons::ok_cancel: return {answer_ok, answer_cancel};
    case Buttons::abort_retry_ignore: return {answer_abort, answer_retry, answer_ignore};
    case Buttons::yes_no_cancel: return {answer_yes, answer_no, answer_cancel};
    case Buttons::yes_no: return {answer_yes, answer_no};
    case Buttons::retry_cancel: return {answer_retry, answer_cancel};
  }
  return {answer_ok};
}

// Three fields of four bits, from the lowest: buttons, icon, default index. 0x134 gives yes_no,
// warning and index 1, which is No; unlisted values fall back to ok and to no icon. The index can
// exceed the answers, which message_box deals with.
BoxStyle decode_box_style(std::uint32_t style) {
  BoxStyle s;
  switch (style & 0xf) {
    case 1: s.buttons = Buttons::ok_cancel; break;
    case 2: s.buttons = Buttons::abort_retry_ignore; break;
    case 3: s.buttons = Buttons::yes_no_cancel; break;
    case 4: s.buttons = Buttons::yes_no; break;
    case 5: s.buttons = Buttons::retry_cancel; break;
    default: s.buttons = Buttons::ok; break;
  }
  switch ((style >> 4) & 0xf) {
    case 1: s.icon = Icon::error; break;
    case 2: s.icon = Icon::question; break;
    case 3: s.icon = Icon::warning; break;
    case 4: s.icon = Icon::information; break;
    default: s.icon = Icon::none; break;
  }
  s.default_index = static_cast<int>((style >> 8) & 0xf);
  return s;
}

void set_scripted_answer_source(ScriptedAnswerSource source) { scripted_source() = std::move(source); }

std::optional<int> button_answer(const std::string& word) {
  for (int a : {answer_ok, answer_cancel, answer_yes, answer_no, answer_retry, answer_abort, answer_ignore}) {
    const std::string name = answer_name(a);
    // The sizes are compared first because this form of std::equal reads name for the full length
    // of word.
    if (word.size() == name.size() && std::equal(word.begin(), word.end(), name.begin(),
                                                 [](char x, char y) { return std::tolower(x) == std::tolower(y); }))
      return a;
  }
  return std::nullopt;
}

namespace {

// The boxes on screen now, by id, innermost last.
std::vector<std::pair<std::uint32_t, QPointer<QMessageBox>>>& shown_boxes() {
  static std::vector<std::pair<std::uint32_t, QPointer<QMessageBox>>> boxes;
  return boxes;
}

}  // namespace

// A box rejected this way has no pressed button, so message_box gives Cancel if offered, else the
// only answer, else answer_none. The list doesn't change here; message_box takes its entry off
// once exec returns.
void close_message_boxes(std::uint32_t id) {
  for (const auto& [shown_id, box] : shown_boxes())
    if (shown_id == id && box) box->reject();
}

int message_box(Window owner, const std::string& text, const std::string& caption, const BoxStyle& style,
                std::uint32_t id) {
  const std::vector<int> answers = answers_of(style.buttons);
  // An index past the end means the first answer; a negative one turns into a huge unsigned value
  // and ends there too.
  const int fallback = answers[static_cast<std::size_t>(style.default_index) < answers.size()
                                   ? static_cast<std::size_t>(style.default_index)
                                   : 0];
  if (on_terminal()) {
    int answer = style.loses_data ? safe_answer(answers) : fallback;
    // A yes that would write a file turns into No; a safe answer already chosen stays, since
    // No may drop what Cancel keeps.
    if (style.yes_writes_file && answer == answer_yes &&
        std::find(answers.begin(), answers.end(), answer_no) != answers.end())
      answer = answer_no;
    // The script comes after the cautious choices, so it can still say Yes to a box that loses
    // data. An answer the box doesn't offer is ignored, and with a source set take_button_answer
    // isn't asked.
    if (scripted_source()) {
      const int scripted = scripted_source()(id, answers);
      if (std::find(answers.begin(), answers.end(), scripted) != answers.end()) answer = scripted;
    } else if (const std::optional<int> scripted = take_button_answer(answers)) {
      answer = *scripted;
    }
    std::fprintf(stderr, "%s: %s [", caption.c_str(), text.c_str());
    for (std::size_t i = 0; i < answers.size(); ++i)
      std::fprintf(stderr, "%s%s", i ? "/" : "", answer_name(answers[i]));
    std::fprintf(stderr, "] -> %s\n", answer_name(answer));
    std::fflush(stderr);
    return answer;
  }
  QMessageBox box(owner_widget(owner));
  box.setWindowTitle(QString::fromStdString(caption));
  // A message may carry a text from outside (a server's release notes, a file's name): what
  // looks like markup is shown as it stands, never rendered.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(text));
  switch (style.icon) {
    case Icon::error: box.setIcon(QMessageBox::Critical); break;
    case Icon::question: box.setIcon(QMessageBox::Question); break;
    case Icon::warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::information: box.setIcon(QMessageBox::Information); break;
    case Icon::none: break;
  }
  // A union of flags: Qt, not the order of answers, decides where the buttons stand.
  QMessageBox::StandardButtons buttons;
  for (int a : answers) buttons |= qt_button(a);
  box.setStandardButtons(buttons);
  // Enter must not lose data: such a question defaults to its safe answer on screen too.
  box.setDefaultButton(qt_button(style.loses_data ? safe_answer(answers) : fallback));
  // exec runs a nested event loop in which another box may open and close, so entries come off in
  // reverse order and pop_back takes this one.
  shown_boxes().emplace_back(id, &box);
  const int pressed = box.exec();
  shown_boxes().pop_back();
  for (int a : answers)
    if (pressed == qt_button(a)) return a;
  // Esc or the close box: Cancel when the box has one, else its only answer.
  for (int a : answers)
    if (a == answer_cancel) return a;
  // Abort, Retry, Ignore dismissed without a press gives answer_none.
  return answers.size() == 1 ? answers.front() : answer_none;
}

// Returns 1 only when OK was pressed with the box ticked; Esc discards the tick, and on the
// terminal the result is always 0.
int suppressible_dialog(Window owner, const std::string& text, const std::string& caption,
                        const std::string& check_text, Point centre) {
  if (on_terminal()) {
    std::fprintf(stderr, "%s: %s [%s] -> OK\n", caption.c_str(), text.c_str(), check_text.c_str());
    std::fflush(stderr);
    return 0;
  }
  QDialog dialog(owner_widget(owner));
  dialog.setWindowTitle(QString::fromStdString(caption));
  dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QString::fromStdString(text), &dialog));
  auto* check = new QCheckBox(QString::fromStdString(check_text), &dialog);
  layout->addWidget(check);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  // The size must be settled before the move, which works back from it: 200 by 100 centred on 500,
  // 400 puts the corner at 400, 350.
  dialog.adjustSize();
  dialog.move(centre.x - dialog.width() / 2, centre.y - dialog.height() / 2);
  const int result = dialog.exec();
  return result == QDialog::Accepted && check->isChecked() ? 1 : 0;
}

void beep() {
  if (is_headless()) {
    std::fprintf(stderr, "Beep.\n");
    std::fflush(stderr);
    return;
  }
  QApplication::beep();
}

}  // namespace platform
