// Qt's local sockets, kept in a library of their own (libKeruLocalSockets.so) that the
// platform layer opens when a server starts or a request is sent: Qt's network library
// brings the Kerberos and proxy libraries, which no start-up should load.
// Nothing outside Shared/Platform includes this.
#pragma once

class QIODevice;
class QObject;

extern "C" {

// Sockets and servers cross as their Qt base classes; the platform layer reads and writes
// them through QIODevice and deletes them as QObjects.
struct KeruLocalSockets {
  // A server listening at path (its bytes as they stand), whose socket file goes with it;
  // null when listening fails (a file stands there). Each new connection goes to
  // on_connection.
  QObject* (*listen)(const char* path, void (*on_connection)(QIODevice* socket, void* data), void* data);
  bool (*is_listening)(QObject* server);
  // A socket connected to the server at path within timeout_ms, or null.
  QIODevice* (*connect_to)(const char* path, int timeout_ms);
  int (*descriptor)(QIODevice* socket);
  void (*flush)(QIODevice* socket);
  void (*abort)(QIODevice* socket);
  void (*disconnect_from)(QIODevice* socket);
  void (*delete_when_disconnected)(QIODevice* socket);
};

// The library's one exported function: const KeruLocalSockets* keru_local_sockets().
#define KERU_LOCAL_SOCKETS_ENTRY "keru_local_sockets"

}  // extern "C"
