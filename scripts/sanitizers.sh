# Sourced by scripts/check and scripts/fuzz: clang builds with AddressSanitizer,
# UndefinedBehaviorSanitizer and the fuzz targets, and the options their programs run with.
# Not a program of its own.

# Leaks are checked everywhere; scripts/lsan.supp names the only ones let through.
# Every global is defined in one module: one defined in two (a class of the program's
# compiled into a shared library of ours too) is reported, as by default. Allocations may
# fail with null, as they do in release builds: the program checks them, and its tests of a
# refused allocation rely on it.
# The runtime's watch on the thread-local blocks of libraries opened at run time (Mesa's,
# the local sockets' and the update check's network libraries) is off: clang 14's takes a
# block that happens to start 16 bytes past a page boundary for the old C library's layout,
# reads a bogus range from the allocator's header before it, and the leak check's tracer
# then dies on it at exit ("Tracer caught signal 11"), with no leak found. The blocks are
# still searched for pointers: the leak check counts all the dynamic linker's allocations,
# those blocks among them, as reachable.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# build_sanitized <folder> [extra compile flags] [target]: configures and builds the target
# there, or the whole tree.
build_sanitized() {
  local folder=$1
  local flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer ${2:-}"
  CC=clang CXX=clang++ cmake -S . -B "$folder" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DKERU_FUZZ=ON -DKERU_BENCHMARKS=OFF >/dev/null
  cmake --build "$folder" -j"$(nproc)" ${3:+--target "$3"}
}
