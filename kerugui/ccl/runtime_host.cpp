#include "ccl/runtime_host.h"

#include "SysUtilities/QevProductVersion.h"

int ccl_product_build_number() { return GetProductVersion()->GetVersionBuild(); }

std::string ccl_product_version_text() {
  const auto version = GetProductVersion();
  return std::to_string(version->GetVersionMajor()) + "." + std::to_string(version->GetVersionMinor());
}

ccl_runtime_host ccl_host;
ccl_call_handlers ccl_calls;
