#include "Platform/LocalServer.h"
#include "user_folder.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// A folder of the user's own that nobody else may enter.
bool private_folder(const std::string& folder) {
  return detail::user_folder(folder, 077) == detail::user_folder_state::usable;
}

std::string socket_name(const std::string& program_name) {
  std::string name;
  for (char c : program_name) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
  return name.empty() ? std::string("program") : name;
}

std::string short_folder() { return "/tmp/keru-" + std::to_string(getuid()); }

// The folder the sockets belong in, before any check of its own.
std::string runtime_socket_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && private_folder(runtime)) return std::string(runtime) + "/keru";
  return short_folder();
}

// FNV-1a: the same on every run and every machine, so that other programs find the socket.
std::string hash_text(const std::string& text) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (const unsigned char c : text) h = (h ^ c) * 0x100000001b3u;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(h));
  return digits;
}

}  // namespace

std::size_t local_socket_path_limit() { return sizeof(sockaddr_un::sun_path) - 1; }

LocalSocketPlace local_socket_place(const std::string& program_name) {
  LocalSocketPlace place;
  place.folder = runtime_socket_folder();
  place.path = place.folder + "/" + socket_name(program_name) + ".sock";
  if (place.path.size() > local_socket_path_limit()) {
    place.too_long = place.path;
    place.folder = short_folder();
    place.path = place.folder + "/" + socket_name(program_name) + "-" + hash_text(place.too_long) + ".sock";
  }
  place.usable = private_folder(place.folder);
  return place;
}

std::string local_socket_path(const std::string& program_name) {
  const LocalSocketPlace place = local_socket_place(program_name);
  return place.usable ? place.path : std::string();
}

}  // namespace platform
