#include "local_sockets.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <memory>

namespace {

QLocalSocket* local(QIODevice* socket) { return static_cast<QLocalSocket*>(socket); }

QObject* listen(const char* path, void (*on_connection)(QIODevice*, void*), void* data) {
  const QString name = QString::fromUtf8(path);
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) return nullptr;
  QLocalServer* s = server.get();
  QObject::connect(s, &QLocalServer::newConnection, s, [s, on_connection, data] {
    while (QLocalSocket* socket = s->nextPendingConnection()) on_connection(socket, data);
  });
  return server.release();
}

bool is_listening(QObject* server) { return static_cast<QLocalServer*>(server)->isListening(); }

QIODevice* connect_to(const char* path, int timeout_ms) {
  auto socket = std::make_unique<QLocalSocket>();
  socket->connectToServer(QString::fromUtf8(path));
  return socket->waitForConnected(timeout_ms) ? socket.release() : nullptr;
}

int descriptor(QIODevice* socket) { return static_cast<int>(local(socket)->socketDescriptor()); }

void flush(QIODevice* socket) { local(socket)->flush(); }

void abort(QIODevice* socket) { local(socket)->abort(); }

void disconnect_from(QIODevice* socket) { local(socket)->disconnectFromServer(); }

void delete_when_disconnected(QIODevice* socket) {
  QObject::connect(local(socket), &QLocalSocket::disconnected, socket, &QObject::deleteLater);
}

constexpr KeruLocalSockets table{listen, is_listening, connect_to,      descriptor,
                                 flush,  abort,        disconnect_from, delete_when_disconnected};

}  // namespace

extern "C" __attribute__((visibility("default"))) const KeruLocalSockets* keru_local_sockets() { return &table; }
