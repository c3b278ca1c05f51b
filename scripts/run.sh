#!/usr/bin/env bash
# Sets up, builds and starts the program. Arguments go to the program.
# Without a display it converts the bundled sample with the command-line
# converter instead and says where the page went.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh" >&2
if [ -x "$root/build/app/tessivohtml" ]; then
  # A display is there when DISPLAY or WAYLAND_DISPLAY says so; a headless
  # platform left in the environment by a test run would show the window to
  # nobody.
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    if [ "${QT_QPA_PLATFORM:-}" = offscreen ]; then unset QT_QPA_PLATFORM; fi
    exec "$root/build/app/tessivohtml" "$@"
  fi
  echo "No display: the window cannot open here (try: xvfb-run -a bash scripts/run.sh)." >&2
fi
page="$root/build/sample.html"
"$root/build/cli/tessivohtml-cli" "${1:-$root/tests/data/sample.pas}" -o "$page"
echo "Converted ${1:-tests/data/sample.pas} with tessivohtml-cli; the page is $page" >&2
