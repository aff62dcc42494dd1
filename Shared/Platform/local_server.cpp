#include "Platform/LocalServer.h"
#include "Platform/Window.h"
#include "platform_state.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using namespace detail;

namespace {

constexpr std::size_t max_request_bytes = 64 * 1024;

struct ServerState {
    QPointer<QLocalServer> server;
    Window target;
    std::vector<ExecuteCommandSpec> commands;
};

ServerState& server_state()
{
    static ServerState s;
    return s;
}

bool same_name(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

class Reader {
public:
    explicit Reader(const std::string& text) : t_(text) {}
    void skip_blanks()
    {
        while (i_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[i_]))) ++i_;
    }
    bool at_end() const { return i_ >= t_.size(); }
    bool take(char c)
    {
        skip_blanks();
        if (i_ < t_.size() && t_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    std::string name()
    {
        skip_blanks();
        std::string n;
        if (i_ < t_.size() && std::isalpha(static_cast<unsigned char>(t_[i_])))
            while (i_ < t_.size() && std::isalnum(static_cast<unsigned char>(t_[i_]))) n += t_[i_++];
        return n;
    }
    std::string argument()
    {
        skip_blanks();
        std::string a;
        if (i_ < t_.size() && t_[i_] == '"') {
            ++i_;
            while (i_ < t_.size()) {
                if (t_[i_] == '"') {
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

std::string execute(const std::string& text)
{
    const auto parsed = parse_execute(text, server_state().commands);
    if (const auto* error = std::get_if<std::string>(&parsed)) return "ERROR " + *error;
    std::string result;
    for (const ExecuteCall& call : std::get<std::vector<ExecuteCall>>(parsed)) {
        result.clear();
        for (const ExecuteCommandSpec& c : server_state().commands) {
            if (c.name != call.name) continue;
            if (!c.run || !c.run(call.arguments, result)) return "ERROR " + call.name + " failed";
            break;
        }
    }
    return "OK " + result;
}

std::string answer(const std::string& verb, const std::string& payload)
{
    if (verb == "EXECUTE") return execute(payload);
    if (verb == "PRINT") {
        if (!is_window(server_state().target)) return "ERROR no window takes print requests";
        post_message(server_state().target, print_request_message(), 0, 0, payload);
        return "OK ";
    }
    return "ERROR unknown request";
}

std::string single_line(std::string s)
{
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

// The peer must run as this user; where the system cannot tell, nobody is trusted.
bool peer_is_this_user(QLocalSocket* socket)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    const int fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
    return cred.uid == getuid();
}

// What a connection has received so far; it goes with its socket.
class Received : public QObject {
public:
    using QObject::QObject;
    QByteArray bytes;
};

void serve(QLocalSocket* socket)
{
    QByteArray& buffer = (new Received(socket))->bytes;
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &buffer] {
        buffer += socket->readAll();
        const qsizetype line_end = buffer.indexOf('\n');
        if (line_end < 0) {
            if (static_cast<std::size_t>(buffer.size()) > 64) socket->abort();
            return;
        }
        const std::string header = buffer.left(line_end).toStdString();
        const auto blank = header.find(' ');
        std::size_t length = 0;
        const char* digits = header.data() + (blank == std::string::npos ? header.size() : blank + 1);
        const auto [end, ec] = std::from_chars(digits, header.data() + header.size(), length);
        auto reply = [socket](const std::string& line) {
            socket->write(QByteArray::fromStdString(single_line(line) + "\n"));
            socket->flush();
        };
        if (blank == std::string::npos || ec != std::errc() || end != header.data() + header.size()) {
            reply("ERROR malformed request");
            socket->disconnectFromServer();
            return;
        }
        if (length > max_request_bytes) {
            reply("ERROR request too long");
            socket->disconnectFromServer();
            return;
        }
        if (static_cast<std::size_t>(buffer.size() - line_end - 1) < length) return;
        const std::string payload = buffer.mid(line_end + 1, static_cast<qsizetype>(length)).toStdString();
        buffer.clear();
        reply(answer(header.substr(0, blank), payload));
        socket->disconnectFromServer();
    });
}

bool private_folder(const std::string& folder)
{
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::string socket_name(const std::string& program_name)
{
    std::string name;
    for (char c : program_name) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    return name.empty() ? std::string("program") : name;
}

}  // namespace

namespace detail {

void reset_local_server()
{
    stop_local_server();
    server_state() = ServerState{};
}

}  // namespace detail

std::variant<std::vector<ExecuteCall>, std::string> parse_execute(const std::string& text,
                                                                  const std::vector<ExecuteCommandSpec>& known)
{
    std::vector<ExecuteCall> calls;
    Reader r(text);
    r.skip_blanks();
    while (!r.at_end()) {
        if (!r.take('[')) return std::string("Missing '['");
        const std::string name = r.name();
        const ExecuteCommandSpec* spec = nullptr;
        for (const ExecuteCommandSpec& k : known)
            if (!name.empty() && same_name(k.name, name)) spec = &k;
        if (!spec) return std::string("Invalid Command");
        ExecuteCall call{spec->name, {}};
        if (r.take('(') && !r.take(')')) {
            for (;;) {
                call.arguments.push_back(r.argument());
                if (r.take(',')) continue;
                if (r.take(')')) break;
                return std::string("Missing ')'");
            }
        }
        if (!r.take(']')) return std::string("Missing ']'");
        const int n = static_cast<int>(call.arguments.size());
        if (n < spec->minimum) return std::string("Too few arguments");
        if (n > spec->maximum) return std::string("Too many arguments");
        calls.push_back(std::move(call));
        r.skip_blanks();
    }
    return calls;
}

void add_execute_command(ExecuteCommandSpec command)
{
    auto& commands = server_state().commands;
    for (ExecuteCommandSpec& c : commands)
        if (same_name(c.name, command.name)) {
            c = std::move(command);
            return;
        }
    commands.push_back(std::move(command));
}

std::string local_socket_folder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && private_folder(runtime)) {
        const std::string folder = std::string(runtime) + "/keru";
        return private_folder(folder) ? folder : std::string();
    }
    const std::string folder = "/tmp/keru-" + std::to_string(getuid());
    return private_folder(folder) ? folder : std::string();
}

std::string local_socket_path(const std::string& program_name)
{
    const std::string folder = local_socket_folder();
    return folder.empty() ? std::string() : folder + "/" + socket_name(program_name) + ".sock";
}

bool start_local_server(const std::string& program_name, Window target)
{
    stop_local_server();
    const std::string path = local_socket_path(program_name);
    if (path.empty()) return false;
    {
        QLocalSocket probe;
        probe.connectToServer(QString::fromStdString(path));
        if (probe.waitForConnected(500)) return false;
    }
    QLocalServer::removeServer(QString::fromStdString(path));
    auto* server = new QLocalServer;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(QString::fromStdString(path))) {
        delete server;
        return false;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            if (!peer_is_this_user(socket)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            serve(socket);
        }
    });
    server_state().server = server;
    server_state().target = target;
    return true;
}

void stop_local_server()
{
    if (QLocalServer* s = server_state().server) {
        s->close();
        delete s;
    }
}

bool is_local_server_running()
{
    return server_state().server && server_state().server->isListening();
}

std::uint32_t print_request_message() { return register_message("WM_VOVOVO_PRINTF"); }

std::optional<std::string> send_local_request(const std::string& program_name, const std::string& verb,
                                              const std::string& payload, int timeout_ms)
{
    const std::string path = local_socket_path(program_name);
    if (path.empty()) return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(timeout_ms)) return std::nullopt;
    socket.write(QByteArray::fromStdString(verb + " " + std::to_string(payload.size()) + "\n" + payload));
    if (!socket.waitForBytesWritten(timeout_ms)) return std::nullopt;
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!socket.waitForReadyRead(timeout_ms)) return std::nullopt;
        reply += socket.readAll();
    }
    return reply.left(reply.indexOf('\n')).toStdString();
}

}  // namespace platform
