#include "Platform/CommonDialogs.h"
#include "Platform/Application.h"
#include "Platform/MessageBox.h"
#include "Platform/Window.h"
#include "platform_state.h"
#include "print_support.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHeaderView>
#include <QTreeView>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QShortcut>

#include <charconv>
#include <cstdlib>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>

namespace platform {

using namespace detail;

namespace {

std::deque<std::string>& answers() {
  static std::deque<std::string> a;
  return a;
}

// The next scripted answer, or nothing (cancel) when none is queued.
std::optional<std::string> next_answer(const std::string& caption, const std::string& asked) {
  std::optional<std::string> answer;
  if (!answers().empty()) {
    answer = answers().front();
    answers().pop_front();
  }
  if (answer && answer->empty()) answer.reset();
  std::fprintf(stderr, "%s: %s -> %s\n", caption.c_str(), asked.c_str(), answer ? answer->c_str() : "cancelled");
  std::fflush(stderr);
  return answer;
}

std::vector<int> numbers_of(const std::string& text) {
  std::vector<int> values;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    int v = 0;
    const auto [next, ec] = std::from_chars(p, end, v);
    if (ec != std::errc()) return {};
    values.push_back(v);
    p = next;
    if (p < end && *p != ',') return {};
    if (p < end) ++p;
  }
  return values;
}

QWidget* owner_widget(Window owner) { return dialog_owner(owner); }

// A help request among the scripted answers: the label of the control F1 is pressed over,
// empty for a press of the Help button; nothing for any other answer.
std::optional<std::string> help_answer(const std::string& answer) {
  if (answer == "?help") return std::string();
  if (answer.rfind("?F1 ", 0) == 0) return answer.substr(4);
  return std::nullopt;
}

std::string without_mnemonic(std::string label) {
  std::erase(label, '&');
  return label;
}

FileDialogHelp help_over_label(const FileDialogRequest& r, const std::string& label) {
  if (label == "Help") return FileDialogHelp::help_button;
  for (std::size_t i = 0; i < r.folder_buttons.size() && i < 2; ++i)
    if (without_mnemonic(r.folder_buttons[i].label) == label)
      return i == 0 ? FileDialogHelp::first_folder_button : FileDialogHelp::second_folder_button;
  return FileDialogHelp::other_control;
}

// Runs the help a scripted answer asks for; false when the answer is no help request.
bool scripted_help(const std::string& caption, const std::string& answer, const std::function<void()>& pressed,
                   const std::function<void(const std::string&)>& over_label) {
  const auto label = help_answer(answer);
  if (!label) return false;
  if (!pressed) std::fprintf(stderr, "%s: no help\n", caption.c_str());
  else if (label->empty()) pressed();
  else over_label(*label);
  return true;
}

// A Help button beside the dialog's own buttons; a press keeps the dialog open. A dialog
// without a button box gets the button at the end of its layout.
void add_help_button(QDialog& dialog, const std::function<void()>& on_help) {
  if (!on_help) return;
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    buttons->addButton(QDialogButtonBox::Help);
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, &dialog, [on_help] { on_help(); });
    return;
  }
  auto* button = new QPushButton(QDialogButtonBox::tr("Help"), &dialog);
  button->setAutoDefault(false);
  if (dialog.layout()) dialog.layout()->addWidget(button);
  QObject::connect(button, &QPushButton::clicked, &dialog, [on_help] { on_help(); });
}

bool has_extension(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return name.find('.') != std::string::npos;
}

// The chooser reads the patterns between the label's last parentheses; a label that shows
// them already ("PNG picture (*.png)") is not given them twice.
QString qt_filter(const FileFilter& f) {
  QString patterns = QString::fromStdString(f.patterns);
  patterns.replace(';', ' ');
  const QString label = QString::fromStdString(f.description);
  const QString shown = " (" + patterns + ")";
  if (label.endsWith(shown) || label.endsWith("(" + QString::fromStdString(f.patterns) + ")")) {
    return label.left(label.lastIndexOf('(')) + "(" + patterns + ")";
  }
  return label + shown;
}

std::optional<FileDialogResult> scripted_file_dialog(const FileDialogRequest& r) {
  const char* asked = r.mode == FileDialogRequest::Mode::save ? "save file" : "open file";
  for (;;) {
    const auto answer = next_answer(r.title, asked);
    if (!answer) return std::nullopt;
    if (scripted_help(r.title, *answer,
                      r.on_help ? std::function<void()>([&r] { r.on_help(FileDialogHelp::button_pressed); }) : nullptr,
                      [&r](const std::string& label) { r.on_help(help_over_label(r, label)); }))
      continue;
    FileDialogResult result;
    result.filter_index = r.filter_index;
    result.path = *answer;
    if (const auto bar = answer->rfind('|'); bar != std::string::npos) {
      result.path = answer->substr(0, bar);
      const std::vector<int> index = numbers_of(answer->substr(bar + 1));
      if (index.size() == 1 && index[0] >= 1 && index[0] <= static_cast<int>(r.filters.size()))
        result.filter_index = index[0];
    }
    // A folder alone (ending in '/') keeps the name the dialog offers, as Enter does on screen
    // after the user chose the folder.
    if (r.mode == FileDialogRequest::Mode::save && !result.path.empty() && result.path.back() == '/')
      result.path += std::filesystem::path(r.file_name).filename().string();
    // A name without a folder is in the folder the dialog shows, as one typed on screen is.
    if (!result.path.empty() && result.path.front() != '/' && !r.folder.empty())
      result.path = (std::filesystem::path(r.folder) / result.path).lexically_normal().string();
    std::string extension = r.default_extension;
    if (result.filter_index != r.filter_index && r.on_type_change) extension = r.on_type_change(result.filter_index);
    if (!extension.empty() && !has_extension(result.path)) result.path += "." + extension;
    // A name no file can have (one too long, a part that is no folder) is not there: the
    // caller's open or write says why.
    std::error_code error;
    const bool exists = std::filesystem::exists(result.path, error);
    if (r.mode == FileDialogRequest::Mode::open && r.must_exist && !exists) {
      std::fprintf(stderr, "%s: %s was not found\n", r.title.c_str(), result.path.c_str());
      continue;
    }
    if (r.mode == FileDialogRequest::Mode::save && r.overwrite_prompt && exists) {
      const int replace = message_box(r.owner, result.path + " already exists.\nDo you want to replace it?", r.title,
                                      {Buttons::yes_no, Icon::warning, 1});
      if (replace != answer_yes) continue;
    }
    return result;
  }
}

// The details' type column names a file by the dialog's own types, not by what the desktop's
// type sniffing makes of it (a lens file opening with a "//" comment is no "C source code").
class dialog_types final : public QFileIconProvider {
 public:
  explicit dialog_types(const std::vector<FileFilter>& filters) {
    for (const FileFilter& f : filters) {
      QString label = QString::fromStdString(f.description);
      if (const qsizetype bracket = label.lastIndexOf('('); bracket > 0) label = label.left(bracket).trimmed();
      for (const QString& pattern : QString::fromStdString(f.patterns).split(';', Qt::SkipEmptyParts)) {
        if (pattern.trimmed() == "*.*" || pattern.trimmed() == "*") continue;
        types_.push_back({QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern.trimmed()),
                                             QRegularExpression::CaseInsensitiveOption),
                          label});
      }
    }
  }
  QString type(const QFileInfo& info) const override {
    if (info.isFile())
      for (const auto& [pattern, label] : types_)
        if (pattern.match(info.fileName()).hasMatch()) return label;
    return QFileIconProvider::type(info);
  }

 private:
  std::vector<std::pair<QRegularExpression, QString>> types_;
};

std::optional<FileDialogResult> shown_file_dialog(const FileDialogRequest& r) {
  // Made before the dialog, so that it outlasts the dialog's file model.
  dialog_types types(r.filters);
  QFileDialog dialog(owner_widget(r.owner), QString::fromStdString(r.title), QString::fromStdString(r.folder));
  // The desktop's own dialog cannot take the folder buttons.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  const bool save = r.mode == FileDialogRequest::Mode::save;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(!save && r.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !r.overwrite_prompt);
  dialog.setIconProvider(&types);
  QStringList filters;
  for (const FileFilter& f : r.filters) filters << qt_filter(f);
  dialog.setNameFilters(filters);
  if (r.filter_index >= 1 && r.filter_index <= filters.size()) dialog.selectNameFilter(filters[r.filter_index - 1]);
  dialog.setDefaultSuffix(QString::fromStdString(r.default_extension));
  if (!r.ok_label.empty()) dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(r.ok_label));
  dialog.selectFile(QString::fromStdString(std::filesystem::path(r.file_name).filename().string()));
  // The details (size, type, date) are read whole: each column as wide as what it shows,
  // the names taking the rest.
  if (auto* details = dialog.findChild<QTreeView*>()) {
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    for (int column = 1; column < header->count(); ++column)
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  dialog.resize(std::max(dialog.width(), 760), std::max(dialog.height(), 440));
  auto current_index = [&dialog, filters] {
    return static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  };
  if (r.on_type_change)
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&] { dialog.setDefaultSuffix(QString::fromStdString(r.on_type_change(current_index()))); });
  std::vector<QPushButton*> folder_buttons;
  QPushButton* help_button = nullptr;
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    const int row = grid->rowCount();
    int column = 0;
    for (const FolderButton& b : r.folder_buttons) {
      auto* button = new QPushButton(QString::fromStdString(b.label), &dialog);
      grid->addWidget(button, row, column++);
      folder_buttons.push_back(button);
      QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &b, current_index] {
        dialog.setDirectory(QString::fromStdString(b.folder(current_index())));
      });
    }
    if (r.on_help) {
      help_button = new QPushButton(QObject::tr("Help"), &dialog);
      grid->addWidget(help_button, row, column++);
      QObject::connect(help_button, &QPushButton::clicked, &dialog,
                       [&r] { r.on_help(FileDialogHelp::button_pressed); });
    }
  }
  if (r.on_help) {
    // F1 asks for the help of the control that has the focus.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), &dialog);
    QObject::connect(f1, &QShortcut::activated, &dialog, [&] {
      const QWidget* focus = dialog.focusWidget();
      FileDialogHelp about = FileDialogHelp::other_control;
      if (focus && focus == help_button) about = FileDialogHelp::help_button;
      else if (!folder_buttons.empty() && focus == folder_buttons[0]) about = FileDialogHelp::first_folder_button;
      else if (folder_buttons.size() > 1 && focus == folder_buttons[1]) about = FileDialogHelp::second_folder_button;
      r.on_help(about);
    });
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return FileDialogResult{dialog.selectedFiles().front().toStdString(), std::max(current_index(), 1)};
}

std::optional<PrintSetup> scripted_print(const char* asked, const PrintSetup& setup,
                                         const std::function<void()>& on_help) {
  auto answer = next_answer("Print", asked);
  while (answer && scripted_help("Print", *answer, on_help, [&](const std::string&) { on_help(); }))
    answer = next_answer("Print", asked);
  if (!answer) return std::nullopt;
  PrintSetup s = setup;
  if (answer->rfind("file=", 0) == 0) s.output_file = answer->substr(5);
  return s;
}

}  // namespace

namespace detail {

void reset_common_dialogs() { answers().clear(); }

std::optional<std::string> take_dialog_answer() {
  if (answers().empty()) return std::nullopt;
  std::string a = std::move(answers().front());
  answers().pop_front();
  return a;
}

}  // namespace detail

void queue_dialog_answer(const std::string& answer) { answers().push_back(answer); }

std::optional<std::string> next_dialog_answer() { return detail::take_dialog_answer(); }

std::optional<std::string> take_dialog_answer_for(const std::string& name) {
  const std::string prefix = name + ":";
  if (answers().empty() || answers().front().rfind(prefix, 0) != 0) return std::nullopt;
  std::string answer = answers().front().substr(prefix.size());
  answers().pop_front();
  return answer;
}

void queue_dialog_answers(const std::string& setting) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = setting.find(';', start);
    queue_dialog_answer(setting.substr(start, end - start));
    if (end == std::string::npos) return;
    start = end + 1;
  }
}

std::size_t pending_dialog_answers() { return answers().size(); }

std::optional<int> take_button_answer(const std::vector<int>& buttons) {
  if (answers().empty()) return std::nullopt;
  const std::optional<int> answer = button_answer(answers().front());
  if (!answer || std::find(buttons.begin(), buttons.end(), *answer) == buttons.end()) return std::nullopt;
  answers().pop_front();
  return answer;
}

std::optional<FileDialogResult> file_dialog(const FileDialogRequest& request) {
  return is_headless() ? scripted_file_dialog(request) : shown_file_dialog(request);
}

std::optional<PrintSetup> print_dialog(Window owner, const PrintSetup& setup, const std::function<void()>& on_help) {
  if (is_headless()) return scripted_print("print", setup, on_help);
  const PrintSupport* support = print_support();
  if (!support) return std::nullopt;
  return support->print_dialog(owner_widget(owner), setup, [&on_help](QDialog& d) { add_help_button(d, on_help); });
}

std::optional<PrintSetup> page_setup_dialog(Window owner, const PrintSetup& setup,
                                            const std::function<void()>& on_help) {
  if (is_headless()) return scripted_print("page set-up", setup, on_help);
  const PrintSupport* support = print_support();
  if (!support) return std::nullopt;
  return support->page_setup_dialog(owner_widget(owner), setup,
                                    [&on_help](QDialog& d) { add_help_button(d, on_help); });
}

std::optional<Colour> colour_dialog(Window owner, Colour initial, std::array<Colour, 16>& custom) {
  if (is_headless()) {
    const auto answer = next_answer("Colour", "colour");
    if (!answer) return std::nullopt;
    const std::vector<int> v = numbers_of(*answer);
    if (v.size() != 3) return std::nullopt;
    return rgb(v[0], v[1], v[2]);
  }
  for (int i = 0; i < 16; ++i) {
    const Colour c = custom[static_cast<std::size_t>(i)];
    QColorDialog::setCustomColor(i, QColor(red_of(c), green_of(c), blue_of(c)));
  }
  const QColor chosen =
      QColorDialog::getColor(QColor(red_of(initial), green_of(initial), blue_of(initial)), owner_widget(owner));
  for (int i = 0; i < 16; ++i) {
    const QColor c = QColorDialog::customColor(i);
    custom[static_cast<std::size_t>(i)] = rgb(c.red(), c.green(), c.blue());
  }
  if (!chosen.isValid()) return std::nullopt;
  return rgb(chosen.red(), chosen.green(), chosen.blue());
}

namespace {

// The style of a face as upright (or slanted) as asked and nearest in weight; Oblique counts
// as slanted as Italic does. Empty when the face has none.
QString nearest_style(const QString& family, bool slanted, int weight) {
  QString style;
  int distance = 0;
  for (const QString& candidate : QFontDatabase::styles(family)) {
    if ((QFontDatabase::font(family, candidate, 12).style() != QFont::StyleNormal) != slanted) continue;
    const int d = std::abs(QFontDatabase::weight(family, candidate) - weight);
    if (style.isEmpty() || d < distance) {
      style = candidate;
      distance = d;
    }
  }
  return style;
}

// The font in use as the chooser names it: the face it resolves to, the style it is drawn
// in (else the nearest of that face), and its size in points.
QFont chooser_font(const FontSpec& spec) {
  const QFontInfo resolved(Font(spec).qfont());
  const QString family = resolved.family();
  QString style = resolved.styleName();
  if (!QFontDatabase::styles(family).contains(style)) style = nearest_style(family, spec.italic, resolved.weight());
  QFont font(family, std::max(1, resolved.pointSize()));
  font.setItalic(spec.italic);
  font.setWeight(static_cast<QFont::Weight>(resolved.weight()));
  if (!style.isEmpty()) font.setStyleName(style);
  font.setUnderline(spec.underline);
  font.setStrikeOut(spec.strike_out);
  return font;
}

bool same_choice(const QFont& chosen, const QFont& offered) {
  return chosen.family() == offered.family() &&
         QFontDatabase::styleString(chosen) == QFontDatabase::styleString(offered) &&
         chosen.pointSize() == offered.pointSize() && chosen.underline() == offered.underline() &&
         chosen.strikeOut() == offered.strikeOut();
}

}  // namespace

std::optional<FontSpec> font_dialog(Window owner, const FontSpec& initial, const std::string& title, bool fixed_pitch,
                                    const std::function<void()>& on_help) {
  FontSpec spec = initial;
  if (is_headless()) {
    // The font the chooser starts from, in the answers' form, unless it is a stock one.
    const std::string asked = initial.face.empty()
                                  ? std::string("font")
                                  : "font from " + initial.face + "," + std::to_string(std::abs(initial.height));
    auto answer = next_answer(title, asked);
    while (answer && scripted_help(title, *answer, on_help, [&](const std::string&) { on_help(); }))
      answer = next_answer(title, asked);
    if (!answer) return std::nullopt;
    const auto comma = answer->rfind(',');
    const std::vector<int> size =
        comma == std::string::npos ? std::vector<int>{} : numbers_of(answer->substr(comma + 1));
    if (size.size() != 1 || size[0] <= 0) return std::nullopt;
    spec.face = answer->substr(0, comma);
    spec.height = -size[0];
    spec.width = 0;
    spec.fixed_pitch = fixed_pitch;
    return spec;
  }
  QFontDialog dialog(owner_widget(owner));
  dialog.setWindowTitle(QString::fromStdString(title));
  // The desktop's own chooser cannot take the Help button.
  QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
  if (fixed_pitch) options |= QFontDialog::MonospacedFonts;
  dialog.setOptions(options);
  // Set after the options: the chooser lists its faces anew with them only then.
  const QFont offered = chooser_font(initial);
  dialog.setCurrentFont(offered);
  add_help_button(dialog, on_help);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QFont chosen = dialog.selectedFont();
  // OK on the font offered keeps the font in use as it is, named by its face.
  if (same_choice(chosen, offered)) {
    if (spec.face.empty()) spec.face = offered.family().toStdString();
    return spec;
  }
  spec.face = chosen.family().toStdString();
  const int pixels =
      chosen.pixelSize() > 0 ? chosen.pixelSize() : static_cast<int>(chosen.pointSizeF() * 96.0 / 72.0 + 0.5);
  // A font chosen anew takes its own width.
  spec.height = -pixels;
  spec.width = 0;
  spec.weight = chosen.bold() ? 700 : 400;
  spec.italic = chosen.italic();
  spec.fixed_pitch = fixed_pitch || chosen.fixedPitch();
  return spec;
}

}  // namespace platform
