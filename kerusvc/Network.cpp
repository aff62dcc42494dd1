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

#include <memory>

namespace {

constexpr const char* expired_property = "keru_exchange_expired";
int exchange_deadline_ms = 15000;

QNetworkAccessManager& NetworkManager() {
  static QPointer<QNetworkAccessManager> manager;
  if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
  return *manager;
}

// The deadline of one exchange: renewed only by the bytes that came since the last one. A
// limit on the pause between two bytes would let a server that sends a byte now and then
// keep the caller waiting for ever.
void WatchDeadline(QNetworkReply* reply) {
  auto* deadline = new QTimer(reply);
  auto received = std::make_shared<qint64>(0);
  auto counted = std::make_shared<qint64>(0);
  QObject::connect(reply, &QNetworkReply::downloadProgress, deadline,
                   [received](qint64 bytes, qint64) { *received = bytes; });
  QObject::connect(deadline, &QTimer::timeout, reply, [reply, deadline, received, counted] {
    if (reply->isFinished()) return;
    if (*received - *counted > ExchangeRenewingBytes()) {
      *counted = *received;
      return;
    }
    deadline->stop();
    reply->setProperty(expired_property, true);
    reply->abort();
  });
  deadline->start(exchange_deadline_ms);
}

}  // namespace

QNetworkReply* StartGet(const QUrl& url) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // The exchange's deadline is its only limit: Qt's own would end a slow but steady download.
  request.setTransferTimeout(0);
  const std::string agent = "KERU/" + ConvertToMultibyte(GetProductVersion()->GetFullVersionText());
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray::fromStdString(agent));
  QNetworkReply* reply = NetworkManager().get(request);
  WatchDeadline(reply);
  return reply;
}

bool ExchangeExpired(const QNetworkReply* reply) { return reply && reply->property(expired_property).toBool(); }

int ExchangeDeadlineMs() { return exchange_deadline_ms; }

void SetExchangeDeadlineForTests(int milliseconds) { exchange_deadline_ms = milliseconds; }

void CloseConnections() { NetworkManager().clearConnectionCache(); }

void WaitInNestedLoop(const std::function<bool()>& done, const std::function<void()>& escape) {
  if (done()) return;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!done() && escape && platform::escape_requested()) escape();
    if (done()) loop.quit();
  });
  poll.start(20);
  loop.exec();
}
