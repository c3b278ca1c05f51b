#!/usr/bin/env bash
# Rewrites the expected token streams beside every input here from the
# engine as it is built, then shows what changed, for review:
#
#   tests/converter/readings/regenerate.sh [BUILD]   (BUILD: build/ by default)
#
# A new case is NAME.pas in a group's folder; this writes its NAME.tokens (or
# NAME.classic.tokens and NAME.modern.tokens where the readings differ).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target converter_tests >/dev/null
TESSIVO_REGENERATE=1 "$build/tests/converter/converter_tests" --gtest_filter='Readings/ReadingCase.*' >/dev/null
git -C "$here" add --intent-to-add --all . 2>/dev/null || true
git -C "$here" diff --stat -- .
