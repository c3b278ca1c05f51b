#!/usr/bin/env bash
# Builds the project (Release) and runs the conversion benchmark.
# Arguments go to the benchmark, e.g. --benchmark_filter=Lf.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The benchmark text comes from the Free Pascal sources; without them it falls
# back to generated text, so a failed install is only a warning.
if [ ! -d /usr/share/fpcsrc ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: fpc-source" >&2
  { "${sudo[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends fpc-source >&2; } ||
    echo "warning: fpc-source not installed; the benchmark uses generated text" >&2
fi

bash "$root/scripts/setup.sh" >&2
exec "$root/build/bench/tessivo_bench" "$@"
