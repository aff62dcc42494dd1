// A small HTTP server of the tests' own on 127.0.0.1, in the test's thread: it answers
// the paths it was given and counts what it was asked. Nothing leaves the loopback.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <map>

struct FixtureResponse {
  int status = 200;
  QByteArray body;
  bool sendLength = true;
  // Bytes of the body sent at once; the rest follows in pieces of this size, one every
  // pieceDelayMs (0: all at once).
  qint64 firstBytes = -1;
  int pieceDelayMs = 0;
  // Send firstBytes, then nothing more while the connection stays open.
  bool stall = false;
};

class FixtureServer : public QObject {
 public:
  FixtureServer();
  void Serve(const QString& path, const FixtureResponse& response);
  // The update folder on this server, ending in "/".
  QString FolderUrl() const;
  const QStringList& Requested() const { return m_Requested; }
  // Stops listening: later requests are refused.
  void Stop() { m_Server.close(); }

 private:
  void Answer(class QTcpSocket* socket, const QString& path);

  QTcpServer m_Server;
  std::map<QString, FixtureResponse> m_Routes;
  QStringList m_Requested;
};
