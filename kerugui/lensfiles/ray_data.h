// Ray-data files: source rays written by a source-modelling tool, read ray by ray by
// command-language functions (a plain reader, and a source reader that places the rays in
// the lens and follows the file's wavelengths).
#pragma once

#include <array>
#include <string>

// Statuses the functions return.
enum ray_data_status : int {
  ray_data_done = 0,
  ray_data_cannot_open = 1,
  ray_data_ended = 2,
  ray_data_not_source_file = 3,
  ray_data_short_record = 4,
  ray_data_database_file = 5
};

using ray_record = std::array<double, 7>;

// The two readers as the built-ins use them; each keeps its own file.
struct ray_data_file;
ray_data_file& plain_ray_reader();
ray_data_file& source_ray_reader();

// Opens path: a ray_data_status; the version (1 or 2) goes to version.
int open_ray_data(ray_data_file& reader, const std::string& path, int& version);
// The next record of the plain reader (version 2 lines lose their first token).
int read_plain_ray(ray_data_file& reader, ray_record& ray);
// The next ray of the source reader: wavelength lines followed, placed, in lens units.
int read_source_ray(ray_data_file& reader, ray_record& ray);
// The placement of the source: angles in degrees about x, y and z, and two offsets.
void set_ray_placement(ray_data_file& reader, double a, double b, double c, double x_offset, double y_offset);
// Closes the file; the source reader also gives back the wavelengths it added.
void close_ray_data(ray_data_file& reader);

// Built-ins of slots 278 and 279.
int ray_data_reader();
int ray_data_source();
