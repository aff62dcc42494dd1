#include "kerusvc/UpdateUrl.h"

#include <QHostAddress>
#include <QUrl>

#include <cstdlib>
#include <cstring>

namespace {

bool& LoopbackHttpAllowed() {
  static bool allowed = [] {
    const char* value = std::getenv("KERU_TEST_LOOPBACK_HTTP");
    return value && std::strcmp(value, "1") == 0;
  }();
  return allowed;
}

}  // namespace

bool IsPermittedUpdateUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  if (url.scheme() != QLatin1String("http") || !LoopbackHttpAllowed()) return false;
  const QHostAddress host(url.host());
  return !host.isNull() && host.isLoopback();
}

void SetLoopbackHttpAllowedForTests(bool allowed) { LoopbackHttpAllowed() = allowed; }
