#include "fixture_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <cctype>
#include <memory>

namespace {

const QString folder_path = QStringLiteral("/CustomerSupportCenter/MorvaneDownload/");

}  // namespace

FixtureServer::FixtureServer() {
  m_Server.listen(QHostAddress::LocalHost, 0);
  connect(&m_Server, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = m_Server.nextPendingConnection()) {
      auto request = std::make_shared<QByteArray>();
      connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
        request->append(socket->readAll());
        // What is no request line (a TLS handshake sent to this plain server) gets the
        // answer of an ordinary HTTP server, which the client's TLS layer cannot read.
        if (!request->isEmpty() && !std::isupper(static_cast<unsigned char>(request->front()))) {
          disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
          socket->write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
          socket->disconnectFromHost();
          return;
        }
        if (!request->contains("\r\n\r\n")) return;
        const QList<QByteArray> words = request->left(request->indexOf("\r\n")).split(' ');
        disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        Answer(socket, words.size() > 1 ? QString::fromLatin1(words[1]) : QString());
      });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

void FixtureServer::Serve(const QString& path, const FixtureResponse& response) {
  m_Routes[folder_path + path] = response;
}

QString FixtureServer::FolderUrl() const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(m_Server.serverPort()).arg(folder_path);
}

void FixtureServer::Answer(QTcpSocket* socket, const QString& path) {
  m_Requested << path;
  const auto found = m_Routes.find(path);
  const FixtureResponse response =
      found != m_Routes.end() ? found->second : FixtureResponse{404, "<html><body>Not Found</body></html>"};
  QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + (response.status == 200 ? " OK" : " Error") +
                    "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
  if (response.sendLength) head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  socket->write(head + "\r\n");
  const qint64 first = response.firstBytes < 0 ? response.body.size() : response.firstBytes;
  socket->write(response.body.left(first));
  if (response.stall) return;
  if (first >= response.body.size()) {
    socket->disconnectFromHost();
    return;
  }
  auto* timer = new QTimer(socket);
  auto sent = std::make_shared<qint64>(first);
  connect(timer, &QTimer::timeout, socket, [socket, timer, sent, response, first] {
    const qint64 piece = first > 0 ? first : 512;
    socket->write(response.body.mid(*sent, piece));
    *sent += piece;
    if (*sent >= response.body.size()) {
      timer->stop();
      socket->disconnectFromHost();
    }
  });
  timer->start(response.pieceDelayMs);
}
