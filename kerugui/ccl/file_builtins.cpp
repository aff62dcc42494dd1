// File slots: opening and closing, binary reads and writes of variables, line reads,
// positions, and removing and renaming files. Every answer is the integer result; the
// built-in itself never fails, so a procedure tests the result.

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "base/base.h"
#include "ccl/builtin_arguments.h"
#include "ccl/call_machinery.h"
#include "ccl/file_slots.h"
#include "ccl/general_builtins.h"
#include "ccl/runtime_host.h"

namespace {

constexpr int slot_files = 48;
constexpr int slot_count = 8;
constexpr std::size_t longest_mode = 7;

constexpr int status_no_slot = -146;
constexpr int status_close = -149;
constexpr int status_read = -176;
constexpr int status_count = -177;
constexpr int status_write = -147;
constexpr int status_seek = -148;
constexpr int status_position = -60;
constexpr int status_rename = -215;

std::array<file_slot, slot_count> slots;

// The C open modes: r, w or a, then any of +, t and b once each. The stream is opened
// without the t, which this platform's library does not know.
bool c_open_mode(const std::string& mode, std::string& stream_mode) {
  if (mode.empty() || mode.size() > longest_mode || std::strchr("rwa", mode[0]) == nullptr) return false;
  stream_mode = mode.substr(0, 1);
  for (std::size_t k = 1; k < mode.size(); ++k) {
    const char c = mode[k];
    if (std::strchr("+tb", c) == nullptr || mode.find(c, k + 1) != std::string::npos) return false;
    if (c != 't') stream_mode += c;
  }
  return true;
}

// A name of a file slot's command: one without a folder is a text file of the current text
// folder, as the file commands place it.
std::string slot_file_path(const ccl_value* argument) {
  const std::string name = text_of(argument);
  if (name.empty() || name.front() == '/' || !ccl_host.text_folder) return name;
  return ccl_host.text_folder() + "/" + name;
}

int open_file() {
  const std::string name = slot_file_path(builtin_argument(0));
  const std::string mode = text_of(builtin_argument(1));
  std::string stream_mode;
  if (!c_open_mode(mode, stream_mode)) return status_no_slot;
  const auto free_slot = std::find_if(slots.begin(), slots.end(), [](const file_slot& s) { return !s.stream; });
  if (free_slot == slots.end()) return status_no_slot;
  // Never a FIFO or a device: either would hold the program (an open waits for the other
  // end, a read never ends).
  int refused = 0;
  std::FILE* stream = open_user_file(name, refused, status_no_slot, stream_mode.c_str());
  if (!stream) {
    // A missing file is the procedure's to test; a special file is said, naming it, as every
    // other reader says it.
    if (refused == msg_not_regular_file) {
      sink::msg_print(msg_not_regular_file, name.c_str());
      sink::print_newline();
    }
    return status_no_slot;
  }
  free_slot->stream = stream;
  free_slot->name = name;
  free_slot->mode = mode.find('b') != std::string::npos   ? slot_mode::binary
                    : mode.find('t') != std::string::npos ? slot_mode::text
                                                          : slot_mode::pending;
  return static_cast<int>(free_slot - slots.begin()) + 1;
}

int close_file(int n) {
  if (n < 1 || n > slot_count || !slots[static_cast<std::size_t>(n - 1)].stream) return status_close;
  file_slot& slot = slots[static_cast<std::size_t>(n - 1)];
  const int closed = std::fclose(slot.stream);
  slot = file_slot{};
  return closed == 0 ? 0 : status_close;
}

// The elements a binary transfer moves: the whole variable, or the count the call gave.
int transfer_count(const ccl_value* v, std::size_t& count) {
  count = element_count(v);
  const ccl_value* given = builtin_argument(2);
  if (given && typed_in_call(given) && argument_int(2) != 0) {
    const int n = argument_int(2);
    if (n < 1 || static_cast<std::size_t>(n) > count) return status_count;
    count = static_cast<std::size_t>(n);
  }
  return 0;
}

void* storage_of(ccl_value* v) { return v->dim1 > 0 ? v->value.p : static_cast<void*>(&v->value); }

int binary_transfer(bool reading) {
  file_slot* slot = open_file_slot(argument_int(0));
  ccl_value* v = builtin_argument_mut(1);
  if (!slot || !v || v->type == ccl_type_none || (v->dim1 > 0 && !v->value.p))
    return reading ? status_read : status_write;
  std::size_t count = 0;
  if (const int status = transfer_count(v, count); status != 0) return status;
  decide_slot_mode(*slot, slot_mode::binary);
  const std::size_t size = static_cast<std::size_t>(ccl_element_size(v->type));
  if (!reading) {
    const std::size_t written = std::fwrite(storage_of(v), size, count, slot->stream);
    return written == count ? static_cast<int>(written) : status_write;
  }
  const std::size_t read = std::fread(storage_of(v), size, count, slot->stream);
  if (read > 0) return static_cast<int>(read);
  const bool failed = std::ferror(slot->stream) != 0;
  std::clearerr(slot->stream);
  return failed ? status_read : 0;
}

int read_line() {
  file_slot* slot = open_file_slot(argument_int(0));
  ccl_value* v = builtin_argument_mut(1);
  if (!slot || !v) return status_read;
  if (!is_text(v) || v->dim1 < 2) return status_count;
  std::string line;
  const std::size_t longest = static_cast<std::size_t>(v->dim1) - 1;
  int c = 0;
  while (line.size() < longest && (c = std::getc(slot->stream)) != EOF) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  if (line.empty()) {
    const bool failed = std::ferror(slot->stream) != 0;
    std::clearerr(slot->stream);
    store_text(v, "");
    return failed ? status_read : -1;
  }
  // A text-mode stream reads a CR LF line end as a line feed alone.
  if (slot->mode == slot_mode::text && line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
    line.erase(line.size() - 2, 1);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!line.empty() && line.back() == '\n') line.pop_back();
  store_text(v, line);
  return static_cast<int>(line.size());
}

int seek_file() {
  file_slot* slot = open_file_slot(argument_int(0));
  const int origin = argument_int(2);
  if (!slot || origin < 0 || origin > 2) return status_seek;
  static constexpr int origins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  return std::fseek(slot->stream, argument_int(1), origins[origin]) == 0 ? 0 : status_seek;
}

int tell_file() {
  file_slot* slot = open_file_slot(argument_int(0));
  if (!slot) return status_position;
  const long at = std::ftell(slot->stream);
  return at < 0 || at > 2147483647L ? status_position : static_cast<int>(at);
}

int file_builtin() {
  int result = 0;
  switch (ccl_command) {
    case 194: result = open_file(); break;
    case 195: result = close_file(argument_int(0)); break;
    case 196: result = binary_transfer(true); break;
    case 197: result = read_line(); break;
    case 198: result = binary_transfer(false); break;
    case 199: result = seek_file(); break;
    case 200: result = tell_file(); break;
    case 201: result = std::remove(slot_file_path(builtin_argument(0)).c_str()) == 0 ? 0 : status_cannot_delete; break;
    case 202:
      result =
          std::rename(slot_file_path(builtin_argument(0)).c_str(), slot_file_path(builtin_argument(1)).c_str()) == 0
              ? 0
              : status_rename;
      break;
    default: return 0;
  }
  ccl_return_int(result);
  return 0;
}

}  // namespace

file_slot* open_file_slot(int n) {
  if (n < 1 || n > slot_count) return nullptr;
  file_slot& slot = slots[static_cast<std::size_t>(n - 1)];
  return slot.stream ? &slot : nullptr;
}

void decide_slot_mode(file_slot& slot, slot_mode mode) {
  if (slot.mode == slot_mode::pending) slot.mode = mode;
}

int ccl_file_slot_name(int n, std::string& target) {
  if (n < 1 || n > slot_count) return -1;
  const file_slot& slot = slots[static_cast<std::size_t>(n - 1)];
  if (!slot.stream) {
    target.clear();
    return -1;
  }
  target = slot.name;
  return 0;
}

void reset_file_slots() {
  for (file_slot& slot : slots) {
    if (slot.stream) std::fclose(slot.stream);
    slot = file_slot{};
  }
}

void register_file_builtins() { ccl_builtin_table[slot_files] = &file_builtin; }
