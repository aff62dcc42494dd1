#include "gl_library.h"

#include <dlfcn.h>

#include <cstdio>

namespace platform::detail {

namespace {

// The library stays out of the global symbol scope: the program's own gl* entry points
// (gl_entry_points.cpp) are what every caller, GLU included, binds to.
void* open_library(const char* name, const char* package) {
  void* handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
  if (!handle)
    std::fprintf(stderr, "OpenGL drawing is unavailable: %s could not be loaded (%s); install %s\n", name, dlerror(),
                 package);
  return handle;
}

}  // namespace

void* gl_entry_point(const char* name) {
  static void* const library = open_library("libOSMesa.so.8", "Mesa's off-screen library");
  return library ? dlsym(library, name) : nullptr;
}

void* glu_entry_point(const char* name) {
  static void* const library = open_library("libGLU.so.1", "the GLU library");
  return library ? dlsym(library, name) : nullptr;
}

}  // namespace platform::detail
