#include "ccl/amo_writers.h"

#include "ccl/choice_lists.h"
#include "ccl/command_table.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

void put_u8(amo_bytes& out, int v) { out.push_back(static_cast<unsigned char>(v)); }
void put_u16be(amo_bytes& out, long v, const char* field) {
  if (v < 0 || v > 0xFFFF) throw std::length_error(std::string(field) + " does not fit 16 bits");
  out.push_back(static_cast<unsigned char>(v >> 8));
  out.push_back(static_cast<unsigned char>(v));
}
void put_i16le(amo_bytes& out, long v, const char* field) {
  if (v < -32768 || v > 32767) throw std::length_error(std::string(field) + " does not fit a signed 16-bit count");
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
void put_u16le(unsigned char* out, unsigned v) {
  out[0] = static_cast<unsigned char>(v);
  out[1] = static_cast<unsigned char>(v >> 8);
}
void put_i32le(unsigned char* out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) out[k] = static_cast<unsigned char>(u >> (8 * k));
}
void put_i32le(amo_bytes& out, int32_t v) {
  unsigned char b[4];
  put_i32le(b, v);
  out.insert(out.end(), b, b + 4);
}
void put_u24be(unsigned char* out, long v, const char* field) {
  if (v < 0 || v > 0xFFFFFF) throw std::length_error(std::string(field) + " does not fit 24 bits");
  out[0] = static_cast<unsigned char>(v >> 16);
  out[1] = static_cast<unsigned char>(v >> 8);
  out[2] = static_cast<unsigned char>(v);
}
void append(amo_bytes& out, const amo_bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
void append_text(amo_bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

bool unsigned_less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// Debugger name table: little-endian count and offsets, sorted zero-terminated names.
amo_bytes debug_name_table(std::vector<std::pair<std::string, int32_t>>& entries, amo_bytes& values) {
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return unsigned_less(a.first, b.first); });
  amo_bytes table;
  put_i16le(table, static_cast<long>(entries.size()), "debugger name count");
  table.resize(2 + 2 * entries.size());
  values.clear();
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (table.size() > 0x7FFF) throw std::length_error("debugger name table does not fit 16 bits");
    put_u16le(&table[2 + 2 * k], static_cast<unsigned>(table.size()));
    append_text(table, entries[k].first);
    put_i32le(values, entries[k].second);
  }
  return table;
}

template <typename Record>
amo_bytes encode_all(const std::vector<Record>& records, std::size_t size,
                     void (*encode)(const Record&, unsigned char*)) {
  amo_bytes out(records.size() * size);
  for (std::size_t i = 0; i < records.size(); ++i) encode(records[i], &out[i * size]);
  return out;
}

}  // namespace

amo_bytes amo_header_bytes(const char* tag, int build) {
  amo_bytes out(8, 0);
  std::memcpy(out.data(), tag, std::min<std::size_t>(std::strlen(tag), 7));
  put_i32le(out, build);
  return out;
}

amo_bytes amo_name_index_bytes(std::vector<amo_name_entry> names) {
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return unsigned_less(a.name, b.name); });
  amo_bytes out;
  put_u16be(out, static_cast<long>(names.size()), "name count");
  out.resize(2 + 4 * names.size());
  for (std::size_t k = 0; k < names.size(); ++k) {
    amo_bytes word;
    put_u16be(word, static_cast<long>(out.size()), "name index size");
    std::copy(word.begin(), word.end(), out.begin() + 2 + 2 * k);
    word.clear();
    put_u16be(word, names[k].id, "name id");
    std::copy(word.begin(), word.end(), out.begin() + 2 + 2 * names.size() + 2 * k);
    append_text(out, names[k].name);
  }
  if (out.size() > 0xFFFF) throw std::length_error("name index does not fit 16 bits");
  return out;
}

amo_bytes amo_rule_bytes(int message, const amo_bytes& expression) {
  // message = b1 * 64 + b2 - 65
  const int code = message + 65;
  if (message < 0 || code / 64 > 255) throw std::length_error("rule message does not fit its two bytes");
  amo_bytes out = {0, static_cast<unsigned char>(code / 64), static_cast<unsigned char>(code % 64)};
  append(out, expression);
  return out;
}

uint16_t amo_string_block::add(const std::string& text) {
  if (bytes_.size() > 0xFFFF) throw std::length_error("string block does not fit 16-bit offsets");
  const auto offset = static_cast<uint16_t>(bytes_.size());
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  bytes_.push_back('\0');
  return offset;
}

void amo_encode_command_row(const ccl_command_row& row, unsigned char* out) {
  put_u16le(out, row.change_bits);
  put_u16le(out + 2, row.first_descriptor);
  put_u16le(out + 4, static_cast<uint16_t>(row.builtin_slot));
  put_u16le(out + 6, static_cast<uint16_t>(row.dialog_slot));
  out[8] = row.kind;
  out[9] = row.rule;
  out[10] = row.context;
  out[11] = row.arg_count;
}

void amo_encode_arg_descriptor(const ccl_arg_descriptor& d, unsigned char* out) {
  put_u16le(out, d.label);
  put_u16le(out + 2, d.selection);
  put_u16le(out + 4, d.choice_source);
  put_u16le(out + 6, d.second_list);
  put_u16le(out + 8, d.lower_limit);
  put_u16le(out + 10, d.upper_limit);
  put_u16le(out + 12, d.name);
  out[14] = d.value_type;
  out[15] = d.prompt_style;
  out[16] = d.rule;
  out[17] = d.flags;
}

void amo_encode_function_row(const ccl_function_row& f, unsigned char* out) {
  put_i32le(out, f.file_offset);
  put_i32le(out + 4, f.code_offset);
  put_u16le(out + 8, f.length);
  put_u16le(out + 10, f.first_descriptor);
  out[12] = f.kind;
  out[13] = f.rule;
  out[14] = f.arg_count;
  out[15] = f.is_private;
}

amo_bytes amo_definition_bytes(const amo_definition_content& c, int build, const std::string& version_text) {
  amo_bytes out = amo_header_bytes("amdo_03", build);
  if (version_text.size() > 255) throw std::length_error("version text longer than 255 bytes");
  put_u8(out, static_cast<int>(version_text.size()));
  out.insert(out.end(), version_text.begin(), version_text.end());

  const amo_bytes names = amo_name_index_bytes(c.names);
  put_u16be(out, static_cast<long>(names.size()), "name index size");
  append(out, names);
  put_i16le(out, static_cast<long>(c.commands.size()), "command count");
  append(out, encode_all(c.commands, ccl_command_row_size, amo_encode_command_row));
  put_i16le(out, static_cast<long>(c.descriptors.size()), "descriptor count");
  append(out, encode_all(c.descriptors, ccl_arg_descriptor_size, amo_encode_arg_descriptor));
  put_i16le(out, static_cast<long>(c.constants.size()), "constant count");
  for (double x : c.constants) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    for (int k = 0; k < 8; ++k) put_u8(out, static_cast<int>(bits >> (8 * k) & 0xFF));
  }
  put_i16le(out, static_cast<long>(c.arg_lists.size()), "argument-list count");
  for (uint16_t w : c.arg_lists) {
    out.push_back(static_cast<unsigned char>(w));
    out.push_back(static_cast<unsigned char>(w >> 8));
  }
  put_u16be(out, static_cast<long>(c.strings.size()), "string block size");
  out.insert(out.end(), c.strings.begin(), c.strings.end());

  auto globals = c.globals;
  amo_bytes values;
  const amo_bytes global_names = debug_name_table(globals, values);
  put_i16le(out, static_cast<long>(global_names.size()), "global-name table size");
  append(out, global_names);
  put_i16le(out, static_cast<long>(values.size()), "global-value table size");
  append(out, values);

  put_i16le(out, static_cast<long>(c.functions.size()), "function count");
  append(out, encode_all(c.functions, ccl_function_row_size, amo_encode_function_row));
  put_i16le(out, c.debug_info, "debug-information flag");
  put_i16le(out, static_cast<long>(c.variable_offsets.size()), "permanent variable count");
  put_i32le(out, c.code_size);
  put_i32le(out, c.local_stack_size);
  if (!c.variable_offsets.empty()) {
    put_i32le(out, static_cast<int32_t>(c.variable_area.size()));
    append(out, c.variable_area);
    for (int32_t offset : c.variable_offsets) put_i32le(out, offset);
  }

  put_i16le(out, static_cast<long>(c.rules.size()), "rule count");
  if (!c.rules.empty()) {
    amo_bytes block(2 * c.rules.size());
    for (std::size_t r = 0; r < c.rules.size(); ++r) {
      if (block.size() > 0x7FFF) throw std::length_error("rule block does not fit 16-bit offsets");
      put_u16le(&block[2 * r], static_cast<unsigned>(block.size()));
      append(block, c.rules[r]);
    }
    put_i16le(out, static_cast<long>(block.size()), "rule-block size");
    append(out, block);
  }
  return out;
}

amo_bytes amo_code_file_bytes(const std::vector<amo_code_procedure>& procedures, bool debug_info, int build,
                              std::vector<int32_t>& offsets) {
  amo_bytes out = amo_header_bytes("amcl_03", build);
  offsets.clear();
  for (const auto& p : procedures) {
    if (p.code.size() > 0xFFFF) throw std::length_error("procedure code longer than 65535 bytes");
    offsets.push_back(static_cast<int32_t>(out.size()));
    append(out, p.code);
    if (!debug_info) continue;
    auto locals = p.locals;
    amo_bytes values;
    amo_bytes names;
    if (!locals.empty()) names = debug_name_table(locals, values);
    put_i16le(out, static_cast<long>(names.size()), "local-name table size");
    append(out, names);
    put_i16le(out, static_cast<long>(values.size()), "local-value table size");
    append(out, values);
  }
  return out;
}

amo_bytes amo_list_record_bytes(const amo_list& list) {
  const std::size_t n = list.items.size();
  if (n > static_cast<std::size_t>(ccl_list_capacity)) throw std::length_error("list has more than 1500 items");
  amo_bytes out;
  put_u16be(out, static_cast<long>(n), "list item count");
  out.resize(2 + 4 * n);
  auto set_word = [&](std::size_t at, std::size_t value) {
    if (value > 0xFFFF) throw std::length_error("list record does not fit 16-bit offsets");
    out[at] = static_cast<unsigned char>(value >> 8);
    out[at + 1] = static_cast<unsigned char>(value);
  };
  for (std::size_t i = 0; i < n; ++i) {
    set_word(2 + 2 * i, out.size());
    append_text(out, list.items[i].first);
  }
  for (std::size_t i = 0; i < n; ++i) {
    set_word(2 + 2 * (n + i), out.size());
    append_text(out, list.items[i].second);
  }
  return out;
}

amo_bytes amo_list_file_bytes(const std::vector<amo_list>& lists, int menu_text_size, int build) {
  amo_bytes out = amo_header_bytes("amal_13", build);
  put_u16be(out, menu_text_size, "menu-text store size");
  std::vector<amo_name_entry> names;
  for (std::size_t n = 0; n < lists.size(); ++n) {
    if (!lists[n].name.empty()) names.push_back({lists[n].name, static_cast<int>(n)});
  }
  const amo_bytes name_index = amo_name_index_bytes(names);
  put_u16be(out, static_cast<long>(name_index.size()), "list name index size");
  append(out, name_index);
  put_u16be(out, static_cast<long>(lists.size()), "list count");
  const std::size_t index_at = out.size();
  out.resize(out.size() + 5 * lists.size());
  for (std::size_t n = 0; n < lists.size(); ++n) {
    if (!lists[n].present) continue;
    const amo_bytes record = amo_list_record_bytes(lists[n]);
    // The length has 15 bits less the menu bit: bit 14 of it must stay clear.
    if (record.size() >= static_cast<std::size_t>(list_cache_size))
      throw std::length_error("list record does not fit the 20000-byte list cache");
    if ((record.size() >> 8) & 0x40) throw std::length_error("list record too long for its index entry");
    unsigned char* entry = &out[index_at + 5 * n];
    entry[0] = static_cast<unsigned char>((record.size() >> 8) | (lists[n].menu ? 0x40 : 0));
    entry[1] = static_cast<unsigned char>(record.size());
    put_u24be(entry + 2, static_cast<long>(out.size()), "list record offset");
    append(out, record);
  }
  return out;
}

amo_bytes amo_command_table_bytes(const std::vector<std::optional<amo_ctable_record>>& records, int build) {
  amo_bytes out = amo_header_bytes("amct_03", build);
  const std::size_t table_at = out.size();
  out.resize(out.size() + 3 * records.size());
  for (std::size_t c = 0; c < records.size(); ++c) {
    if (!records[c]) continue;
    const amo_ctable_record& r = *records[c];
    if (r.count < 0 || r.count > 0x7F || r.texts.size() > 255)
      throw std::length_error("command-table record count out of range");
    amo_bytes record = {static_cast<unsigned char>(r.count | (r.flag ? 0x80 : 0)),
                        static_cast<unsigned char>(r.texts.size())};
    record.resize(2 + 4 * r.texts.size());
    for (std::size_t j = 0; j < r.texts.size(); ++j) {
      if (r.texts[j].first.size() != 2) throw std::length_error("command-table key must have two characters");
      record[2 + 4 * j] = static_cast<unsigned char>(r.texts[j].first[0]);
      record[3 + 4 * j] = static_cast<unsigned char>(r.texts[j].first[1]);
      amo_bytes offset;
      put_u16be(offset, static_cast<long>(record.size()), "command-table text offset");
      record[4 + 4 * j] = offset[0];
      record[5 + 4 * j] = offset[1];
      append_text(record, r.texts[j].second);
    }
    if (record.size() > static_cast<std::size_t>(ctable_record_size))
      throw std::length_error("command-table record longer than 2608 bytes");
    put_u24be(&out[table_at + 3 * c], static_cast<long>(out.size()), "command-table record offset");
    put_u16be(out, static_cast<long>(record.size()), "command-table record length");
    append(out, record);
  }
  return out;
}

bool amo_write_file(const std::string& path, const amo_bytes& bytes) {
  std::error_code ec;
  const auto folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}
