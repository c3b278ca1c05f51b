#!/usr/bin/env bash
# Sets up, builds and starts the program. Arguments go to the program.
# Without a display it converts the bundled sample with the command-line
# converter instead and says where the page went. The set-up and the build
# say nothing unless they fail.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
[ -x "$root/build/app/tessivohtml" ] || echo "Building into build/ (the first time takes some minutes)..." >&2
if ! bash "$root/scripts/setup.sh" >"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the set-up or the build failed (its output is above)" >&2
  exit 1
fi
if [ -x "$root/build/app/tessivohtml" ]; then
  # A display is there when DISPLAY or WAYLAND_DISPLAY says so; a headless
  # platform left in the environment by a test run would show the window to
  # nobody.
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    if [ "${QT_QPA_PLATFORM:-}" = offscreen ]; then unset QT_QPA_PLATFORM; fi
    exec "$root/build/app/tessivohtml" "$@"
  fi
  echo "No display: the window cannot open here. (xvfb-run -a bash scripts/run.sh starts it on a virtual screen that nobody sees: for scripts and screenshots, not for looking at it.)" >&2
fi
page="$root/build/sample.html"
"$root/build/cli/tessivohtml-cli" "${1:-$root/tests/data/sample.pas}" -o "$page"
echo "Converted ${1:-tests/data/sample.pas} with tessivohtml-cli; the page is $page" >&2
