#include "ccl/support_ops.h"

#include <cstdio>

#include "base/base.h"
#include "ccl/ccl_values.h"
#include "ccl/runtime_host.h"

int rt_message_box(const char* text) {
  if (ccl_host.close_splash) ccl_host.close_splash();
  if (const int answer = sink::text_box(text); answer != sink::box_not_shown) return answer;
  std::fprintf(stderr, "%s: %s\n", ccl_host.program_title.c_str(), text);
  return 0;
}

int ccl_show_help_topic(int kind, int argument) {
  return ccl_host.show_help_topic ? ccl_host.show_help_topic(kind, argument) : 0;
}

std::string command_help_page(const std::string& name) {
  if (name.empty()) return {};
  return "cmd" + std::string(1, name[0]) + "/" + name + ".htm";
}

int ccl_call_hook_with(int code) {
  if (ccl_hook_procedure[0] == '\0' || !ccl_calls.execute_string) return code;
  ccl_hook_status = code;
  ccl_calls.execute_string(ccl_hook_procedure.data(), 0);
  return ccl_hook_status;
}

int ccl_call_hook() { return ccl_call_hook_with(status_prepared); }
