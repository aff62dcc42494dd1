#include "drawing/element_iso_texts.h"

#include <cmath>

#include "lens/lens.h"
#include "drawing/element_summary.h"
#include "base/base.h"
#include "textout/textout.h"

namespace {

constexpr int msg_chamfer = -978, msg_no_chamfer = -898;

struct fraunhofer_line {
  double nm;
  const char* name;
};
constexpr fraunhofer_line fraunhofer_lines[] = {
    {1014.0, "t"}, {852.1, "s"}, {706.5, "r"},  {656.3, "C"}, {643.8, "C'"}, {589.3, "D"}, {587.6, "d"},
    {546.1, "e"},  {486.1, "F"}, {480.0, "F'"}, {435.8, "g"}, {404.7, "h"},  {365.0, "i"},
};

std::string trimmed_text(std::string text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
  return text;
}

// Long coating and laser texts get smaller letters; the size then stays for the lines below.
double long_text_size(std::size_t length) {
  if (length <= 24) return 0;
  if (length <= 26) return 1.5;
  if (length <= 29) return 1.4;
  if (length <= 31) return 1.3;
  return 1.2;
}

std::string number(double x) { return indication_number(x, false); }
std::string trimmed(double x) { return indication_number(x, true); }

// 3/ A(B/C) and the RMS terms: the first RMS term ends the 3/ line, each further one has its own.
void form_lines(std::vector<indication_line>& out, const element_surface_summary& s, const element_surface_part& p) {
  const double a = s.power, b = s.irregularity, c = p.symmetric_irregularity;
  std::string line;
  if (a == 0 && b == 0 && c == 0) {
    line = " 3/ -";
  } else {
    line = a != 0 ? " 3/ " + trimmed(a) + "(" : std::string(" 3/ -(");
    line += b != 0 ? trimmed(b) : "-";
    if (c != 0) line += "/" + trimmed(c);
    line += ")";
  }
  out.push_back({1.2, line, 0});
  const struct {
    const char* label;
    double value;
  } rms[] = {{" RMSt < ", p.rmst}, {" RMSi < ", p.rmsi}, {" RMSa < ", p.rmsa}};
  bool first = true;
  for (const auto& term : rms) {
    if (term.value == 0) continue;
    const std::string text = term.label + trimmed(term.value);
    if (first) out.back().text += text;
    else out.push_back({1.0, "   " + text, 0});
    first = false;
  }
}

// 5/ with at most two terms on a line; a third term ends the line with ";".
void imperfection_lines(std::vector<indication_line>& out, const element_surface_part& p) {
  std::vector<std::string> terms;
  if (p.imperfection_grade != 0)
    terms.push_back(std::to_string(p.imperfection_count) + "x" + number(p.imperfection_grade));
  if (p.coating_grade != 0) terms.push_back("C " + std::to_string(p.coating_count) + "x" + number(p.coating_grade));
  if (p.long_scratch_grade != 0)
    terms.push_back("L " + std::to_string(p.long_scratch_count) + "x" + number(p.long_scratch_grade));
  if (p.edge_chip != 0) terms.push_back("E " + number(p.edge_chip));
  if (terms.empty()) {
    out.push_back({1.0, " 5/ -", 0});
    return;
  }
  out.push_back({1.0, " 5/ " + terms[0], 0});
  for (std::size_t i = 1; i < terms.size(); ++i) {
    if (i % 2 == 1) {
      out.back().text += ";  " + terms[i];
    } else {
      out.back().text += ";";
      out.push_back({1.0, "    " + terms[i], 0});
    }
  }
}

}  // namespace

const char* fraunhofer_line_name(double nm) {
  for (const fraunhofer_line& l : fraunhofer_lines)
    if (l.nm == nm) return l.name;
  return nullptr;
}

const char* radius_sense_text(double radius, int side) {
  const bool concave = side == 0 ? radius < 0 : radius > 0;
  return concave ? " CC" : " CX";
}

std::string indication_number(double x, bool trimmed) {
  std::string text = format_number(x, 2, 2);
  const auto point = text.find('.');
  if (trimmed && point != std::string::npos && text.compare(point, std::string::npos, ".0") == 0) text.erase(point);
  if (pref_bool(pref_element_drawing_commas) && point != std::string::npos && point < text.size()) text[point] = ',';
  return text;
}

std::vector<indication_line> surface_indications(const element_surface_summary& s, const element_surface_part& p,
                                                 int side) {
  std::vector<indication_line> out;
  if (s.radius != 0) {
    std::string line = " R  " + number(std::fabs(s.radius)) + radius_sense_text(s.radius, side);
    if (s.radius_tolerance != 0) line += " @t" + number(s.radius_tolerance);
    out.push_back({0, line, 0});
  } else {
    out.push_back({0, " R  @K", 0});
  }
  out.push_back({1.0, " @pe " + number(s.clear_diameter), 0});
  if (p.chamfer_least != 0) {
    std::string line = std::string(" ") + sink::msg_text(msg_chamfer) + number(p.chamfer_least);
    if (p.chamfer_greatest != 0) line += " - " + number(p.chamfer_greatest);
    out.push_back({1.0, line, 0});
  } else {
    out.push_back({1.0, std::string(" ") + sink::msg_text(msg_no_chamfer) + "-", 0});
  }
  const std::string coating = trimmed_text(p.coating);
  out.push_back({1.2, "@F@u\n" + (coating.empty() ? std::string("-") : coating), long_text_size(coating.size())});
  form_lines(out, s, p);
  out.push_back({1.0, s.centering != 0 ? " 4/ " + trimmed(s.centering) + "'" : std::string(" 4/ -"), 0});
  imperfection_lines(out, p);
  const std::string laser = trimmed_text(p.laser_damage);
  out.push_back({1.0, " 6/ " + (laser.empty() ? std::string("-") : laser), long_text_size(laser.size())});
  if (s.kind == 2) out.push_back({1.4, "    Reflective", 0});
  else if (s.kind != 0) out.push_back({1.4, "    To be cemented", 0});
  return out;
}

std::vector<indication_line> material_indications(const element_summary& e, const element_drawing_record& r) {
  std::vector<indication_line> out;
  out.push_back({0, " " + e.material, 0});
  const char* name = fraunhofer_line_name(e.wavelength);
  const std::string label = name ? std::string(" ") + name + " " : "(" + trimmed(e.wavelength) + " nm) ";
  std::string index = " n" + label + number(e.index);
  if (e.index_tolerance != 0) index += "@t" + number(e.index_tolerance);
  out.push_back({1.0, index, 0});
  if (std::fabs(e.abbe) < 1e-40) {
    out.push_back({1.0, " v  -", 0});
  } else {
    std::string abbe = " v" + label + number(e.abbe);
    if (e.abbe_tolerance != 0) abbe += "@t" + number(e.abbe_tolerance) + "%";
    out.push_back({1.0, abbe, 0});
  }
  out.push_back(
      {1.0, r.stress_birefringence != 0 ? " 0/ " + std::to_string(r.stress_birefringence) : std::string(" 0/ -"), 0});
  out.push_back({1.0,
                 r.bubble_grade != 0 ? " 1/ " + std::to_string(r.bubble_count) + "x" + number(r.bubble_grade)
                                     : std::string(" 1/ -"),
                 0});
  const auto grade = [](int v) { return v != 0 ? std::to_string(v) : std::string("-"); };
  out.push_back({1.0, " 2/ " + grade(r.inhomogeneity_class) + ";" + grade(r.striae_class), 0});
  return out;
}

std::string texture_symbol_text(const element_drawing_record& r, int side) {
  static const char* const values[] = {"0.5", "1", "2", "5", "10"};
  std::string text;
  int value_index, first, second;
  if (side == 2) {
    text = "@A G";
    value_index = r.edge_texture_value_index, first = r.edge_texture_number_1, second = r.edge_texture_number_2;
  } else {
    const element_surface_part& p = r.parts[side];
    text = p.polish_grade ? std::string("@AP") + p.polish_grade : std::string("@A P");
    value_index = p.texture_value_index, first = p.texture_number_1, second = p.texture_number_2;
  }
  if (value_index < 1 || value_index > 5) return text;
  std::string value = values[value_index - 1];
  if (value_index == 1 && pref_bool(pref_element_drawing_commas)) value = "0,5";
  text += "\n" + value;
  if (first != 0) {
    text += "\n" + std::to_string(first);
    if (second != 0) text += "/" + std::to_string(second);
  }
  return text;
}
