// The font chooser with a display (Qt's offscreen platform standing in for the screen): it
// starts on the font in use, its face, its upright or slanted style and its size, and OK
// without a change gives that font back as it was; the fixed-pitch chooser lists no
// proportional face. The program decides once whether it has a display, so this test program
// sets the display up before the application starts and never runs headless.

#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "screen_application.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QListView>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

struct Seen {
  std::vector<std::string> families;
  std::string family, style;
};

// The hand at the chooser: once it is up, read its lists, choose a size when given one and
// press OK.
void read_then_accept(Seen& seen, int points = 0) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen, points] {
    auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    const QList<QListView*> lists = dialog->findChildren<QListView*>();
    // The chooser's first list holds the faces, the second the styles of the face shown.
    if (lists.size() >= 2) {
      const QAbstractItemModel* faces = lists[0]->model();
      for (int row = 0; row < faces->rowCount(); ++row)
        seen.families.push_back(faces->index(row, 0).data().toString().toStdString());
      seen.family = lists[0]->currentIndex().data().toString().toStdString();
      seen.style = lists[1]->currentIndex().data().toString().toStdString();
    }
    if (points > 0) {
      QFont other = dialog->currentFont();
      other.setPointSize(points);
      dialog->setCurrentFont(other);
    }
    dialog->accept();
    timer->deleteLater();
  });
  timer->start(20);
}

bool slanted(const std::string& family, const std::string& style) {
  return QFontDatabase::font(QString::fromStdString(family), QString::fromStdString(style), 12).style() !=
         QFont::StyleNormal;
}

TEST(font_dialog_on_screen, StartsOnTheFontInUseAndOkKeepsIt) {
  const auto app = screen_application("font_dialog_screen_test");
  ASSERT_FALSE(is_headless());
  struct row {
    const char* what;
    FontSpec spec;
    bool fixed;
  };
  FontSpec text;
  text.height = 16;
  text.width = 8;
  text.fixed_pitch = true;
  FontSpec slanted_text = text;
  slanted_text.italic = true;
  FontSpec control;
  control.height = -11;
  const row rows[] = {{"stock text font", text, true},
                      {"slanted text font", slanted_text, true},
                      {"stock control font", control, false}};
  for (const row& r : rows) {
    Seen seen;
    read_then_accept(seen);
    const std::optional<FontSpec> kept = font_dialog(no_window, r.spec, "Choose", r.fixed, [] {});
    ASSERT_TRUE(kept) << r.what;
    ASSERT_FALSE(seen.families.empty()) << r.what;
    EXPECT_EQ(slanted(seen.family, seen.style), r.spec.italic) << r.what << ": " << seen.style;
    // OK on the font offered: the same font, its face named.
    EXPECT_EQ(kept->face, seen.family) << r.what;
    EXPECT_EQ(kept->italic, r.spec.italic) << r.what;
    EXPECT_EQ(kept->height, r.spec.height) << r.what;
    EXPECT_EQ(kept->width, r.spec.width) << r.what;
    EXPECT_EQ(kept->weight, r.spec.weight) << r.what;
    bool any_proportional = false;
    for (const std::string& family : seen.families)
      any_proportional = any_proportional || !QFontDatabase::isFixedPitch(QString::fromStdString(family));
    EXPECT_EQ(any_proportional, !r.fixed) << r.what;
  }
  // Another size chosen: the font of that size, 18 points being 24 pixels, at its own width.
  Seen seen;
  read_then_accept(seen, 18);
  const std::optional<FontSpec> chosen = font_dialog(no_window, text, "Choose", true, [] {});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->height, -24);
  EXPECT_EQ(chosen->width, 0);
  EXPECT_FALSE(chosen->italic);
}

}  // namespace
