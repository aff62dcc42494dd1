#include "kerusvc/Network.h"

#include "Platform/Messages.h"
#include "SysUtilities/QevProductVersion.h"
#include "SysUtilities/StringUtil.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

QNetworkAccessManager& NetworkManager() {
  static QPointer<QNetworkAccessManager> manager;
  if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
  return *manager;
}

}  // namespace

QNetworkReply* StartGet(const QUrl& url, int stallMs) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(stallMs);
  const std::string agent = "KERU/" + ConvertToMultibyte(GetProductVersion()->GetFullVersionText());
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray::fromStdString(agent));
  return NetworkManager().get(request);
}

void CloseConnections() { NetworkManager().clearConnectionCache(); }

void WaitInNestedLoop(const std::function<bool()>& done, const std::function<void()>& onEscape) {
  if (done()) return;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (onEscape && platform::poll_escape()) onEscape();
    if (done()) loop.quit();
  });
  poll.start(20);
  loop.exec();
}
