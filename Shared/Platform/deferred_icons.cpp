#include "deferred_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QWidget>

#include <optional>

namespace platform::detail {

namespace {

// A standard icon that the style makes at its first use. Menu bars and document windows
// ask for one as they are made (the overflow button's, the window menu's) and most runs
// never show it; made at once, the first built-in image file scans and loads every image
// format plug-in.
class deferred_icon_engine final : public QIconEngine {
 public:
  deferred_icon_engine(QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
      // Kept only to be handed back to the style, as a guarded pointer: the widget may go first.
      : style_(style), which_(which), widget_(const_cast<QWidget*>(widget)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // The rectangle is already the icon's actual size, aligned by the caller.
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // Every document window renders the window menu's icon at its own size as it is made;
    // at that size the icon is the style's standard pixmap, while the whole icon also reads
    // a built-in image file, through every image format plug-in.
    if (!icon_ && style_ && which_ == QStyle::SP_TitleBarMenuButton && mode == QIcon::Normal && state == QIcon::Off) {
      QPixmap own = style_->standardPixmap(which_, nullptr, widget_.data());
      if (own.size() == size) return own;
    }
    return icon().pixmap(size, 1.0, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return icon().pixmap(size / scale, scale, mode, state);
  }
  void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override {
    icon().addPixmap(pixmap, mode, state);
  }
  void addFile(const QString& file, const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    icon().addFile(file, size, mode, state);
  }
  QString key() const override { return QStringLiteral("deferred_standard_icon"); }
  QIconEngine* clone() const override { return new deferred_icon_engine(*this); }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  QString iconName() override { return icon().name(); }
  bool isNull() override { return icon().isNull(); }

 private:
  QIcon& icon() {
    // An icon that outlives the style stays empty.
    if (!icon_) icon_ = style_ ? style_->standardIcon(which_, nullptr, widget_.data()) : QIcon();
    return *icon_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  QPointer<QWidget> widget_;
  std::optional<QIcon> icon_;
};

// The application's style, in all but the moment its standard icons are made.
class deferred_icon_style final : public QProxyStyle {
 public:
  explicit deferred_icon_style(QStyle* base) : QProxyStyle(base) {}

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
    // An option describes the moment it is asked at; such an icon is made at once.
    if (option) return QProxyStyle::standardIcon(which, option, widget);
    return QIcon(new deferred_icon_engine(baseStyle(), which, widget));
  }
};

}  // namespace

void defer_standard_icons() {
  // The style the application chose (a -style argument or QT_STYLE_OVERRIDE included) goes
  // on under the proxy, which owns it from here.
  QApplication::setStyle(new deferred_icon_style(QApplication::style()));
}

}  // namespace platform::detail
