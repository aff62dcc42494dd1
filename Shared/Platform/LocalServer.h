// Requests from other processes of the same user to the running program, in place of the
// desktop's data exchange and of a message broadcast to every program: one local socket
// per running program, in a folder only its user can enter. A request is a verb line
// "<VERB> <length>\n" followed by length bytes of UTF-8; the answer is one line, "OK " and
// a result, or "ERROR " and a reason. The verbs:
//   EXECUTE  bracketed commands, "[Open("a b", c)][Close]", run by the registered commands;
//   PRINT    text to print: posted to the target window as print_request_message(), as
//            a sender inside the program would send it.
// Connections from another user are closed unread.
#pragma once

#include "Platform/Messages.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// A command that execute strings may name. run gets the arguments and leaves its result
// text; false stops the string there and answers with an error.
struct ExecuteCommandSpec {
    std::string name;
    int minimum = 0;
    int maximum = 0;
    std::function<bool(const std::vector<std::string>& arguments, std::string& result)> run;
};

struct ExecuteCall {
    std::string name;  // as registered
    std::vector<std::string> arguments;
    bool operator==(const ExecuteCall&) const = default;
};

// Parses an execute string against the known commands. The error texts: "Missing '['",
// "Invalid Command", "Missing ')'", "Missing ']'", "Too few arguments", "Too many
// arguments".
std::variant<std::vector<ExecuteCall>, std::string> parse_execute(const std::string& text,
                                                                  const std::vector<ExecuteCommandSpec>& known);

void add_execute_command(ExecuteCommandSpec command);

// The per-user folder of the sockets ($XDG_RUNTIME_DIR/keru, else /tmp/keru-<uid>), made
// with user-only permissions; empty when it exists with others' access or another owner.
std::string local_socket_folder();
std::string local_socket_path(const std::string& program_name);

// Starts listening; false when the folder is unsafe or another instance of the program
// is listening (send it the request instead).
bool start_local_server(const std::string& program_name, Window target);
void stop_local_server();
bool is_local_server_running();
// The registered message "WM_VOVOVO_PRINTF" by which text reaches the frame to be printed
// in the current output window: the text travels in Message::text, and its address in
// extra when the message is dispatched.
std::uint32_t print_request_message();

// Client side, for a second instance: sends one request and waits for the answer line
// (without its line end). Nothing when no instance listens or it does not answer in time.
std::optional<std::string> send_local_request(const std::string& program_name, const std::string& verb,
                                              const std::string& payload, int timeout_ms = 5000);

}  // namespace platform
