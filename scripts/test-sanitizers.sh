#!/usr/bin/env bash
# Builds the engine, the file layer, the command-line converter and the site
# twice more and runs their tests: with AddressSanitizer and
# UndefinedBehaviorSanitizer (every test but the window's: the browser engine
# is not built for it), and with the thread sanitizer (the batch, site and
# save tests). Any report ends its test with a failure. Run after setup.sh;
# arguments go to both ctest runs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

configure() {
  local build=$1 flags=$2
  shift 2
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSIVO_BUILD_BENCH=OFF "$@" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags" >/dev/null
  cmake --build "$build" --parallel "$jobs"
}

export QT_QPA_PLATFORM=offscreen

configure "$root/build-asan" "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DTESSIVO_BUILD_APP=OFF
(
  # The save-order tests preload a tracer of their own ahead of the runtime.
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:verify_asan_link_order=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  cd "$root/build-asan" && ctest --output-on-failure --timeout 600 -j "$jobs" "$@"
)

configure "$root/build-tsan" "-fsanitize=thread" -DTESSIVO_WITH_QT=OFF
(
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  cd "$root/build-tsan" &&
    ctest --output-on-failure --timeout 600 -j "$jobs" -R 'RunBatch|Scheduler|WorkPool|Site|FileLayer|CliProcess' "$@"
)
