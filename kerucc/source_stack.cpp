#include "source_stack.h"

#include "CpArgValues.h"
#include "lexer.h"
#include "record_store.h"
#include "Platform/RegularFile.h"
#include "SysUtilities/PathUtil.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int read_size = 512;
constexpr std::size_t pushback_limit = 500;
constexpr uint16_t inner_text_flag = 0x100;
constexpr uint16_t last_text_flag = 0x200;
constexpr unsigned char ctrl_z = 26;

struct cp_source_frame {
  std::vector<unsigned char> read_area;
  std::size_t read_pos = 0;
  std::size_t read_end = 0;
  // Read from the back. Each character carries whether it came from a pushed text and
  // is not that text's last character.
  std::vector<uint16_t> pushback;
  std::FILE* file = nullptr;
  int line = 1;
  std::string name;
};

// The last frame stays after its source ended, so its name and line remain available
// for messages; depth is then -1.
std::vector<cp_source_frame> frames;
int depth = -1;
bool ever_pushed = false;
long pops = 0;
long file_chars = 0;

cp_source_frame* active() { return frames.empty() ? nullptr : &frames.back(); }

// Only a regular file is a source: a FIFO or a device named there would hold the compiler.
std::FILE* try_open(const std::string& path) { return platform::open_regular_file(path); }

// Opens the name, beside the including source first; the name becomes the path opened.
std::FILE* open_source(std::string& name, int search) {
  if (search && depth >= 0 && !IsAbsolutePath(name)) {
    const std::string directory = GetDirectoryPartNarrow(frames.back().name);
    if (!directory.empty()) {
      const std::string beside = CombinePath(directory, name);
      if (std::FILE* file = try_open(beside)) {
        name = beside;
        return file;
      }
    }
    for (int i = 0; i < GetNumberOfIncludePaths(); ++i) {
      const std::string candidate = CombinePath(GetIncludePath(i), name);
      if (std::FILE* file = try_open(candidate)) {
        name = candidate;
        return file;
      }
    }
  }
  return try_open(name);
}

// Files written on Windows end lines with CR LF; the lexer sees one LF.
std::size_t read_chunk(cp_source_frame& f) {
  f.read_area.resize(read_size);
  std::size_t n = std::fread(f.read_area.data(), 1, read_size, f.file);
  if (n > 0 && f.read_area[n - 1] == '\r') {
    const int next = std::fgetc(f.file);
    if (next == '\n') f.read_area[n - 1] = '\n';
    else if (next != EOF) std::ungetc(next, f.file);
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // A Ctrl-Z marks the end of a text file written by old editors: nothing after it
    // is read.
    if (f.read_area[i] == ctrl_z) {
      std::fseek(f.file, 0, SEEK_END);
      break;
    }
    if (!(f.read_area[i] == '\r' && i + 1 < n && f.read_area[i + 1] == '\n')) f.read_area[kept++] = f.read_area[i];
  }
  return kept;
}

}  // namespace

int CPpush_source(const std::string& path, int search) {
  std::string name = path;
  std::FILE* file = open_source(name, search);
  if (!file) return -13;
  if (depth + 1 >= CP_MAX_SOURCES) {
    std::fclose(file);
    return -12;
  }
  if (depth < 0) {
    CPbuild_token_tables();
    for (cp_source_frame& f : frames)
      if (f.file) std::fclose(f.file);
    frames.clear();
    DBTclear(0);
    CPreset_conditionals();
  }
  cp_source_frame frame;
  frame.file = file;
  frame.name = std::move(name);
  frames.push_back(std::move(frame));
  ++depth;
  ever_pushed = true;
  return 0;
}

int CPget_char() {
  for (;;) {
    cp_source_frame* f = active();
    if (f && !f->pushback.empty()) {
      const int c = f->pushback.back() & 0xFF;
      f->pushback.pop_back();
      return c;
    }
    if (f && f->read_pos < f->read_end) {
      ++file_chars;
      return f->read_area[f->read_pos++];
    }
    if (depth < 0) return -2;
    if (f->file) {
      const std::size_t n = read_chunk(*f);
      if (n > 0) {
        f->read_pos = 1;
        f->read_end = n;
        ++file_chars;
        return f->read_area[0];
      }
      const bool failed = std::ferror(f->file) != 0;
      std::fclose(f->file);
      f->file = nullptr;
      if (failed) return -2;
    }
    ++pops;
    --depth;
    if (depth < 0) return 0;
    frames.pop_back();
  }
}

void CPunget_char(int c) {
  if (cp_source_frame* f = active()) f->pushback.push_back(static_cast<unsigned char>(c));
}

int CPunget_text(const std::string& text) {
  cp_source_frame* f = active();
  if (!f || f->pushback.size() > pushback_limit || text.size() > pushback_limit - f->pushback.size()) return -7;
  for (std::size_t i = text.size(); i-- > 0;)
    f->pushback.push_back(
        uint16_t(static_cast<unsigned char>(text[i]) | (i + 1 < text.size() ? inner_text_flag : last_text_flag)));
  return 0;
}

void CPdiscard_pushed_texts() {
  if (cp_source_frame* f = active())
    while (!f->pushback.empty() && (f->pushback.back() & (inner_text_flag | last_text_flag))) f->pushback.pop_back();
}

bool CPnext_char_inside_text() {
  const cp_source_frame* f = active();
  return f && !f->pushback.empty() && (f->pushback.back() & inner_text_flag);
}

bool CPnext_char_ends_text() {
  const cp_source_frame* f = active();
  return f && !f->pushback.empty() && (f->pushback.back() & last_text_flag);
}

void CPcount_newline() {
  const long before = pops;
  const int c = CPget_char();
  if (c > 0 && pops == before) ++active()->line;
  if (c >= 0) CPunget_char(c);
}

std::string CPsource_name() {
  if (!ever_pushed) return "UNDEFINED";
  const cp_source_frame* f = active();
  return f ? GetFileNamePartNarrow(f->name) : std::string();
}

long CPfile_chars_read() { return file_chars; }

int CPsource_line() {
  const cp_source_frame* f = active();
  return f ? f->line : 0;
}

void CPreset_sources() {
  for (cp_source_frame& f : frames)
    if (f.file) std::fclose(f.file);
  frames.clear();
  depth = -1;
  ever_pushed = false;
  pops = 0;
  file_chars = 0;
}
