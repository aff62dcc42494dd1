// Element-drawing records as a user and a lens file make them: the record lines, the
// defaults they start from, which surfaces may carry one, deleting and pruning, and the
// rows that carry them through a lens file.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ccl/call_machinery.h"
#include "ccl/choice_lists.h"
#include "drawing/drawing.h"
#include "lens/element_record.h"
#include "lens/condition_records.h"
#include "lens_files_fixture.h"
#include "../sink_answers.h"

namespace {

std::vector<std::string> element_rows(const std::string& text) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    if (text.compare(start, 3, "ELM") == 0) rows.push_back(text.substr(start, end - start));
  return rows;
}

class element_records : public lens_files_test {
 protected:
  void SetUp() override {
    lens_files_test::SetUp();
    register_drawing_builtins();
    // 13 Dec 2026, noon UTC: the same calendar day in every time zone of the test hosts.
    element_drawing_clock = [] { return std::time_t{1797163200}; };
  }
  void TearDown() override {
    element_drawing_clock = [] { return std::time(nullptr); };
    lens_files_test::TearDown();
  }
  // Biconvex singlet of BK7-like glass, R +/-50, TH 5, aperture radius 12.5.
  static void singlet() {
    type({"LEN NEW \"singlet\"", "EBR 12.5", "NXT", "RD 50", "TH 5", "GLA N15 1.5168 1.5168 1.5168", "AP 12.5", "NXT",
          "RD -50", "TH 48", "AP 12.5", "END 3"});
  }
  static element_drawing_record* record(int s) { return surface(s).element_record; }
  static int choices() { return ccl_builtin_table[71](); }
  static std::vector<std::string> choice_texts() {
    std::vector<std::string> out;
    for (int i = 0; i < ccl_list_count; ++i) out.emplace_back(ccl_list[i].text);
    return out;
  }
};

TEST_F(element_records, RecordLinesStoreWhatTheyName) {
  struct line_case {
    std::string line;
    double element_drawing_record::*field;
    double expected;
  };
  const std::vector<line_case> material = {
      {"ELMMED 25 0.1 0.16 3 20 0 0 1 1 0 -1", &element_drawing_record::tolerance_minus, 0.1},
      {"ELMMED 25 0.1 0.16 3 20 0 0 1 1 0 0.3", &element_drawing_record::tolerance_minus, 0.3},
      {"ELMMED 25 0.1 0.16 3 20 0 0 1 1 0", &element_drawing_record::tolerance_minus, 0.1},
      {"ELMMED 25 0.1 0.16 3 20 0 0 1 1 0 0.3", &element_drawing_record::diameter, 25},
  };
  for (const line_case& c : material) {
    SCOPED_TRACE(c.line);
    singlet();
    type({"LEN", "NXT", c.line, "END"});
    ASSERT_NE(record(1), nullptr);
    EXPECT_DOUBLE_EQ(record(1)->*c.field, c.expected);
  }

  struct side_case {
    std::string line;
    int side;
    double least, greatest;
  };
  // A nominal chamfer with its deviation, or the two limits as they stand (form flag 1).
  const std::vector<side_case> chamfers = {
      {"ELMSF1 2 10 0.2 0.16 3 0", 1, 9.8, 10.2},
      {"ELMSF1 2 10 0.2 0.16 3 1", 1, 10, 0.2},
      {"ELMSF1 1 0.5 0 0.16 3 0", 0, 0.5, 0},
  };
  for (const side_case& c : chamfers) {
    SCOPED_TRACE(c.line);
    singlet();
    type({"LEN", "NXT", c.line, "END"});
    ASSERT_NE(record(1), nullptr);
    EXPECT_NEAR(record(1)->parts[c.side].chamfer_least, c.least, 1e-12);
    EXPECT_NEAR(record(1)->parts[c.side].chamfer_greatest, c.greatest, 1e-12);
    EXPECT_DOUBLE_EQ(record(1)->parts[c.side].imperfection_grade, 0.16);
    // The other side keeps the class-0 chamfer of a new record.
    EXPECT_DOUBLE_EQ(record(1)->parts[1 - c.side].chamfer_least, 0.1);
  }
}

TEST_F(element_records, ANewRecordStartsFromClassZeroAndTheLensDefaults) {
  singlet();
  type({"LEN", "ELMDF1 0.1 0.2 0.5 0.3 0.05 0.02", "ELMDF2 1 2 3 4 5 6 51 2 3",
        "ELMDF3 \"MgF2 single layer\" \"10 J/cm2\"", "NXT", "ELMSF1 3 1 1 1 1 1", "END"});
  // Side 3 changes nothing, yet the line made the record.
  const element_drawing_record* r = record(1);
  ASSERT_NE(r, nullptr);
  EXPECT_DOUBLE_EQ(r->diameter, 0);
  EXPECT_DOUBLE_EQ(r->tolerance_plus, 0.2);
  EXPECT_DOUBLE_EQ(r->tolerance_minus, 0.2);
  EXPECT_EQ(r->bubble_count, 3);
  EXPECT_EQ(r->stress_birefringence, 20);
  EXPECT_EQ(r->edge_texture_number_1, 1);
  EXPECT_EQ(r->edge_texture_number_2, 2);
  EXPECT_EQ(r->edge_texture_value_index, 2);
  EXPECT_EQ(r->date, "13 Dec 2026");
  for (const element_surface_part& p : r->parts) {
    EXPECT_DOUBLE_EQ(p.chamfer_least, 0.1);
    EXPECT_DOUBLE_EQ(p.chamfer_greatest, 0.3);
    EXPECT_DOUBLE_EQ(p.coating_grade, 0.1);
    EXPECT_DOUBLE_EQ(p.long_scratch_grade, 0.2);
    EXPECT_DOUBLE_EQ(p.edge_chip, 0.5);
    EXPECT_DOUBLE_EQ(p.rmsa, 0.02);
    EXPECT_EQ(p.coating_count, 3);
    EXPECT_EQ(p.long_scratch_count, 4);
    EXPECT_EQ(p.texture_number_2, 6);
    EXPECT_EQ(p.polish_grade, '3');
    EXPECT_EQ(p.texture_value_index, 3);
    EXPECT_EQ(p.coating, "MgF2 single layer");
    EXPECT_EQ(p.laser_damage, "10 J/cm2");
    EXPECT_DOUBLE_EQ(p.symmetric_irregularity, 0);
  }
}

TEST_F(element_records, ClassDefaultsFollowTheDiameter) {
  struct class_case {
    double diameter, tolerance, bubble_grade, chamfer_greatest;
    int stress;
  };
  // Classes end at diameters 10, 30 and 100 mm inclusive.
  const std::vector<class_case> cases = {
      {10, 0.2, 0.16, 0.3, 20}, {10.01, 0.5, 0.25, 0.4, 20}, {30, 0.5, 0.25, 0.4, 20},
      {100, 1.0, 0.4, 0.7, 0},  {100.01, 1.5, 0.63, 1.5, 0},
  };
  for (const class_case& c : cases) {
    SCOPED_TRACE(c.diameter);
    element_drawing_record r;
    r.diameter = c.diameter;
    fill_element_class_defaults(r);
    EXPECT_DOUBLE_EQ(r.tolerance_plus, c.tolerance);
    EXPECT_DOUBLE_EQ(r.tolerance_minus, c.tolerance);
    EXPECT_DOUBLE_EQ(r.bubble_grade, c.bubble_grade);
    EXPECT_DOUBLE_EQ(r.parts[1].chamfer_greatest, c.chamfer_greatest);
    EXPECT_EQ(r.stress_birefringence, c.stress);
  }
}

TEST_F(element_records, ValuesBeyondTheirFieldAreRefusedNotWrapped) {
  singlet();
  type({"LEN", "NXT", "ELMMED 25 0.1 0.16 3 20 7 8 1 1 2", "ELMSF3 1 0.1 0.1 2 2 51 1 4 5"});
  struct refusal {
    std::string line;
    int status;
  };
  const std::vector<refusal> cases = {
      {"ELMMED 25 0.1 0.16 40000 20 7 8 1 1 2", -930},
      {"ELMMED 25 0.1 0.16 3 20 7 8 300 1 2", -930},
      {"ELMMED 25 0.1 0.16 -1 20 7 8 1 1 2", -923},
      {"ELMMED 25 0.1 0.16 3 20 7 8 1 1 6", -930},
      {"ELMSF3 1 0.1 0.1 2 2 58 1 4 5", -930},
      {"ELMSF3 1 0.1 0.1 2 2 51 1 70000 5", -930},
      {"ELMTTL \"a\" \"b\" \"c\" 4", -930},
      {"ELMDF2 1 2 3 4 5 6 65 2 3", -930},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(c.line), c.status);
    EXPECT_EQ(record(1)->bubble_count, 3);
    EXPECT_EQ(record(1)->inhomogeneity_class, 1);
    EXPECT_EQ(record(1)->edge_texture_value_index, 2);
    EXPECT_EQ(record(1)->parts[0].polish_grade, '3');
    EXPECT_EQ(record(1)->parts[0].texture_number_1, 4);
    EXPECT_EQ(record(1)->datum_axis, 0);
    EXPECT_EQ(element_defaults.set, 0);
  }
  type({"END"});
}

TEST_F(element_records, TextsAreCutToTheirWidths) {
  singlet();
  const std::string long_text(60, 'x');
  type({"LEN", "ELMDF3 \"" + long_text + "\" \"" + long_text + "\"", "NXT",
        "ELMTTL \"" + long_text + "\" \"" + long_text + "\" \"" + long_text + "\" 1",
        "ELMSF4 2 \"" + long_text + "\" \"" + long_text + "\"", "END"});
  const element_drawing_record* r = record(1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->title.size(), 35u);
  EXPECT_EQ(r->part_number.size(), 15u);
  EXPECT_EQ(r->date.size(), 14u);
  EXPECT_EQ(r->parts[1].coating.size(), 32u);
  EXPECT_EQ(r->parts[1].laser_damage.size(), 34u);
  EXPECT_EQ(element_defaults.coating.size(), 32u);
  EXPECT_EQ(element_defaults.laser_damage.size(), 30u);
  // A new record takes the cut default texts.
  EXPECT_EQ(r->parts[0].laser_damage.size(), 30u);
}

TEST_F(element_records, OnlyElementsAndMirrorsInAirCarryADrawing) {
  // Triplet-like: glass 1-2, air 2-3, glass 3-4, then a mirror in air at 5 before the image.
  type({"LEN NEW \"elements\"",
        "EBR 5",
        "NXT",
        "RD 50",
        "TH 5",
        "GLA N15 1.5 1.5 1.5",
        "NXT",
        "RD -50",
        "TH 2",
        "NXT",
        "RD -40",
        "TH 3",
        "GLA N16 1.6 1.6 1.6",
        "NXT",
        "RD 40",
        "TH 20",
        "NXT",
        "RD -200",
        "TH -100",
        "RFL",
        "END 6"});
  EXPECT_EQ(choices(), 0);
  EXPECT_EQ(choice_texts(), (std::vector<std::string>{"1", "3", "5"}));

  // A mirror behind glass is no element of its own.
  type({"LEN NEW \"mangin\"", "EBR 5", "NXT", "RD -200", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT", "RD -210", "TH -5",
        "RFL", "NXT", "RD -200", "TH -100", "END 4"});
  EXPECT_EQ(element_drawing_allowed(2), 0);

  // Glass in object space and before the image only: no candidate.
  type({"LEN NEW \"no candidate\"", "EBR 5", "GLA N15 1.5 1.5 1.5", "TH 10", "NXT", "RD 50", "TH 5", "AIR", "NXT",
        "RD 20", "TH 5", "NXT", "RD -20", "TH 5", "GLA N15 1.5 1.5 1.5", "END 4"});
  EXPECT_EQ(choices(), -937);
  EXPECT_EQ(ccl_list_count, 0);
}

TEST_F(element_records, DeleteAllAsksAndPruneDropsFormerElements) {
  singlet();
  type({"LEN", "NXT", "ELMTTL \"Lens 1\" \"L-001\" \"\" 0", "END"});
  ASSERT_NE(record(1), nullptr);

  answer_loss_questions([](const char*) { return false; });
  EXPECT_EQ(run("element_delete_all"), 0);
  EXPECT_NE(record(1), nullptr);
  answer_loss_questions([](const char*) { return true; });
  EXPECT_EQ(run("element_delete_all"), 0);
  EXPECT_EQ(record(1), nullptr);

  // Turned to air, surface 1 is no element any more when the edit ends.
  type({"LEN", "NXT", "ELMTTL \"Lens 1\" \"\" \"\" 0", "END"});
  ASSERT_NE(record(1), nullptr);
  type({"LEN", "NXT", "AIR", "END"});
  EXPECT_EQ(record(1), nullptr);
  // A record typed on a surface that never qualified is gone when the lens closes.
  type({"LEN", "NXT", "NXT", "ELMTTL \"x\" \"\" \"\" 0", "END"});
  EXPECT_EQ(record(2), nullptr);
}

TEST_F(element_records, LensFilesCarryRecordsAndDefaults) {
  type({"LEN NEW \"doublet pair\"",
        "EBR 10",
        "ELMDF1 0.1 0.2 0.5 0.3 0.05 0.02",
        "ELMDF2 1 2 3 4 5 6 51 2 3",
        "ELMDF3 \"AR \\\"V\\\" 550\" \"\"",
        "NXT",
        "RD 60",
        "TH 6",
        "GLA N15 1.5168 1.5168 1.5168",
        "AP 11",
        "ELMTTL \"Front \\\"lens\\\"\" \"PN-1\" \"01 Jan 2026\" 1",
        "ELMMED 22 0.1 0.16 3 20 1 2 1 1 2 0.05",
        "ELMSF1 1 0.2 0.4 0.25 5 1",
        "ELMSF2 2 0.4 0.5 0.1 0.06 0.02",
        "ELMSF3 2 0.3 0.1 1 2 52 4 7 8",
        "ELMSF4 1 \"BBAR 450-650\" \"5 J/cm2\"",
        "NXT",
        "RD -60",
        "TH 2",
        "AP 11",
        "NXT",
        "RD -55",
        "TH 3",
        "GLA N16 1.62 1.62 1.62",
        "AP 11",
        "ELMMED 22 0.1 0.16 3 20 0 0 1 1 0",
        "NXT",
        "RD 300",
        "TH 80",
        "AP 11",
        "END 5"});
  ASSERT_NE(record(1), nullptr);
  ASSERT_NE(record(3), nullptr);
  const std::string written = lens_text();
  for (const char* row :
       {"ELMDF1 ", "ELMDF2 1 2 3 4 5 6 51 2 3", "ELMDF3 ", "ELMTTL ", "ELMSF2 2 ", "ELMSF3 2 ", "ELMSF4 1 "})
    EXPECT_NE(written.find(row), std::string::npos) << row << "\n" << written;

  const element_drawing_record first = *record(1), third = *record(3);
  const element_defaults_record defaults = element_defaults;
  ASSERT_EQ(read_path(write_file("pair.len", written)), 0) << printed();
  // Saved again after reopening, and once more, the file stays the same byte for byte; its
  // element rows are those of the typed lens.
  const std::string reopened = lens_text();
  ASSERT_EQ(read_path(write_file("again.len", reopened)), 0) << printed();
  EXPECT_EQ(lens_text(), reopened);
  EXPECT_EQ(element_rows(reopened), element_rows(written));
  EXPECT_EQ(element_rows(written).size(), 14u);
  ASSERT_NE(record(1), nullptr);
  ASSERT_NE(record(3), nullptr);
  EXPECT_EQ(record(2), nullptr);
  for (const auto& [read, typed] : {std::pair{record(1), &first}, std::pair{record(3), &third}}) {
    EXPECT_EQ(read->title, typed->title);
    EXPECT_EQ(read->part_number, typed->part_number);
    EXPECT_EQ(read->date, typed->date);
    EXPECT_EQ(read->datum_axis, typed->datum_axis);
    EXPECT_EQ(read->diameter, typed->diameter);
    EXPECT_EQ(read->tolerance_plus, typed->tolerance_plus);
    EXPECT_EQ(read->tolerance_minus, typed->tolerance_minus);
    EXPECT_EQ(read->bubble_count, typed->bubble_count);
    EXPECT_EQ(read->edge_texture_value_index, typed->edge_texture_value_index);
    for (int side = 0; side < 2; ++side) {
      const element_surface_part &a = read->parts[side], &b = typed->parts[side];
      EXPECT_EQ(
          std::vector<double>({a.chamfer_least, a.chamfer_greatest, a.imperfection_grade, a.coating_grade,
                               a.long_scratch_grade, a.edge_chip, a.symmetric_irregularity, a.rmst, a.rmsi, a.rmsa}),
          std::vector<double>({b.chamfer_least, b.chamfer_greatest, b.imperfection_grade, b.coating_grade,
                               b.long_scratch_grade, b.edge_chip, b.symmetric_irregularity, b.rmst, b.rmsi, b.rmsa}));
      EXPECT_EQ(std::vector<int>({a.imperfection_count, a.coating_count, a.long_scratch_count, a.texture_number_1,
                                  a.texture_number_2, a.polish_grade, a.texture_value_index}),
                std::vector<int>({b.imperfection_count, b.coating_count, b.long_scratch_count, b.texture_number_1,
                                  b.texture_number_2, b.polish_grade, b.texture_value_index}));
      EXPECT_EQ(a.coating, b.coating);
      EXPECT_EQ(a.laser_damage, b.laser_damage);
    }
  }
  EXPECT_EQ(element_defaults.coating, defaults.coating);
  EXPECT_EQ(element_defaults.set, 1);
  EXPECT_EQ(std::vector<double>(element_defaults.lengths, element_defaults.lengths + 6),
            std::vector<double>(defaults.lengths, defaults.lengths + 6));
}

}  // namespace
