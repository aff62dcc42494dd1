#include "Platform/LocalServer.h"
#include "Platform/Window.h"
#include "qt_test_environment.h"

#include <QLocalServer>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

std::vector<ExecuteCommandSpec> commands() {
  return {{"Open", 1, 2, nullptr}, {"Close", 0, 0, nullptr}, {"Result", 1, 1, nullptr}};
}

TEST(ExecuteStrings, ParseIntoCommandsOrTheFirstFault) {
  using Calls = std::vector<ExecuteCall>;
  const struct {
    const char* text;
    std::variant<Calls, std::string> expected;
  } cases[] = {
      {"[Open(\"my lens.len\", fast)]", Calls{{"Open", {"my lens.len", "fast"}}}},
      {" [ open ( a$b.c_d ) ] [CLOSE] ", Calls{{"Open", {"a$b.c_d"}}, {"Close", {}}}},
      {"[Open(\"say \"\"hi\"\"\")][Close()]", Calls{{"Open", {"say \"hi\""}}, {"Close", {}}}},
      {"[Open(a\\,b)]", Calls{{"Open", {"a,b"}}}},
      {"", Calls{}},
      {"Open(a)", std::string("Missing '['")},
      {"[Open(\"my lens.len\"", std::string("Missing ')'")},
      {"[Open(a b)]", std::string("Missing ')'")},
      {"[Open(a)", std::string("Missing ']'")},
      {"[Erase(a)]", std::string("Invalid Command")},
      {"[9Open(a)]", std::string("Invalid Command")},
      {"[Open]", std::string("Too few arguments")},
      {"[Open(a, b, c)]", std::string("Too many arguments")},
      {"[Close][Open(a,b,c)]", std::string("Too many arguments")},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_execute(c.text, commands()), c.expected) << c.text;
}

std::vector<std::string> printed;

// The frame prints what the message's text points to.
std::intptr_t printer_procedure(Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  if (code == print_request_message()) {
    printed.emplace_back(reinterpret_cast<const char*>(extra));
    return 0;
  }
  return default_window_procedure(w, code, param, extra);
}

class LocalServerTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    printed.clear();
    name = "keru-test-" + std::to_string(getpid());
    register_class({"printer", printer_procedure});
    target = create_window({"printer", "KERU", 0, rect_of_size(0, 0, 100, 100)});
  }
  // A client on a thread of its own, as another process would be; the loop serves it.
  std::vector<std::string> conversation(const std::vector<std::pair<std::string, std::string>>& requests) {
    std::promise<std::vector<std::string>> promise;
    auto answers = promise.get_future();
    std::thread client([&, this] {
      promise.set_value(send_local_requests(name, requests));
      post_message(no_window, msg_user);  // wakes the loop once the answers are in
    });
    Message m;
    while (answers.wait_for(std::chrono::seconds(0)) != std::future_status::ready && get_message(m))
      dispatch_message(m);
    client.join();
    return answers.get();
  }
  std::optional<std::string> request(const std::string& verb, const std::string& payload) {
    const std::vector<std::string> answers = conversation({{verb, payload}});
    if (answers.empty()) return std::nullopt;
    return answers[0];
  }
  std::string name;
  Window target;
};

TEST_F(LocalServerTest, SocketLivesInAFolderOnlyItsUserCanEnter) {
  ASSERT_TRUE(start_local_server(name, target));
  EXPECT_TRUE(is_local_server_running());
  const std::string folder = local_socket_place(name).folder;
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(local_socket_path(name).rfind(folder + "/", 0), 0u);
  EXPECT_EQ(local_socket_path("a/../b c").substr(folder.size()), "/a____b_c.sock")
      << "a program name cannot leave the folder";
}

// The user's runtime folder for the test, made private, and put back at the end.
class RuntimeFolder {
 public:
  explicit RuntimeFolder(const std::string& path) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    if (saved) saved_ = saved;
    std::filesystem::create_directories(path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
  }
  ~RuntimeFolder() {
    if (saved_) ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }

 private:
  std::optional<std::string> saved_;
};

// A socket's path holds 107 bytes: the socket of a runtime folder whose path leaves no room
// for it goes in the short per-user folder under a name that keeps such folders apart; a
// path that fits stays where it belongs, up to the last byte.
TEST_F(LocalServerTest, SocketPathTooLongForTheKernelMovesToTheShortFolder) {
  ASSERT_EQ(local_socket_path_limit(), 107u);
  // In /tmp, whatever TMPDIR says, so that the lengths below leave room.
  char made[] = "/tmp/keru-runtime-XXXXXX";
  ASSERT_NE(::mkdtemp(made), nullptr);
  const std::unique_ptr<char, void (*)(char*)> removed(made, [](char* p) { std::filesystem::remove_all(p); });
  const std::string socket = "/keru/" + name + ".sock";
  const std::string base = std::string(made) + "/";
  const std::string fits = base + std::string(107 - base.size() - socket.size(), 'f');
  const std::string long_a = base + std::string(108 - base.size() - socket.size(), 'a');
  const std::string long_b = base + std::string(108 - base.size() - socket.size(), 'b');
  {
    RuntimeFolder runtime(fits);
    const LocalSocketPlace place = local_socket_place(name);
    EXPECT_EQ(place.path, fits + socket);
    EXPECT_EQ(place.path.size(), 107u);
    EXPECT_EQ(place.too_long, "");
  }
  std::string path_a;
  {
    RuntimeFolder runtime(long_a);
    const LocalSocketPlace place = local_socket_place(name);
    EXPECT_EQ(place.too_long, long_a + socket);
    EXPECT_EQ(place.folder, "/tmp/keru-" + std::to_string(getuid()));
    EXPECT_TRUE(place.usable);
    path_a = place.path;
    EXPECT_EQ(path_a.rfind(place.folder + "/" + name + "-", 0), 0u) << path_a;
    EXPECT_LE(path_a.size(), 107u);
    struct stat st {};
    ASSERT_EQ(stat(place.folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(start_local_server(name, target));
    EXPECT_TRUE(std::filesystem::is_socket(path_a));
    EXPECT_EQ(request("PRINT", "through the short folder"), "OK ");
    stop_local_server();
  }
  {
    RuntimeFolder runtime(long_b);
    EXPECT_NE(local_socket_path(name), path_a) << "another runtime folder, another socket";
  }
}

TEST_F(LocalServerTest, PrintTextArrivesAsAMessage) {
  ASSERT_TRUE(start_local_server(name, target));
  EXPECT_EQ(request("PRINT", "Lens data\nSurface 1\n"), "OK ");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0], "Lens data\nSurface 1\n");
}

TEST_F(LocalServerTest, ExecuteRunsTheTopicsCommandsAndReportsFaultsInTheResultItem) {
  std::vector<std::string> opened;
  add_execute_command("Lens", {"Open", 1, 2, [&opened](const std::vector<std::string>& a, std::string& result) {
                                 opened.push_back(a[0]);
                                 result = "opened " + a[0];
                                 return a[0] != "bad";
                               }});
  add_topic("Other");
  ASSERT_TRUE(start_local_server(name, target));
  using Calls = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(conversation(Calls{{"EXECUTE", "[Open(x)]"}}), (std::vector<std::string>{"ERROR no topic connected"}));
  EXPECT_EQ(conversation(Calls{{"CONNECT", "Other"}, {"EXECUTE", "[Open(x)]"}}),
            (std::vector<std::string>{"OK ", "ERROR Invalid Command"}))
      << "commands run only in the topic they were registered for";
  EXPECT_EQ(conversation(Calls{{"CONNECT", "lens"},
                               {"EXECUTE", "[Open(\"a lens\")]"},
                               {"EXECUTE", "[Result(answer)][Open(a, b, c)]"},
                               {"REQUEST", "answer"},
                               {"REQUEST", "answer"},
                               {"EXECUTE", "[Result(answer)][Open(bad)][Open(never)]"},
                               {"REQUEST", "ANSWER"},
                               {"EXECUTE", "[Result(a)][Result(b)]"},
                               {"REQUEST", "a"},
                               {"CONNECT", "Lens"},
                               {"REQUEST", "b"}}),
            (std::vector<std::string>{"OK ", "OK opened a lens", "ERROR Too many arguments", "OK Too many arguments",
                                      "ERROR no item answer", "ERROR Open failed", "OK opened bad", "OK ",
                                      "ERROR no item a", "OK ", "ERROR no item b"}))
      << "a result item is read once; a second Result or another connect replaces it";
  EXPECT_EQ(opened, (std::vector<std::string>{"a lens", "bad"}));
}

TEST_F(LocalServerTest, SystemTopicListsTopicsItemsAndFormats) {
  add_item("Lens", "Surfaces", [](const std::string&, const std::string&) { return std::optional<std::string>("5"); });
  add_item(
      "Lens", "Surface", [](const std::string&, const std::string& item) { return std::optional<std::string>(item); },
      {}, 7);
  std::string poked;
  add_topic(
      "Notes", [](const std::string&, const std::string& item) { return std::optional<std::string>("note " + item); },
      [&poked](const std::string&, const std::string& item, const std::string& data) {
        poked = item + "=" + data;
        return data != "refuse";
      });
  ASSERT_TRUE(start_local_server(name, target));
  using Calls = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(conversation(Calls{{"CONNECT", "System"},
                               {"REQUEST", "Topics"},
                               {"REQUEST", "SysItems"},
                               {"REQUEST", "Formats"},
                               {"CONNECT", "Lens"},
                               {"REQUEST", "TopicItemList"},
                               {"REQUEST", "Surfaces"},
                               {"REQUEST", "Surface12"},
                               {"REQUEST", "Sur"},
                               {"CONNECT", "Notes"},
                               {"REQUEST", "anything"},
                               {"POKE", "colour\nred"},
                               {"POKE", "colour\nrefuse"},
                               {"CONNECT", "Nowhere"}}),
            (std::vector<std::string>{"OK ", "OK System\tNotes\tLens", "OK SysItems\tTopics\tFormats\tTopicItemList",
                                      "OK TEXT", "OK ", "OK Surface\tSurfaces\tFormats\tTopicItemList", "OK 5",
                                      "OK Surface12", "ERROR no item Sur", "OK ", "OK note anything", "OK ",
                                      "ERROR colour refused the data", "ERROR no topic Nowhere"}));
  EXPECT_EQ(poked, "colour=refuse");
}

TEST_F(LocalServerTest, WildConnectListsTheServiceAndTopicPairsThatMatch) {
  add_topic("Lens");
  ASSERT_TRUE(start_local_server(name, target));
  const std::string lens = name + "|Lens", system = name + "|System";
  const struct {
    std::string payload;
    std::string expected;
  } cases[] = {
      {"\t", "OK " + system + "\t" + lens},
      {"", "OK " + system + "\t" + lens},
      {name + "\t", "OK " + system + "\t" + lens},
      {"\tlens", "OK " + lens},
      {name + "\tSYSTEM", "OK " + system},
      {"\tNowhere", "ERROR no service and topic match"},
      {"another\t", "ERROR no service and topic match"},
      {"another\tLens", "ERROR no service and topic match"},
  };
  for (const auto& c : cases) EXPECT_EQ(request("WILDCONNECT", c.payload), c.expected) << c.payload;
}

TEST_F(LocalServerTest, AdviseLoopsStartAndStopButThisProgramsOwnPokesAdviseNobody) {
  std::string colour = "red";
  add_topic(
      "Notes", [&colour](const std::string&, const std::string&) { return std::optional<std::string>(colour); },
      [&colour](const std::string&, const std::string&, const std::string& data) {
        colour = data;
        return true;
      });
  add_item("Lens", "Surfaces", [](const std::string&, const std::string&) { return std::optional<std::string>("5"); });
  ASSERT_TRUE(start_local_server(name, target));
  using Calls = std::vector<std::pair<std::string, std::string>>;
  // A line "ADVISE ..." sent after the poke would be read as the answer of the request
  // after it.
  EXPECT_EQ(conversation(Calls{{"ADVSTART", "colour"},
                               {"CONNECT", "Notes"},
                               {"ADVSTART", "colour"},
                               {"ADVSTART", "colour"},
                               {"POKE", "colour\nblue"},
                               {"REQUEST", "colour"},
                               {"ADVSTOP", "COLOUR"},
                               {"ADVSTOP", "colour"},
                               {"CONNECT", "Lens"},
                               {"ADVSTART", "Surfaces"},
                               {"ADVSTART", "Missing"}}),
            (std::vector<std::string>{"ERROR no topic connected", "OK ", "OK ", "OK ", "OK ", "OK blue", "OK ",
                                      "ERROR no advise loop on colour", "OK ", "OK ", "ERROR no item Missing"}));
}

TEST_F(LocalServerTest, SecondInstanceFindsTheFirstListening) {
  {
    QLocalServer first;  // the server of a program that runs already
    ASSERT_TRUE(first.listen(QString::fromStdString(local_socket_path(name))));
    EXPECT_FALSE(start_local_server(name, target)) << "one server per program name";
  }
  ASSERT_TRUE(start_local_server(name, target));
  stop_local_server();
  EXPECT_FALSE(is_local_server_running());
  EXPECT_FALSE(send_local_request(name, "PRINT", "x", 200)) << "nobody listens";
  EXPECT_TRUE(start_local_server(name, target)) << "listening again after it stopped";
}

TEST_F(LocalServerTest, SocketLeftByAProgramThatCrashedIsReplaced) {
  const std::string path = local_socket_path(name);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::copy(path.begin(), path.end(), address.sun_path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);  // the file stays, nobody listens
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(start_local_server(name, target));
  EXPECT_EQ(request("PRINT", "after the crash"), "OK ");
}

// Anything but a stale socket at the socket's path is the user's: it stays, and the refusal
// names the path; a socket folder that is a link is named as the folder.
TEST_F(LocalServerTest, OnlyAStaleSocketIsRemoved) {
  const std::string path = local_socket_path(name);
  const auto refusal_for = [&](const std::function<void()>& make) {
    make();
    LocalServerRefusal refusal;
    EXPECT_FALSE(start_local_server(name, target, &refusal));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    std::filesystem::remove_all(path);
    return std::pair(refusal.reason, refusal.path);
  };
  const auto not_a_socket = std::pair(LocalServerRefusal::not_a_socket, path);
  EXPECT_EQ(refusal_for([&] { std::ofstream(path) << "the user's notes\n"; }), not_a_socket);
  EXPECT_EQ(refusal_for([&] { ::mkfifo(path.c_str(), 0600); }), not_a_socket);
  EXPECT_EQ(refusal_for([&] { std::filesystem::create_directory(path); }), not_a_socket);
  EXPECT_EQ(refusal_for([&] { std::filesystem::create_symlink("/dev/null", path); }), not_a_socket);

  // A runtime folder of the test's own, so that no other program's sockets are touched.
  char runtime[] = "/tmp/keru-runtime-XXXXXX";
  ASSERT_NE(::mkdtemp(runtime), nullptr);
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved_runtime = saved ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", runtime, 1);
  const std::string folder = std::string(runtime) + "/keru";
  std::filesystem::create_directory_symlink("/tmp", folder);
  LocalServerRefusal refusal;
  EXPECT_FALSE(start_local_server(name, target, &refusal));
  EXPECT_EQ(refusal.reason, LocalServerRefusal::unsafe_folder);
  EXPECT_EQ(refusal.path, folder);
  std::filesystem::remove_all(runtime);
  if (saved) ::setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
