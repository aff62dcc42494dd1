#pragma once
// Which addresses the update check and the download may reach.
class QUrl;

// Only https is used, with the certificate and host checks of the network library. Plain
// http is allowed to a loopback address alone, and only while tests allow it (or the
// environment sets KERU_TEST_LOOPBACK_HTTP=1).
bool IsPermittedUpdateUrl(const QUrl& url);
void SetLoopbackHttpAllowedForTests(bool allowed);
