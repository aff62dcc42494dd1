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

// The parameter data of one entity as rows of parameters, each ending in "," (";" for the
// entity's last). A row starts a new line and goes on to further lines when it does not fit
// the 64 data columns; a parameter is never split across lines.
struct iges_parameter_text {
  std::vector<std::string> lines;
  void row(const std::vector<std::string>& parameters);
};

// One entity with its parameter lines; matrix is the list position of the entity's
// transformation matrix, -1 for none.
struct iges_entity {
  int type = 0, layer = 0, matrix = -1, form = 0;
  const char* status = "";
  iges_parameter_text parameters;
};

// A transformation matrix entity from its three rows (rotation row and translation).
iges_entity iges_matrix(const double rows[3][4], int layer, const char* status);
// Writes the Directory Entry section of the entities, then their Parameter Data section; the
// entity at position k has directory line 2k + 1, and both counters stand one past the last
// line of their section afterwards.
void iges_write_entity_list(const std::vector<iges_entity>& entities);

// The directory and parameter sections of the stored entities.
void iges_write_entities();
// A table-surface profile record's matrix and splines.
void iges_add_table_profile(std::vector<iges_entity>& entities, const iges_record& profile);
// The parameter data of a table surface's spline up to height h; sign -1 mirrors it through
// the axis.
iges_parameter_text iges_table_spline(int surface, int code, double h, int sign);
// A real in "%E" form with as many digits as it takes to read back the same double, and ",";
// independent of the locale.
std::string iges_real(double v);
void iges_line(const std::string& text);
