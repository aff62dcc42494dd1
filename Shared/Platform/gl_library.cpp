#include "gl_library.h"

#include <dlfcn.h>

#include <cstdio>

namespace platform::detail {

namespace {

// The library stays out of the global symbol scope: the program's own gl* entry points
// (gl_entry_points.cpp) are what every caller, GLU included, binds to.
void* open_library() {
  constexpr const char* name = "libOSMesa.so.8";
  void* handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
  if (!handle)
    std::fprintf(stderr,
                 "OpenGL drawing is unavailable: %s could not be loaded (%s); install Mesa's off-screen library\n",
                 name, dlerror());
  return handle;
}

}  // namespace

void* gl_entry_point(const char* name) {
  static void* const library = open_library();
  return library ? dlsym(library, name) : nullptr;
}

}  // namespace platform::detail
