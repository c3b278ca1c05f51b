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
  # The preview's browser is the web engine's QML view in a window of its own.
  qt6-declarative-dev qml6-module-qtwebengine qml6-module-qtqml-workerscript
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
  libgl-dev libglx-dev libopengl-dev libvulkan-dev fonts-dejavu-core
  python3 python3-html5lib
  # The site's symbol index deflates its data.
  zlib1g-dev
  # Code blocks in documents: the HTML parser and the JSON reader they are
  # read with, pandoc to run the filter, Chromium to read the pages (and
  # the site's, scripts run) back.
  libgumbo-dev nlohmann-json3-dev pandoc chromium
  # The Free Pascal sources: the reading's property test and the parser check
  # read them, the benchmark converts them. The compiler checks the facts of
  # the Pascal words.
  fpc-source fp-compiler
  xvfb openbox xdotool python3-xlib x11-utils
  # PDFs read back as text and pictures, screenshots of the window.
  poppler-utils imagemagick
)
# shellcheck source=packages.sh
source "$root/scripts/packages.sh"
ensure_packages "${packages[@]}"

# TESSIVO_CMAKE_ARGS: extra configure options, e.g. -DTESSIVO_WERROR=ON in CI.
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release ${TESSIVO_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel "$(nproc)"
