/*
 * Answers named requests from other programs of the same user over a local socket, and holds the
 * client calls that send such requests. Registrations build a tree of topics, items and execute
 * commands in one shared state, which outlives stopping and restarting the server. An accepted
 * connection gets a Conversation; its bytes are cut into requests, passed to answer and on to the
 * function for the verb, and the result goes back as one line starting with OK or ERROR. A client
 * has to send CONNECT before the verbs that work on a topic. Handlers may change the
 * registrations, so pointers into the topic lists must be looked up again after running one.
 */
#include "Platform/LocalServer.h"
#include "Platform/OwnLibrary.h"
#include "Platform/Window.h"
#include "local_sockets.h"
#include "platform_state.h"

#include <QIODevice>
#include <QPointer>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <utility>
#include <charconv>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using namespace detail;

namespace {

// A payload of exactly this size is still taken. A larger one is refused from the length in its
// header, without waiting for its bytes.
constexpr std::size_t max_request_bytes = 64 * 1024;

struct Item {
  std::string name;
  ItemRequest request;
  ItemPoke poke;
  // Zero means that the whole name is needed. With 3, an item "Price" also answers for "PRIORITY",
  // since the first three letters agree.
  int match_length = 0;
  // A conversation's result item: its text, given once and then the item goes.
  std::shared_ptr<std::string> result;
};

struct Topic {
  std::string name;
  ItemRequest request;
  ItemPoke poke;
  // Once set it stays set. A standard topic lists its own items and formats, and its topic-wide
  // handlers are not asked about names that no item matches.
  bool standard = false;
  std::vector<Item> items;  // oldest first; listed newest first
  std::vector<ExecuteCommandSpec> commands;
};

struct ServerState {
  // Becomes null by itself when the server object is deleted, so stopping twice deletes nothing
  // the second time.
  QPointer<QObject> server;
  Window target;
  std::string service;        // the program name the server answers wild connects for
  std::vector<Topic> topics;  // oldest first; listed newest first
};

constexpr const char* system_topic = "System";
constexpr std::size_t max_item_name = 128;

ServerState& server_state() {
  static ServerState s;
  return s;
}

// Null when the sockets' library is missing, which has then been reported once.
const KeruLocalSockets* sockets() {
  // Looked up at the first call and kept whatever the outcome, so a missing library stays null for
  // the rest of the run.
  static const KeruLocalSockets* const table = own_library_table<KeruLocalSockets>(
      "libKeruLocalSockets.so", KERU_LOCAL_SOCKETS_ENTRY, "Requests between programs are unavailable");
  return table;
}

bool same_name(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values, which a plain char above 127 can have;
           // hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The pointer leads into a vector: adding or removing a topic can leave it dangling, so it must
// not be kept across such a change.
Topic* find_topic(const std::string& name) {
  for (Topic& t : server_state().topics)
    if (same_name(t.name, name)) return &t;
  return nullptr;
}

Item* find_item(Topic& topic, const std::string& name) {
  for (Item& i : topic.items)
    if (same_name(i.name, name)) return &i;
  return nullptr;
}

// The item that answers for a requested name: its own name, or the first match_length
// characters of it.
Item* matching_item(Topic& topic, const std::string& name) {
  // The full name goes first, so an item asked for exactly is not hidden by an older one that
  // matches on its opening letters alone.
  if (Item* exact = find_item(topic, name)) return exact;
  for (Item& i : topic.items) {
    const auto n = static_cast<std::size_t>(i.match_length);
    // Both names need at least n characters. With a match_length of 4, an item "Total" answers for
    // "TOTALS" but not for "Tot".
    if (n > 0 && name.size() >= n && i.name.size() >= n && same_name(i.name.substr(0, n), name.substr(0, n))) return &i;
  }
  return nullptr;
}

std::string tab_list(const std::vector<std::string>& entries) {
  std::string text;
  // The tab is added once there is text before it: "a" and "b" give a, tab, b, with no tab at
  // either end.
  for (const std::string& e : entries) text += (text.empty() ? "" : "\t") + e;
  return text;
}

std::vector<std::string> item_names(const Topic& topic) {
  std::vector<std::string> names;
  for (auto i = topic.items.rbegin(); i != topic.items.rend(); ++i) names.push_back(i->name);
  return names;
}

// Every item answers in text, the one format of the server.
std::optional<std::string> formats_item(const std::string&, const std::string&) { return std::string("TEXT"); }

Topic& make_topic(const std::string& name, bool standard);

void put_item(Topic& topic, Item item) {
  // A replaced item keeps its place in the list, so registering it again does not make it the
  // newest. The new spelling of the name takes over.
  if (Item* old = find_item(topic, item.name)) {
    *old = std::move(item);
    return;
  }
  topic.items.push_back(std::move(item));
}

// Finds the topic or adds it. The reference returned holds until the list of topics next changes.
Topic& make_topic(const std::string& name, bool standard) {
  Topic* topic = find_topic(name);
  if (!topic) {
    server_state().topics.push_back(Topic{name, {}, {}, standard, {}, {}});
    topic = &server_state().topics.back();
  }
  // A later call with standard false does not take the mark back.
  topic->standard = topic->standard || standard;
  // This runs at each call for a standard topic, and so puts the built-in pair back over items
  // registered earlier under these two names.
  if (topic->standard) {
    put_item(*topic, {"TopicItemList",
                      [](const std::string& t, const std::string&) -> std::optional<std::string> {
                        // The topic is searched by name at the time of the request; a captured
                        // reference would go stale when the vector grows.
                        const Topic* found = find_topic(t);
                        return found ? std::optional(tab_list(item_names(*found))) : std::nullopt;
                      },
                      {},
                      0,
                      nullptr});
    put_item(*topic, {"Formats", formats_item, {}, 0, nullptr});
  }
  return *topic;
}

// Called at each start; the items replace themselves, so a restart adds no duplicates. After a
// first start the topic lists SysItems, Topics, Formats, TopicItemList, the reverse of the order
// in which they were put in.
void add_system_topic() {
  Topic& system = make_topic(system_topic, true);
  put_item(system, {"Topics",
                    [](const std::string&, const std::string&) -> std::optional<std::string> {
                      std::vector<std::string> names;
                      for (auto t = server_state().topics.rbegin(); t != server_state().topics.rend(); ++t)
                        names.push_back(t->name);
                      return tab_list(names);
                    },
                    {},
                    0,
                    nullptr});
  put_item(system, {"SysItems",
                    [](const std::string& t, const std::string&) -> std::optional<std::string> {
                      const Topic* found = find_topic(t);
                      return found ? std::optional(tab_list(item_names(*found))) : std::nullopt;
                    },
                    {},
                    0,
                    nullptr});
  put_item(system, {"Formats", formats_item, {}, 0, nullptr});
}

// A cursor over an execute string. It keeps a reference, so the text must outlive it. The methods
// take and name and argument step over blanks first, but at_end does not: callers skip blanks
// before testing it, or trailing blanks would look like another command.
class Reader {
 public:
  explicit Reader(const std::string& text) : t_(text) {}
  void skip_blanks() {
    while (i_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[i_]))) ++i_;
  }
  bool at_end() const { return i_ >= t_.size(); }
  // On a mismatch only the blanks are consumed, so the caller can try another character at the
  // same place.
  bool take(char c) {
    skip_blanks();
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // A letter, then letters and digits. Anything else at the start gives an empty name, which
  // parse_next turns into an invalid command.
  std::string name() {
    skip_blanks();
    std::string n;
    if (i_ < t_.size() && std::isalpha(static_cast<unsigned char>(t_[i_])))
      while (i_ < t_.size() && std::isalnum(static_cast<unsigned char>(t_[i_]))) n += t_[i_++];
    return n;
  }
  // Reads a quoted or a bare argument. An empty result is valid: "(,)" yields two empty arguments.
  std::string argument() {
    skip_blanks();
    std::string a;
    if (i_ < t_.size() && t_[i_] == '"') {
      ++i_;
      while (i_ < t_.size()) {
        if (t_[i_] == '"') {
          // A doubled quote stands for one quote inside the argument, so "say ""hi""" is read as
          // say "hi". A quote never closed runs to the end of the text, and parse_next then misses
          // the closing bracket.
          if (i_ + 1 < t_.size() && t_[i_ + 1] == '"') {
            a += '"';
            i_ += 2;
            continue;
          }
          ++i_;
          break;
        }
        a += t_[i_++];
      }
      return a;
    }
    while (i_ < t_.size()) {
      const char c = t_[i_];
      // A backslash takes the next character as it is: a\,b is the single argument a,b. As the
      // last character of the text it ends the argument and is not consumed.
      if (c == '\\' && i_ + 1 < t_.size()) {
        a += t_[i_ + 1];
        i_ += 2;
      } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '.' || c == '_') {
        a += c;
        ++i_;
      } else {
        break;
      }
    }
    return a;
  }

 private:
  const std::string& t_;
  std::size_t i_ = 0;
};

// One bracketed command from the reader's position, or the fault that stops the string.
std::variant<ExecuteCall, std::string> parse_next(Reader& r, const std::vector<ExecuteCommandSpec>& known) {
  if (!r.take('[')) return std::string("Missing '['");
  const std::string name = r.name();
  const ExecuteCommandSpec* spec = nullptr;
  // The search does not stop at the first match, so the last one wins. As known_commands puts
  // Result at the end, a topic's own command of that name is not reached.
  for (const ExecuteCommandSpec& k : known)
    if (!name.empty() && same_name(k.name, name)) spec = &k;
  if (!spec) return std::string("Invalid Command");
  // The call carries the registered spelling, not the typed one, which lets execute compare names
  // exactly.
  ExecuteCall call{spec->name, {}};
  // "[Name]" and "[Name()]" both mean no arguments; the second take consumes the closing bracket
  // of an empty list.
  if (r.take('(') && !r.take(')')) {
    for (;;) {
      call.arguments.push_back(r.argument());
      if (r.take(',')) continue;
      if (r.take(')')) break;
      return std::string("Missing ')'");
    }
  }
  if (!r.take(']')) return std::string("Missing ']'");
  // Both limits are inclusive.
  const int n = static_cast<int>(call.arguments.size());
  if (n < spec->minimum) return std::string("Too few arguments");
  if (n > spec->maximum) return std::string("Too many arguments");
  // Leaves the reader at the next command or at the end, as the callers' loops expect.
  r.skip_blanks();
  return call;
}

constexpr const char* result_command = "Result";

// The commands a topic's execute strings may name: its own and Result.
std::vector<ExecuteCommandSpec> known_commands(const Topic& topic) {
  std::vector<ExecuteCommandSpec> known = topic.commands;
  // Exactly one argument is demanded here because execute reads arguments[0] without a check.
  // There is no handler, since execute deals with the name itself.
  known.push_back({result_command, 1, 1, nullptr});
  return known;
}

// What one connection keeps between its requests.
class Conversation : public QObject {
 public:
  // The socket is the QObject parent and so owns the conversation: deleting the socket deletes it
  // too.
  Conversation(QIODevice* s, pid_t p) : QObject(s), socket(s), peer(p) {}
  // A result that was never fetched leaves the topic along with its client.
  ~Conversation() override { drop_result_item(); }
  QIODevice* socket;
  pid_t peer;  // the client's process: a poke of this process itself advises nobody
  QByteArray bytes;
  std::string topic;
  std::string result_item;
  // The same string that the item in the topic holds, so writing through it changes what the item
  // will give. The shared pointer also shows whether the item of that name is still this
  // conversation's.
  std::shared_ptr<std::string> result;
  // (topic, item) pairs whose new data this client is sent after every poke of them.
  std::vector<std::pair<std::string, std::string>> advise_loops;
  // The item a poke of this request changed, advised once the poke has been answered.
  std::optional<std::pair<std::string, std::string>> advise_due;

  // The pointers are compared because another client may have put its own result item under the
  // same name; that one must stay. Calling this again does nothing, as the name is then empty.
  void drop_result_item() {
    if (result_item.empty()) return;
    if (Topic* t = find_topic(topic))
      if (Item* i = find_item(*t, result_item); i && i->result == result) remove_item(topic, result_item);
    result_item.clear();
    result.reset();
  }
  void make_result_item(Topic& t, const std::string& name) {
    // A conversation has at most one result item, so the previous one goes first.
    drop_result_item();
    result = std::make_shared<std::string>();
    result_item = name;
    put_item(t, {name, {}, {}, 0, result});
  }
  void set_result(const std::string& text) {
    // Without an earlier Result command the text is kept nowhere, though execute still returns the
    // last one in its reply.
    if (result) *result = text;
  }
};

std::vector<QPointer<Conversation>>& conversations() {
  static std::vector<QPointer<Conversation>> all;
  // Entries of deleted conversations are dropped at each call, so callers get live ones to walk
  // through.
  std::erase_if(all, [](const QPointer<Conversation>& c) { return c.isNull(); });
  return all;
}

// Commands run as they are parsed, so those before a fault have taken effect: "[Open(a)]Open" runs
// Open with a, then answers that '[' is missing. The reply carries the result of the last command
// that ran.
std::string execute(Conversation& c, const std::string& text) {
  Topic* topic = find_topic(c.topic);
  if (!topic) return "ERROR no topic connected";
  // Taken once for the whole string: a command registered by an earlier one in the same string is
  // not recognised yet.
  const std::vector<ExecuteCommandSpec> known = known_commands(*topic);
  Reader r(text);
  r.skip_blanks();
  std::string last;
  while (!r.at_end()) {
    auto step = parse_next(r, known);
    if (const auto* error = std::get_if<std::string>(&step)) {
      c.set_result(*error);
      return "ERROR " + *error;
    }
    const ExecuteCall call = std::get<ExecuteCall>(std::move(step));
    if (call.name == result_command) {
      // Put before the commands it serves: the item starts empty and receives the result of each
      // command after it, so the last one remains.
      c.make_result_item(*topic, call.arguments[0]);
      continue;
    }
    // The command may change the registrations: run a copy of it.
    ExecuteCommandSpec spec;
    for (const ExecuteCommandSpec& k : topic->commands)
      if (k.name == call.name) spec = k;
    std::string result;
    // A command that was unregistered earlier in the string leaves spec without a handler, and
    // counts as failed.
    const bool done = spec.run && spec.run(call.arguments, result);
    c.set_result(result);
    last = result;
    if (!done) return "ERROR " + call.name + " failed";
    // The handler may have added or removed topics, so the old pointer cannot be used again. If
    // the topic is gone, the rest of the string is not run and the reply is still OK.
    topic = find_topic(c.topic);
    if (!topic) return "OK " + last;
  }
  return "OK " + last;
}

std::string request(Conversation& c, const std::string& name) {
  Topic* topic = find_topic(c.topic);
  if (!topic) return "ERROR no topic connected";
  if (name.size() > max_item_name) return "ERROR item name too long";
  if (Item* item = matching_item(*topic, name)) {
    if (item->result) {
      // Copied first, because both branches below destroy the item and may free its text.
      const std::string data = *item->result;
      if (same_name(c.result_item, item->name)) {
        c.drop_result_item();
      } else {
        remove_item(topic->name, item->name);
      }
      return "OK " + data;
    }
    // The handler is given the name as requested, which can differ from the item's own when it
    // matched on its first letters.
    const std::optional<std::string> data = item->request ? item->request(topic->name, name) : std::nullopt;
    return data ? "OK " + *data : "ERROR " + name + " has no data";
  }
  // For a topic that is not standard, its own handler is the last resort for names no item
  // matches.
  if (!topic->standard && topic->request)
    if (const auto data = topic->request(topic->name, name)) return "OK " + *data;
  return "ERROR no item " + name;
}

// Whether requests of the name get data from a handler (result items answer only once and
// have nothing to advise).
bool item_served(Topic& topic, const std::string& name) {
  // A matching item decides alone, even without a handler, just as in request.
  if (Item* item = matching_item(topic, name)) return static_cast<bool>(item->request);
  return !topic.standard && topic.request;
}

std::string advise_start(Conversation& c, const std::string& name) {
  Topic* topic = find_topic(c.topic);
  if (!topic) return "ERROR no topic connected";
  if (name.size() > max_item_name) return "ERROR item name too long";
  if (!item_served(*topic, name)) return "ERROR no item " + name;
  // The topic is stored with the item, so the loop goes on when the client connects to another
  // topic.
  const auto loop = std::make_pair(topic->name, name);
  const bool running = std::any_of(c.advise_loops.begin(), c.advise_loops.end(), [&](const auto& l) {
    return same_name(l.first, loop.first) && same_name(l.second, loop.second);
  });
  // Asking twice keeps one loop, so the client is not sent the same data twice; the reply is OK
  // both times.
  if (!running) c.advise_loops.push_back(loop);
  return "OK ";
}

std::string advise_stop(Conversation& c, const std::string& name) {
  const auto before = c.advise_loops.size();
  // Looks at the connected topic alone. A loop begun under another topic is stopped after
  // connecting to that one again.
  std::erase_if(c.advise_loops,
                [&](const auto& l) { return same_name(l.first, c.topic) && same_name(l.second, name); });
  return c.advise_loops.size() < before ? "OK " : "ERROR no advise loop on " + name;
}

// Every conversation advising the item gets its data as it is now, on a line of its own:
// "ADVISE <item>", a tab, and the data.
void post_advise(const std::string& topic_name, const std::string& name) {
  for (const QPointer<Conversation>& c : conversations()) {
    for (const auto& [topic, item] : c->advise_loops) {
      if (!same_name(topic, topic_name) || !same_name(item, name)) continue;
      // Found anew for each loop, since a handler called in the previous pass may have changed the
      // registrations.
      Topic* t = find_topic(topic);
      // Besides skipping what is no longer served, this makes sure that the handler called below
      // is not empty.
      if (!t || !item_served(*t, item)) continue;
      Item* found = matching_item(*t, item);
      const std::optional<std::string> data = found ? found->request(t->name, item) : t->request(t->name, item);
      if (!data) continue;
      std::string line = "ADVISE " + item + "\t" + *data;
      // A line break in the data would end the message early for the reader.
      for (char& ch : line)
        if (ch == '\n' || ch == '\r') ch = ' ';
      c->socket->write(QByteArray::fromStdString(line + "\n"));
      sockets()->flush(c->socket);
    }
  }
}

// The (service, topic) pairs a wild connect names: "service\ttopic", either part empty for
// any; each pair written "service|topic", newest topic first.
std::string wild_connect(const std::string& payload) {
  // Without a tab the whole payload is the service and any topic matches. For a service Demo with
  // topics A and then B, a lone tab yields "Demo|B", tab, "Demo|A".
  const auto tab = payload.find('\t');
  const std::string service = payload.substr(0, tab);
  const std::string topic = tab == std::string::npos ? std::string() : payload.substr(tab + 1);
  const ServerState& s = server_state();
  std::vector<std::string> pairs;
  if (service.empty() || same_name(service, s.service)) {
    for (auto t = s.topics.rbegin(); t != s.topics.rend(); ++t)
      if (topic.empty() || same_name(t->name, topic)) pairs.push_back(s.service + "|" + t->name);
  }
  return pairs.empty() ? "ERROR no service and topic match" : "OK " + tab_list(pairs);
}

std::string poke(Conversation& c, const std::string& payload) {
  Topic* topic = find_topic(c.topic);
  if (!topic) return "ERROR no topic connected";
  // The first line is the item's name and the rest is data, whose own line breaks are kept. With
  // no line break the data is empty.
  const auto line_end = payload.find('\n');
  const std::string name = payload.substr(0, line_end);
  const std::string data = line_end == std::string::npos ? std::string() : payload.substr(line_end + 1);
  if (name.size() > max_item_name) return "ERROR item name too long";
  ItemPoke handler;
  // An item without a poke handler of its own falls back on the topic's, even in a standard topic;
  // a name without an item does so only where the topic is not standard.
  if (Item* item = matching_item(*topic, name)) handler = item->poke ? item->poke : topic->poke;
  else if (!topic->standard) handler = topic->poke;
  if (!handler) return "ERROR " + name + " takes no data";
  if (!handler(topic->name, name, data)) return "ERROR " + name + " refused the data";
  // The program talking to itself already knows what it changed.
  if (c.peer != getpid()) c.advise_due = std::make_pair(topic->name, name);
  return "OK ";
}

// Verbs are matched exactly, in capitals, unlike the names of topics and items.
std::string answer(Conversation& c, const std::string& verb, const std::string& payload) {
  if (verb == "CONNECT") {
    const Topic* topic = find_topic(payload);
    if (!topic) return "ERROR no topic " + payload;
    // Must come before the change of topic, because drop_result_item searches the topic the
    // conversation still names. A failed CONNECT returns earlier and leaves the old topic
    // connected.
    c.drop_result_item();
    c.topic = topic->name;
    return "OK ";
  }
  if (verb == "WILDCONNECT") return wild_connect(payload);
  if (verb == "REQUEST") return request(c, payload);
  if (verb == "ADVSTART") return advise_start(c, payload);
  if (verb == "ADVSTOP") return advise_stop(c, payload);
  if (verb == "POKE") return poke(c, payload);
  if (verb == "EXECUTE") return execute(c, payload);
  if (verb == "PRINT") {
    if (!is_window(server_state().target)) return "ERROR no window takes print requests";
    post_message(server_state().target, print_request_message(), 0, 0, payload);
    return "OK ";
  }
  return "ERROR unknown request";
}

// A reply ends at its first line break, so breaks inside it become blanks; the length stays the
// same.
std::string single_line(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// The peer's process when it runs as this user; where the system cannot tell, nobody is
// trusted.
std::optional<pid_t> peer_of_this_user(QIODevice* socket) {
  // The system itself records the user and process at the other end of the socket, so the client
  // does not get to state them.
  ucred cred{};
  socklen_t length = sizeof cred;
  const int fd = sockets()->descriptor(socket);
  if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return std::nullopt;
  if (cred.uid != getuid()) return std::nullopt;
  return cred.pid;
}

void serve(QIODevice* socket, pid_t peer) {
  auto* conversation = new Conversation(socket, peer);
  conversations().push_back(conversation);
  sockets()->delete_when_disconnected(socket);
  // The socket is also the context of the connection, so the handler goes when the socket does and
  // its two captured pointers do not outlive their objects.
  QObject::connect(socket, &QIODevice::readyRead, socket, [socket, conversation] {
    QByteArray& buffer = conversation->bytes;
    buffer += socket->readAll();
    auto reply = [socket](const std::string& line) {
      socket->write(QByteArray::fromStdString(single_line(line) + "\n"));
      sockets()->flush(socket);
    };
    // A request is a verb, a blank, the payload's length in bytes and a line break, then the
    // payload: "REQUEST 5", a line break, "Total". One read may bring several requests or a part
    // of one, hence the loop and the kept buffer.
    for (;;) {
      const qsizetype line_end = buffer.indexOf('\n');
      if (line_end < 0) {
        // A header is short; more than 64 bytes without a line break are not waited on any longer.
        if (static_cast<std::size_t>(buffer.size()) > 64) sockets()->abort(socket);
        return;
      }
      const std::string header = buffer.left(line_end).toStdString();
      const auto blank = header.find(' ');
      std::size_t length = 0;
      // Without a blank this points at the end, where from_chars finds no digits.
      const char* digits = header.data() + (blank == std::string::npos ? header.size() : blank + 1);
      const auto [end, ec] = std::from_chars(digits, header.data() + header.size(), length);
      // All that follows the first blank must be one number: "REQUEST 5x", a minus sign or a value
      // too big for size_t is refused.
      if (blank == std::string::npos || ec != std::errc() || end != header.data() + header.size()) {
        reply("ERROR malformed request");
        sockets()->disconnect_from(socket);
        return;
      }
      if (length > max_request_bytes) {
        reply("ERROR request too long");
        sockets()->disconnect_from(socket);
        return;
      }
      // The header stays in the buffer and is parsed again when more bytes arrive.
      if (static_cast<std::size_t>(buffer.size() - line_end - 1) < length) return;
      const std::string payload = buffer.mid(line_end + 1, static_cast<qsizetype>(length)).toStdString();
      // Removes exactly this request, so the next pass begins at the following header.
      buffer.remove(0, line_end + 1 + static_cast<qsizetype>(length));
      reply(answer(*conversation, header.substr(0, blank), payload));
      // The exchange empties the field, so the next request does not send the same advice again.
      if (const auto due = std::exchange(conversation->advise_due, std::nullopt)) post_advise(due->first, due->second);
    }
  });
}

}  // namespace

namespace detail {

void reset_local_server() {
  // Has to come first: overwriting the state would merely clear the pointer and leave the server
  // object alive.
  stop_local_server();
  server_state() = ServerState{};
}

}  // namespace detail

// Checks a whole string without running anything: a fault anywhere returns its text and drops the
// calls already read, whereas execute runs them on the way. Blank text gives an empty list. Result
// is known here only if the caller lists it.
std::variant<std::vector<ExecuteCall>, std::string> parse_execute(const std::string& text,
                                                                  const std::vector<ExecuteCommandSpec>& known) {
  std::vector<ExecuteCall> calls;
  Reader r(text);
  r.skip_blanks();
  while (!r.at_end()) {
    auto step = parse_next(r, known);
    if (auto* error = std::get_if<std::string>(&step)) return std::move(*error);
    calls.push_back(std::get<ExecuteCall>(std::move(step)));
  }
  return calls;
}

// For an existing topic this replaces both handlers, even with empty ones, and keeps its items and
// commands.
void add_topic(const std::string& name, ItemRequest request, ItemPoke poke, bool standard) {
  Topic& topic = make_topic(name, standard);
  topic.request = std::move(request);
  topic.poke = std::move(poke);
}

bool remove_topic(const std::string& name) {
  auto& topics = server_state().topics;
  const auto it = std::find_if(topics.begin(), topics.end(), [&](const Topic& t) { return same_name(t.name, name); });
  if (it == topics.end()) return false;
  // Conversations hold the topic by name, so their next request is told that no topic is
  // connected, until one of that name is added again.
  topics.erase(it);
  return true;
}

void add_item(const std::string& topic, const std::string& name, ItemRequest request, ItemPoke poke, int match_length) {
  // Adding an item creates the topic if needed and makes it standard. A negative match_length
  // counts as zero.
  put_item(make_topic(topic, true), {name, std::move(request), std::move(poke), std::max(match_length, 0), nullptr});
}

bool remove_item(const std::string& topic, const std::string& name) {
  Topic* t = find_topic(topic);
  if (!t) return false;
  const auto it =
      std::find_if(t->items.begin(), t->items.end(), [&](const Item& i) { return same_name(i.name, name); });
  if (it == t->items.end()) return false;
  t->items.erase(it);
  return true;
}

void add_execute_command(const std::string& topic, ExecuteCommandSpec command) {
  // Like add_item, this creates the topic or turns an existing one into a standard topic.
  auto& commands = make_topic(topic, true).commands;
  for (ExecuteCommandSpec& c : commands)
    if (same_name(c.name, command.name)) {
      c = std::move(command);
      return;
    }
  commands.push_back(std::move(command));
}

bool remove_execute_command(const std::string& topic, const std::string& name) {
  Topic* t = find_topic(topic);
  if (!t) return false;
  const auto it = std::find_if(t->commands.begin(), t->commands.end(),
                               [&](const ExecuteCommandSpec& c) { return same_name(c.name, name); });
  if (it == t->commands.end()) return false;
  t->commands.erase(it);
  return true;
}

// Newest first. An unknown topic and one without items both give an empty list.
std::vector<std::string> topic_items(const std::string& topic) {
  const Topic* t = find_topic(topic);
  return t ? item_names(*t) : std::vector<std::string>{};
}

namespace {

void accept_connection(QIODevice* socket, void*) {
  // Checked before any request is read; a refused socket never gets a conversation.
  const std::optional<pid_t> peer = peer_of_this_user(socket);
  if (!peer) {
    sockets()->abort(socket);
    socket->deleteLater();
    return;
  }
  serve(socket, *peer);
}

}  // namespace

bool start_local_server(const std::string& program_name, Window target, LocalServerRefusal* refusal) {
  // The old server goes first, or the probe below could find it answering. It is therefore gone
  // even when the new start is refused.
  stop_local_server();
  const LocalSocketPlace place = local_socket_place(program_name);
  const std::string& path = place.path;
  auto refuse = [&](LocalServerRefusal::Reason reason, const std::string& about) {
    if (refusal) *refusal = {reason, about};
    return false;
  };
  if (!place.usable) return refuse(LocalServerRefusal::unsafe_folder, place.folder);
  // A successful connection means that another program already serves this path. The temporary
  // pointer closes the trial connection at once.
  if (!sockets() || std::unique_ptr<QIODevice>(sockets()->connect_to(path.c_str(), 500)))
    return refuse(LocalServerRefusal::not_listening, path);
  // A socket no program answers is left from a run that ended without stopping its server;
  // anything else standing there is the user's, and stays.
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link is refused and kept even when it leads to
  // a socket.
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return refuse(LocalServerRefusal::not_a_socket, path);
    ::unlink(path.c_str());
  }
  QObject* server = sockets()->listen(path.c_str(), accept_connection, nullptr);
  if (!server) return refuse(LocalServerRefusal::not_listening, path);
  // Read and write for the user alone, as a private file would be.
  ::chmod(path.c_str(), 0600);
  server_state().server = server;
  server_state().target = target;
  server_state().service = program_name;
  // Topics registered before the start are still there and are listed after this one only if they
  // are older.
  add_system_topic();
  return true;
}

// Leaves the registrations in place, so a later start serves them again.
void stop_local_server() { delete server_state().server.data(); }

// A null server ends the test before the library's table is used.
bool is_local_server_running() { return server_state().server && sockets()->is_listening(server_state().server); }

std::uint32_t print_request_message() { return register_message("WM_VOVOVO_PRINTF"); }

// Returns the reply line with its OK or ERROR in front; nullopt means that no full line came back.
// The timeout applies to each wait separately, so the whole call can take longer.
std::optional<std::string> send_local_request(const std::string& program_name, const std::string& verb,
                                              const std::string& payload, int timeout_ms) {
  const std::string path = local_socket_path(program_name);
  if (path.empty() || !sockets()) return std::nullopt;
  const std::unique_ptr<QIODevice> socket(sockets()->connect_to(path.c_str(), timeout_ms));
  if (!socket) return std::nullopt;
  socket->write(QByteArray::fromStdString(verb + " " + std::to_string(payload.size()) + "\n" + payload));
  if (!socket->waitForBytesWritten(timeout_ms)) return std::nullopt;
  QByteArray reply;
  while (!reply.contains('\n')) {
    if (!socket->waitForReadyRead(timeout_ms)) return std::nullopt;
    reply += socket->readAll();
  }
  return reply.left(reply.indexOf('\n')).toStdString();
}

// All requests share one connection, so a CONNECT holds for those after it. A failed wait ends the
// run and returns the answers so far, which makes a list shorter than the requests the sign of a
// break; an ERROR reply does not stop it.
std::vector<std::string> send_local_requests(const std::string& program_name,
                                             const std::vector<std::pair<std::string, std::string>>& requests,
                                             int timeout_ms) {
  std::vector<std::string> answers;
  const std::string path = local_socket_path(program_name);
  if (path.empty() || !sockets()) return answers;
  const std::unique_ptr<QIODevice> socket(sockets()->connect_to(path.c_str(), timeout_ms));
  if (!socket) return answers;
  QByteArray received;
  for (const auto& [verb, payload] : requests) {
    socket->write(QByteArray::fromStdString(verb + " " + std::to_string(payload.size()) + "\n" + payload));
    if (!socket->waitForBytesWritten(timeout_ms)) return answers;
    while (!received.contains('\n')) {
      if (!socket->waitForReadyRead(timeout_ms)) return answers;
      received += socket->readAll();
    }
    const qsizetype end = received.indexOf('\n');
    answers.push_back(received.left(end).toStdString());
    // Bytes after the line break belong to the next line and are kept for the next pass.
    received.remove(0, end + 1);
  }
  return answers;
}

}  // namespace platform
