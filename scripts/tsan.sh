#!/usr/bin/env bash
# ThreadSanitizer pass over the tests that run threads: every test binary labelled "threads" in
# tests/CMakeLists.txt (the audio device thread, worker requests and ping, the SDK dispatcher,
# the store, lock-free callback lists; the toolkit's network monitor and main-thread queue).
# Builds only those binaries and the modules they link; fails when the label selects no test.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
cmake --preset tsan >/dev/null
cmake --build build/tsan -j "$jobs" --target threaded_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
ctest --preset tsan -L threads --no-tests=error -j "$jobs" --output-on-failure --progress
