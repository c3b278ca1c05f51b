#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), then configures
# and builds into build/. Run by run.sh and test.sh; safe to run again.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

packages=(
  cmake g++ make pkg-config dpkg-dev file
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-svg-dev qt6-image-formats-plugins
  libgl-dev libglx-dev libopengl-dev libvulkan-dev fonts-dejavu-core
  python3 python3-html5lib
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # Waits for another package manager run to finish instead of failing at once.
  lock=(-o DPkg::Lock::Timeout=600)
  "${sudo[@]}" apt-get "${lock[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# TESSIVO_CMAKE_ARGS: extra configure options, e.g. -DTESSIVO_WERROR=ON in CI.
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release ${TESSIVO_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel "$(nproc)"
