#include "message_table.h"

#include "CpArgValues.h"
#include "cpioutil.h"
#include "definition_parser.h"
#include "lexer.h"
#include "QevGlobals/QevExceptions.h"
#include "SysUtilities/QevProductVersion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

compiler_message_table message_table;

namespace {

int base_load_error(amo_messages::read_status status) {
  switch (status) {
    case amo_messages::read_status::cannot_open: return -19;
    case amo_messages::read_status::wrong_tag_or_stamp: return -21;
    default: return -20;
  }
}

// A write step that failed ends the run whatever level its message has.
[[noreturn]] void fail_write(int code) {
  MSprc_error(code);
  throw CQevReportedException(L"\nwrite_message_file: the output file was not replaced");
}

// An old output file is made readable and writable before it is replaced. A failure
// is reported and the build goes on: on a first build the file does not exist yet.
void make_output_writable(const std::string& path) {
  errno = 0;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && ::chmod(path.c_str(), (status.st_mode & 07777) | S_IRUSR | S_IWUSR) == 0)
    return;
  if (errno == EINVAL) std::fprintf(stderr, "Invalid parameter to chmod.\n");
  else if (errno == ENOENT) std::fprintf(stderr, "File %s not found\n", path.c_str());
  else std::fprintf(stderr, "Unexpected error in chmod.\n");
  std::fflush(stderr);
}

}  // namespace

std::string public_amo_path(const std::string& name) {
  return CPbuild_path(&GetPublicRoot(), "/bin/amo", nullptr, GetAppPrefix() + name);
}

std::string private_amo_path(const std::string& name) {
  return CPbuild_path(&GetPrivateRoot(), "/bin/amo", nullptr, GetAppPrefix() + name);
}

void read_base_message_file() {
  std::string path = public_amo_path(IsPublicCompile() ? "rtmsgs.amo" : "usmsgs.amo");
  amo_messages::message_file base;
  std::string detail;
  auto status = amo_messages::read_file(path, GetProductVersion()->GetVersionBuild(), base, detail);
  if (status == amo_messages::read_status::cannot_open && !IsPublicCompile()) {
    path = public_amo_path("rtmsgs.amo");
    status = amo_messages::read_file(path, GetProductVersion()->GetVersionBuild(), base, detail);
  }
  if (status == amo_messages::read_status::ok && base.last_entry() > CP_MAX_ENTRY) {
    status = amo_messages::read_status::damaged;
    detail = "more entries than the compiler holds";
  }
  if (status != amo_messages::read_status::cannot_open) CPverbose_print("Reading " + path);
  if (status != amo_messages::read_status::ok) {
    // No source is open yet: the message names the file, not a source line.
    CPset_token_text(path + " (" + detail + ")");
    MSprc_error(base_load_error(status));
    return;
  }
  const int last = base.last_entry();
  const uint32_t start = uint32_t(amo_messages::pool_start(last));
  // The pool reaches to the end of the text that ends last; every offset was checked
  // to lie within the file by the reader.
  std::size_t pool_end = start;
  for (int e = 0; e <= last; ++e)
    pool_end = std::max<std::size_t>(pool_end, base.index[e].offset + std::size_t(base.index[e].length));
  message_table.highest = last;
  message_table.pool.assign(base.bytes.begin() + start, base.bytes.begin() + std::ptrdiff_t(pool_end));
  for (int e = 0; e <= last; ++e) {
    amo_messages::index_entry entry = base.index[e];
    entry.offset -= start;
    message_table.set_entry(e, entry);
  }
}

void clear_user_entries() {
  const uint8_t length = message_table.entry(0).length;
  for (int e = message_table.highest + 1; e <= CP_MAX_ENTRY; ++e) message_table.set_entry(e, {0, length, 2});
}

void write_message_file() {
  const std::string output = private_amo_path("usmsgs.amo");
  std::vector<amo_messages::index_entry> index(std::size_t(message_table.highest) + 1);
  for (int e = 0; e <= message_table.highest; ++e) index[e] = message_table.entry(e);
  std::string error;
  const std::vector<uint8_t> bytes =
      amo_messages::encode_file(GetProductVersion()->GetVersionBuild(), index, message_table.pool, error);
  if (bytes.empty()) fail_write(-39);
  // The save keeps the old file's mode, so a read-only old file is made writable first.
  make_output_writable(output);
  switch (amo_messages::write_file_atomically(output, bytes, error)) {
    case amo_messages::write_status::ok: return;
    case amo_messages::write_status::cannot_create:
      std::printf("CPopen_outfile couldn't open %s\n", output.c_str());
      fail_write(-29);
    case amo_messages::write_status::cannot_write: fail_write(-40);
    case amo_messages::write_status::cannot_replace: fail_write(-42);
  }
}

void reset_message_table() { message_table = compiler_message_table{}; }
