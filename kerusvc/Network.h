#pragma once
// Requests of the update check: Qt's asynchronous replies on the interface thread, and a
// nested wait for callers that must have the answer before they go on.
#include <functional>

class QNetworkReply;
class QUrl;

// A GET that reads from the server every time, follows no redirect and is aborted when
// nothing arrives for stallMs (0: no such limit). Certificate and host-name errors are
// never ignored.
QNetworkReply* StartGet(const QUrl& url, int stallMs);

// Closes the connections the requests left open. After a failed connection (a TLS
// handshake that failed) its socket would otherwise close only while the application is
// destroyed, where Qt warns on the terminal.
void CloseConnections();

// Runs the interface thread's events until done() is true. Esc, when onEscape is given,
// calls it (the caller then makes done() come true); the look for Esc takes every key typed
// meanwhile, so nothing that takes keys (a dialog of the program's own) may run inside it.
void WaitInNestedLoop(const std::function<bool()>& done, const std::function<void()>& onEscape);
