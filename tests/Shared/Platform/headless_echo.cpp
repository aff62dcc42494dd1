// A program in the headless mode's shape: lines from standard input are handled one by
// one by the message loop, answers go to standard output, the end of input ends it.
#include "Platform/Application.h"
#include "Platform/Messages.h"

#include <string>

int main(int argc, char** argv) {
  platform::Application app(argc, argv);
  if (!platform::is_headless()) return 2;
  platform::start_console_input();
  platform::Message m;
  int lines = 0;
  while (platform::get_message(m)) {
    if (m.code != platform::msg_console_line) continue;
    ++lines;
    platform::console_output(">> " + m.text);
  }
  platform::console_output("lines " + std::to_string(lines));
  return static_cast<int>(m.param);
}
