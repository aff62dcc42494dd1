// Mesa's off-screen OpenGL library, opened when the first OpenGL context is made rather than
// at start: it brings a compiler back end whose loading cost more than the rest of start-up.
// GLU (the tessellator and the projection helpers) is opened at its first call the same way:
// loading and relocating it cost every start 0.8 M instructions.
// Nothing outside Shared/Platform includes this.
#pragma once

namespace platform::detail {

// The address of an entry point of the library, opened on first use; null when the library
// or the name is missing (the library's absence is reported once on standard error).
void* gl_entry_point(const char* name);
// The same of GLU.
void* glu_entry_point(const char* name);

}  // namespace platform::detail
