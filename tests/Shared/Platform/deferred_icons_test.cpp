#include "qt_test_environment.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QWidget>

#include <memory>

namespace {

// The application's standard icons are made at their first use; whatever is asked of them
// then must be what the style itself gives.
const QStyle* made_at_once() {
  const auto* proxy = qobject_cast<const QProxyStyle*>(QApplication::style());
  return proxy ? proxy->baseStyle() : nullptr;
}

QImage painted(const QIcon& icon, QIcon::Mode mode) {
  QImage image(24, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  icon.paint(&painter, image.rect(), Qt::AlignCenter, mode, QIcon::Off);
  return image;
}

TEST(DeferredIconsTest, StandardIconsGiveWhatTheStyleGives) {
  const QStyle* style = made_at_once();
  ASSERT_NE(style, nullptr) << "the application's style defers its icons";
  // The window menu's and the menu bar overflow's (files), a title bar button's (drawn).
  for (const QStyle::StandardPixmap which : {QStyle::SP_TitleBarMenuButton, QStyle::SP_ToolBarHorizontalExtensionButton,
                                             QStyle::SP_TitleBarCloseButton, QStyle::SP_ArrowDown}) {
    auto widget = std::make_unique<QWidget>();
    const QIcon deferred = QApplication::style()->standardIcon(which, nullptr, widget.get());
    const QIcon direct = style->standardIcon(which, nullptr, widget.get());
    // The widget asked for may be gone by the first use.
    widget.reset();
    // First the size a document window asks of the window menu's icon as it is made, which
    // may be answered before the icon is made.
    EXPECT_EQ(deferred.pixmap(16).toImage(), direct.pixmap(16).toImage()) << which;
    EXPECT_EQ(deferred.isNull(), direct.isNull()) << which;
    EXPECT_EQ(deferred.availableSizes(), direct.availableSizes()) << which;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
      for (const int extent : {16, 20, 32}) {
        EXPECT_EQ(deferred.actualSize(QSize(extent, extent), mode), direct.actualSize(QSize(extent, extent), mode))
            << which << " " << extent;
        EXPECT_EQ(deferred.pixmap(extent, mode).toImage(), direct.pixmap(extent, mode).toImage())
            << which << " " << extent;
      }
      EXPECT_EQ(painted(deferred, mode), painted(direct, mode)) << which;
    }
  }
}

}  // namespace
