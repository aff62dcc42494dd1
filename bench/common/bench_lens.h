// The run time and the lens database brought up as the program brings them up, for the
// benchmarks that time commands on a typed lens.
#pragma once

#include <initializer_list>

// Loads the public definitions and the glass catalogs into a private folder of the
// benchmark's own under /tmp (named after tag) and opens an empty lens with the lens-entry
// commands registered; the caller registers its own subsystem's commands next.
bool bring_up_lens_database(const char* tag);

// A benchmark types one lens after another on purpose, with no one to ask whether the last
// one is to be saved: each is dropped, as a user answering No would (the lens files' own
// links, installed again, ask).
void drop_replaced_lenses_unasked();

// Compiles each line as typed and sets the lens up; false at the first line that fails.
bool type_lens(std::initializer_list<const char*> lines);

// The air-spaced triplet of catalog glasses (SK16, F2) at f/4.5 over a 20 degree field,
// wavelength d, that the spot and transfer-function benchmarks share.
bool type_catalog_triplet();

namespace benchmark {
class BenchmarkReporter;
}

// Runs the benchmarks the program registered (through reporter when given), then removes
// the private folder.
int run_lens_benchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr);
