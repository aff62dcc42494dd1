// Requests from other processes of the same user to the running program, in place of the
// desktop's data exchange and of a message broadcast to every program: one local socket
// per running program, in a folder only its user can enter. A connection is a
// conversation: requests one after the other, each a verb line "<VERB> <length>\n"
// followed by length bytes of UTF-8, each answered by one line, "OK " and a result, or
// "ERROR " and a reason (line breaks in a result become blanks). The verbs:
//   CONNECT  a topic's name: the topic of the requests that follow;
//   REQUEST  an item's name: its data;
//   POKE     an item's name, a line break, then the data handed to the item;
//   EXECUTE  bracketed commands, "[Open("a b", c)][Close]", run by the commands registered
//            for the topic; "[Result(name)]" makes item name of the topic hold the result
//            text of the commands that follow (or the fault that stopped them) until it is
//            requested once;
//   PRINT    text to print: posted to the target window as print_request_message(), as
//            a sender inside the program would send it;
//   ADVSTART an item's name: from now on every poke that changes the item (from another
//            program: this one knows its own changes) sends this conversation a line
//            "ADVISE <item>", a tab and the item's new data, after the poke's answer;
//   ADVSTOP  an item's name: ends that;
//   WILDCONNECT  "service", a tab, "topic", either empty for any: the pairs of the
//            program's name and its topics that match, each written "service|topic".
// Every list answered is text, its entries apart by one tab. The topic "System" is always
// there, with the items "Topics", "SysItems", "Formats" and "TopicItemList". Connections
// from another user (the kernel's peer credentials) are closed unread.
#pragma once

#include "Platform/Messages.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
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

// What an item answers to a request (nothing: the request fails) and takes from a poke
// (false: refused).
using ItemRequest = std::function<std::optional<std::string>(const std::string& topic, const std::string& item)>;
using ItemPoke = std::function<bool(const std::string& topic, const std::string& item, const std::string& data)>;

// Topics and their items live until removed, also while the server is stopped. Names
// compare without regard to case; adding an existing name updates it. A standard topic
// carries the items "TopicItemList" and "Formats"; its handlers serve items it does not
// have only when it is not standard.
void add_topic(const std::string& name, ItemRequest request = {}, ItemPoke poke = {}, bool standard = false);
bool remove_topic(const std::string& name);
// With match_length > 0 the item answers for every name whose first match_length
// characters are its own. A missing topic is made, as a standard one.
void add_item(const std::string& topic, const std::string& name, ItemRequest request, ItemPoke poke = {},
              int match_length = 0);
bool remove_item(const std::string& topic, const std::string& name);
// A missing topic is made, as a standard one; every topic with commands also knows Result.
void add_execute_command(const std::string& topic, ExecuteCommandSpec command);
bool remove_execute_command(const std::string& topic, const std::string& name);
// The names of the topic's items (empty for an unknown topic), newest first.
std::vector<std::string> topic_items(const std::string& topic);

// Where a program's socket lives: <name>.sock in the per-user folder of the sockets
// ($XDG_RUNTIME_DIR/keru, else /tmp/keru-<uid>), made with user-only permissions. A
// socket's path holds at most local_socket_path_limit() bytes (the kernel's sun_path); when
// that path is longer, the socket goes in /tmp/keru-<uid> as <name>-<h>.sock, h the 16 hex
// digits of the 64-bit FNV-1a hash of the long path, so that programs of different runtime
// folders keep apart and another program with the same folders finds the socket.
struct LocalSocketPlace {
  std::string folder;
  std::string path;
  std::string too_long;  // the path that did not fit, else empty
  bool usable = false;   // false when the folder exists with others' access or another owner
};
std::size_t local_socket_path_limit();
LocalSocketPlace local_socket_place(const std::string& program_name);
// The place's path, empty when its folder is not usable.
std::string local_socket_path(const std::string& program_name);

// Why the server did not start, and the folder or socket path that the reason is about.
struct LocalServerRefusal {
  enum Reason { unsafe_folder, not_a_socket, not_listening } reason = not_listening;
  std::string path;
};

// Starts listening; false when the folder is unsafe, a file other than a stale socket stands
// at the socket's path, or another instance of the program is listening (send it the request
// instead). Only a socket that no program answers is removed.
bool start_local_server(const std::string& program_name, Window target, LocalServerRefusal* refusal = nullptr);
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
// A conversation: the requests in order on one connection, their answers as far as they came.
std::vector<std::string> send_local_requests(const std::string& program_name,
                                             const std::vector<std::pair<std::string, std::string>>& requests,
                                             int timeout_ms = 5000);

}  // namespace platform
