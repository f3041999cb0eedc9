#!/usr/bin/env bash
# ThreadSanitizer pass over the tests that use threads: the toolkit (network monitor, main-thread
# queue, compare-and-swap events) and the threaded engine tests. Builds only those two binaries.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
cmake --preset tsan >/dev/null
cmake --build build/tsan -j "$jobs" --target platform_tests toolkit_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
export TOLLKEEP_DATA_DIR="$PWD/build/tsan/test-data"
./build/tsan/bin/toolkit_tests --gtest_brief=1
./build/tsan/bin/platform_tests --gtest_brief=1 \
  --gtest_filter='CallbackLists.*:AudioRender*.*:BlockingRequest*.*:Ping*.*:SdkDispatcher*.*:Store*.*:-*Drill.*'
