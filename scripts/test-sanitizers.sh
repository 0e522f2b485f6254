#!/usr/bin/env bash
# Builds Tessarin and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# in ./build-sanitizers and runs every test there (no display needed). A report
# of either sanitizer ends the test it happens in, so the run passes only when
# there is none; LeakSanitizer checks every test at its end. Extra arguments go
# to CMake, for example -DCMAKE_CXX_COMPILER_LAUNCHER=ccache; ASAN_OPTIONS and
# UBSAN_OPTIONS, when set, replace the ones below.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-sanitizers"
"$root/scripts/install-deps.sh"

# Built to be able to carry on after a report, so that ASAN_OPTIONS and
# UBSAN_OPTIONS with halt_on_error=0 can list them all; this run stops at the first.
flags="-fsanitize=address,undefined -fsanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" "$@" >/dev/null
cmake --build "$build"

# Qt's own warnings (a missing font, an offscreen platform without some
# feature) are not what this run looks for.
unset QT_FATAL_WARNINGS
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
