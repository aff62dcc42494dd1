// The print and page set-up dialogs with a display (Qt's offscreen platform standing in for
// the screen): each shows a Help button whose press runs the help and leaves the dialog
// open. The program decides once whether it has a display, so this test program sets the
// display up before the application starts and never runs headless.

#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace platform;

namespace {

struct Seen {
    bool help_button = false;
    int helped = 0;
    bool open_after_help = false;
};

// The hand at the dialog: once it is up, press Help, look again, then cancel it.
void press_help_then_cancel(Seen& seen, const int& helped)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen, &helped] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        QAbstractButton* help = nullptr;
        for (auto* box : dialog->findChildren<QDialogButtonBox*>())
            if (auto* b = box->button(QDialogButtonBox::Help)) help = b;
        seen.help_button = help && help->isVisible();
        if (help) help->click();
        seen.helped = helped;
        seen.open_after_help = dialog->isVisible() && QApplication::activeModalWidget() == dialog;
        dialog->reject();
        timer->deleteLater();
    });
    timer->start(20);
}

TEST(print_dialogs_on_screen, HelpButtonRunsTheHelpAndTheDialogGoesOn)
{
    unsetenv("KERU_HEADLESS");
    setenv("DISPLAY", ":0", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "print_dialogs_screen_test";
    char* argv[] = {name, nullptr};
    const auto app = std::make_unique<Application>(argc, argv);
    ASSERT_FALSE(is_headless());

    using Dialog = std::optional<PrintSetup> (*)(Window, const PrintSetup&, const std::function<void()>&);
    const struct {
        Dialog dialog;
        const char* name;
    } dialogs[] = {{&print_dialog, "print"}, {&page_setup_dialog, "page set-up"}};
    for (const auto& d : dialogs) {
        int helped = 0;
        Seen seen;
        press_help_then_cancel(seen, helped);
        const auto chosen = d.dialog(no_window, PrintSetup{}, [&helped] { ++helped; });
        EXPECT_FALSE(chosen) << d.name << ": cancelled after the help";
        EXPECT_TRUE(seen.help_button) << d.name;
        EXPECT_EQ(seen.helped, 1) << d.name;
        EXPECT_TRUE(seen.open_after_help) << d.name;
    }
}

}  // namespace
