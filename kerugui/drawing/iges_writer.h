// The IGES export: the drawing stores its strokes and exact surface profiles as records, and
// the writer turns them into the file's sections when the drawing is done, since the
// directory that comes first must know every entity's parameter lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "drawing/drawing_state.h"

// A polyline start has tag == index == its own position; a vertex tag 0 (-1 for the last
// one of its polyline) and index its position; a surface profile the entity tag (100, 104 or
// the table's point count), index the profile code -1..-6 and point (h1, h2, s); a filler
// index -10.
struct iges_record {
  int tag = 0, index = 0, surface = 0, layer = 0;
  point3 point{};
};

constexpr int iges_filler = -10;

struct iges_entity_store {
  std::vector<iges_record> records;
  std::size_t capacity = 1 << 20;
  // A record did not fit: the export must not write a file that lacks part of the drawing.
  bool overflowed = false;
};
extern iges_entity_store iges_store;
// Sequence numbers of the next directory and parameter line.
extern int iges_de_counter, iges_pd_counter;
// Faces of the hidden-line solid handed over by the drawing (the solid mesh holds them).
extern int iges_face_count;
// The file name written into the global section.
extern std::string iges_file_name;

// Writer operations: 0 start of file, 12 end of polyline, 13 end of file.
void iges_writer(int op);
// Appends the polyline records of the output routing.
void iges_store_start(const point3& p);
void iges_store_vertex(const point3& p);
// Appends a surface profile with its fillers, or nothing (and marks the overflow) when they
// do not all fit.
void iges_store_profile(int tag, int code, int surface, double h1, double h2, double s);

// The directory and parameter sections of the stored entities.
void iges_write_entities();
// The two directory lines of an entity; matrix 0 for none, form 0 for none.
void iges_directory_entry(int type, int pointer, int level, int matrix, const char* status, int count, int form);
// One parameter line: data, blanks to column 65, the directory pointer and the sequence.
void iges_parameter_line(const std::string& data, int directory);
// Parameter lines of a table-surface profile (matrix and one or two splines).
void iges_write_table_spline(int surface, int code, double h1, double h2, double s, int directory);
// Lines a table-surface spline up to height h takes.
int iges_table_spline_lines(int surface, double h);
// "%E," in the C locale.
std::string iges_real(double v);
void iges_line(const std::string& text);
