#include "local_sockets.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <cstring>
#include <memory>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QLocalSocket* local(QIODevice* socket) { return static_cast<QLocalSocket*>(socket); }

// The sockets are made, named and connected here, and given to Qt as descriptors: a path
// handed to Qt as a QString reaches the system as UTF-8, so that a path with a byte that is
// no UTF-8 (a runtime folder named so) would be another path, whose folders Qt then makes.
bool socket_address(const char* path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path);
  return true;
}

QObject* listen(const char* path, void (*on_connection)(QIODevice*, void*), void* data) {
  sockaddr_un address;
  if (!socket_address(path, address)) return nullptr;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  auto server = std::make_unique<QLocalServer>();
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return nullptr;
  }
  if (::listen(fd, SOMAXCONN) != 0 || !server->listen(fd)) {
    ::close(fd);
    ::unlink(path);
    return nullptr;
  }
  QLocalServer* s = server.get();
  // The socket's file goes with its server, as Qt removes those it names itself.
  QObject::connect(s, &QObject::destroyed, [file = std::string(path)] { ::unlink(file.c_str()); });
  QObject::connect(s, &QLocalServer::newConnection, s, [s, on_connection, data] {
    while (QLocalSocket* socket = s->nextPendingConnection()) on_connection(socket, data);
  });
  return server.release();
}

bool is_listening(QObject* server) { return static_cast<QLocalServer*>(server)->isListening(); }

// A local socket made without blocking connects at once or not at all: a server whose queue
// is full refuses it (EAGAIN) rather than holding the caller. The time allowed is for Qt to
// take the connected socket up.
QIODevice* connect_to(const char* path, int timeout_ms) {
  sockaddr_un address;
  if (!socket_address(path, address)) return nullptr;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return nullptr;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return nullptr;
  }
  auto socket = std::make_unique<QLocalSocket>();
  if (!socket->setSocketDescriptor(fd)) {
    ::close(fd);
    return nullptr;
  }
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
