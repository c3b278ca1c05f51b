#!/usr/bin/env bash
# Sets up, builds and starts the program. Arguments go to the program.
# Without a display it converts the bundled sample with the command-line
# converter instead and says where the page went.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh" >&2
if [ -x "$root/build/app/tessivohtml" ]; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    exec "$root/build/app/tessivohtml" "$@"
  fi
  echo "No display: the window cannot open here (try: xvfb-run bash scripts/run.sh)." >&2
fi
page="$root/build/sample.html"
"$root/build/cli/tessivohtml-cli" "${1:-$root/tests/data/sample.pas}" -o "$page"
echo "Converted ${1:-tests/data/sample.pas} with tessivohtml-cli; the page is $page" >&2
