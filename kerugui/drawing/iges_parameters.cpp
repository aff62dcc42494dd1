// Entities as the IGES file lays them out: two directory lines each, then their parameter
// lines, which carry every real with the digits it needs to read back unchanged. Line counts
// follow from the text itself, so each directory pointer meets its parameter lines whatever
// the numbers are.

#include <charconv>
#include <cstdio>

#include "drawing/iges_writer.h"

namespace {

constexpr std::size_t data_columns = 64;

// The structure field stays 0: a positive value there would point at a directory line.
void directory_entry(const iges_entity& e, int pointer, int count) {
  char line[96];
  if (e.matrix >= 0)
    std::snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%8s%8d%8s%8sD%07d", e.type, pointer, 0, 1, e.layer, "",
                  2 * e.matrix + 1, "", e.status, iges_de_counter);
  else
    std::snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%24s%8sD%07d", e.type, pointer, 0, 1, e.layer, "", e.status,
                  iges_de_counter);
  iges_line(line);
  ++iges_de_counter;
  if (e.form > 0)
    std::snprintf(line, sizeof line, "%8d%16s%8d%8d%32sD%07d", e.type, "", count, e.form, "", iges_de_counter);
  else std::snprintf(line, sizeof line, "%8d%16s%8d%40sD%07d", e.type, "", count, "", iges_de_counter);
  iges_line(line);
  ++iges_de_counter;
}

// Data in columns 1-64, a blank, the directory pointer in 66-72, then "P" and the sequence.
void parameter_line(const std::string& data, int directory) {
  char tail[32];
  std::snprintf(tail, sizeof tail, " %7dP%07d", directory, iges_pd_counter);
  std::string line = data.substr(0, data_columns);
  line.resize(data_columns, ' ');
  iges_line(line + tail);
  ++iges_pd_counter;
}

}  // namespace

std::string iges_real(double v) {
  if (v == 0) v = 0;
  char text[40];
  char* end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific).ptr;
  std::string s(text, static_cast<std::size_t>(end - text));
  const std::size_t e = s.find('e');
  if (e == std::string::npos) return s + ",";
  std::string mantissa = s.substr(0, e);
  if (mantissa.find('.') == std::string::npos) mantissa += '.';
  // At least the six decimals of "%E".
  while (mantissa.size() - mantissa.find('.') - 1 < 6) mantissa += '0';
  return mantissa + "E" + s.substr(e + 1) + ",";
}

void iges_parameter_text::row(const std::vector<std::string>& parameters) {
  lines.emplace_back();
  for (const std::string& p : parameters) {
    if (!lines.back().empty() && lines.back().size() + p.size() > data_columns) lines.emplace_back();
    lines.back() += p;
  }
}

iges_entity iges_matrix(const double rows[3][4], int layer, const char* status) {
  iges_entity m;
  m.type = 124;
  m.layer = layer;
  m.status = status;
  for (int k = 0; k < 3; ++k) {
    std::vector<std::string> row;
    if (k == 0) row.push_back("124,");
    for (int j = 0; j < 4; ++j) row.push_back(iges_real(rows[k][j]));
    if (k == 2) row.back().back() = ';';
    m.parameters.row(row);
  }
  return m;
}

void iges_write_entity_list(const std::vector<iges_entity>& entities) {
  iges_de_counter = 1;
  int pointer = 1;
  for (const iges_entity& e : entities) {
    const int count = static_cast<int>(e.parameters.lines.size());
    directory_entry(e, pointer, count);
    pointer += count;
  }
  iges_pd_counter = 1;
  for (std::size_t k = 0; k < entities.size(); ++k)
    for (const std::string& line : entities[k].parameters.lines) parameter_line(line, 2 * static_cast<int>(k) + 1);
}
