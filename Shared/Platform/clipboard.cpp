#include "Platform/Clipboard.h"
#include "Platform/DeviceContext.h"
#include "platform_state.h"

#include <QImage>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cctype>
#include <map>

namespace platform {

namespace {

std::map<std::string, std::uint32_t>& formats() {
  static std::map<std::string, std::uint32_t> f;
  return f;
}

// Registered formats travel under a MIME type made from the name.
QString mime_type(std::uint32_t format) {
  const std::string name = clipboard_format_name(format);
  if (name.empty()) return {};
  QString type = "application/x-keru-";
  for (char c : name)
    type +=
        std::isalnum(static_cast<unsigned char>(c)) ? QChar(std::tolower(static_cast<unsigned char>(c))) : QChar('-');
  return type;
}

QClipboard* board() { return qGuiApp ? QGuiApplication::clipboard() : nullptr; }

}  // namespace

namespace detail {

void reset_clipboard() {
  formats().clear();
  clear_clipboard();
}

}  // namespace detail

std::uint32_t register_clipboard_format(const std::string& name) {
  auto& f = formats();
  auto it = f.find(name);
  if (it != f.end()) return it->second;
  const auto format = static_cast<std::uint32_t>(0xC000 + f.size());
  f.emplace(name, format);
  return format;
}

std::string clipboard_format_name(std::uint32_t format) {
  for (const auto& [name, f] : formats())
    if (f == format) return name;
  return {};
}

void set_clipboard_text(const std::string& text) {
  if (QClipboard* b = board()) b->setText(QString::fromStdString(text));
}

std::optional<std::string> clipboard_text() {
  QClipboard* b = board();
  const QMimeData* data = b ? b->mimeData() : nullptr;
  if (!data || !data->hasText()) return std::nullopt;
  return data->text().toStdString();
}

bool set_clipboard_data(std::uint32_t format, const std::vector<std::uint8_t>& bytes) {
  const QString type = mime_type(format);
  QClipboard* b = board();
  if (type.isEmpty() || !b) return false;
  auto* data = new QMimeData;
  data->setData(type, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  b->setMimeData(data);
  return true;
}

std::optional<std::vector<std::uint8_t>> clipboard_data(std::uint32_t format) {
  const QString type = mime_type(format);
  QClipboard* b = board();
  const QMimeData* data = b && !type.isEmpty() ? b->mimeData() : nullptr;
  if (!data || !data->hasFormat(type)) return std::nullopt;
  const QByteArray bytes = data->data(type);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool clipboard_has(std::uint32_t format) {
  const QString type = mime_type(format);
  QClipboard* b = board();
  const QMimeData* data = b && !type.isEmpty() ? b->mimeData() : nullptr;
  return data && data->hasFormat(type);
}

bool set_clipboard_mime(const std::string& mime, const std::vector<std::uint8_t>& bytes) {
  QClipboard* b = board();
  if (!b) return false;
  auto* data = new QMimeData;
  data->setData(QString::fromStdString(mime),
                QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  b->setMimeData(data);
  return true;
}

std::optional<std::vector<std::uint8_t>> clipboard_mime(const std::string& mime) {
  QClipboard* b = board();
  const QMimeData* data = b ? b->mimeData() : nullptr;
  const QString type = QString::fromStdString(mime);
  if (!data || !data->hasFormat(type)) return std::nullopt;
  const QByteArray bytes = data->data(type);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool set_clipboard_image(const Bitmap& picture) {
  QClipboard* b = board();
  if (!b || picture.empty()) return false;
  b->setImage(picture.image());
  return true;
}

std::optional<Bitmap> clipboard_image() {
  QClipboard* b = board();
  const QMimeData* data = b ? b->mimeData() : nullptr;
  if (!data || !data->hasImage()) return std::nullopt;
  const QImage image = qvariant_cast<QImage>(data->imageData());
  Bitmap out(image.width(), image.height());
  out.image() = image.convertToFormat(QImage::Format_RGB32);
  return out;
}

void clear_clipboard() {
  if (QClipboard* b = board()) b->clear();
}

}  // namespace platform
