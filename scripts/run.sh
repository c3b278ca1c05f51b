#!/usr/bin/env bash
# Sets up, builds and starts the program. Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh" >&2
if [ -x "$root/build/app/tessivohtml" ]; then
  exec "$root/build/app/tessivohtml" "$@"
fi
exec "$root/build/cli/tessivohtml-cli" "${@:-$root/tests/data/sample.pas}"
