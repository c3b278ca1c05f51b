#!/usr/bin/env bash
# Cross-compiles the engine, the file layer and the command-line converter for
# 64-bit Windows with mingw-w64 and runs their tests under wine. The desktop
# program, everything that needs Qt and the code blocks of documents (their
# HTML parser is built for Linux only) are left out. Arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-windows"

# shellcheck source=packages.sh
source "$root/scripts/packages.sh"
ensure_packages cmake make g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 googletest

# A wine prefix of the build's own, made once; no windows, no debug chatter.
export WINEPREFIX="$build/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
fi

# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DTESSIVO_WITH_QT=OFF -DTESSIVO_WITH_DOCUMENTS=OFF -DTESSIVO_BUILD_BENCH=OFF -DTESSIVO_GTEST_SOURCE=/usr/src/googletest ${TESSIVO_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
ctest --output-on-failure --timeout 300 -j "$(nproc)" "$@"
