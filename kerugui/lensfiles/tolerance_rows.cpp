// The tolerances of a surface: a row for every kind that is set or held, or, for the kinds
// ruled by their value, that is not zero.
#include "lens/lens.h"
#include "lensfiles/lens_rows.h"

void write_tolerance_rows(int s) {
  const surface_tolerances& t = *surface_array[s].tolerance_record;
  static const struct {
    const char* keyword;
    int kind;
    bool by_value;
  } kinds[] = {{"SPT", tol_SPT, false}, {"IRT", tol_IRT, false}, {"RDT", tol_RDT, true},  {"CCT", tol_CCT, true},
               {"THT", tol_THT, false}, {"DZT", tol_DZT, true},  {"RNT", tol_RNT, false}, {"VNT", tol_VNT, false},
               {"DCT", tol_DCT, false}, {"DXT", tol_DXT, false}, {"TLT", tol_TLT, false}, {"TBT", tol_TBT, false},
               {"TCT", tol_TCT, true},  {"CDY", tol_CDY, false}, {"CDX", tol_CDX, false}, {"CAA", tol_CAA, true},
               {"CAB", tol_CAB, true},  {"CCA", tol_CCA, false}, {"CCB", tol_CCB, false}};
  for (const auto& k : kinds) {
    const double value = t.value[k.kind];
    const int status = t.status[k.kind];
    const bool written = k.by_value ? differs(value, 0.0) : status == 1 || status == 2;
    if (!written) continue;
    const std::string keyword = std::string(k.keyword) + (status == 2 ? " HLD" : "");
    emit_row(keyword + "  " + row_number(value));
  }
}
