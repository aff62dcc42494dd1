#pragma once
// The language's own built-ins; every subsystem installs its built-ins into the slot table
// itself.

// The general built-ins of the language: printing, scripts, strings, mathematics, arrays,
// linear algebra, splines, FFT, sorting, file slots and formatted reading.
void register_general_builtins();
