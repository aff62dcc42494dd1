#pragma once
// Every exchange of the update check with its server: Qt's asynchronous replies on the
// interface thread, each bounded by the one deadline, and a nested wait for callers that
// must have the answer before they go on.
#include <cstdint>
#include <functional>

class QNetworkReply;
class QUrl;

// The one way the update check asks its server for anything (the version file, the
// installer): a GET that reads from the server every time and follows no redirect.
// Certificate and host-name errors are never ignored. When its deadline comes and the
// exchange has neither ended nor brought more than ExchangeRenewingBytes() since the last
// deadline, it is aborted and ExchangeExpired tells so: a steady download earns a new
// deadline, a server that trickles or stalls never holds the caller longer than one.
QNetworkReply* StartGet(const QUrl& url);
bool ExchangeExpired(const QNetworkReply* reply);

// The deadline, in milliseconds (15 s), and the bytes that earn a new one.
int ExchangeDeadlineMs();
constexpr int64_t ExchangeRenewingBytes() { return 64 * 1024; }
void SetExchangeDeadlineForTests(int milliseconds);

// Closes the connections the requests left open. After a failed connection (a TLS
// handshake that failed) its socket would otherwise close only while the application is
// destroyed, where Qt warns on the terminal.
void CloseConnections();

// Runs the interface thread's events until done() is true. It takes no key and dispatches
// none of the program's messages: lines and keys that come meanwhile wait for their turn,
// but for Esc (platform::escape_requested), which calls escape when one is given.
void WaitInNestedLoop(const std::function<bool()>& done, const std::function<void()>& escape = {});
