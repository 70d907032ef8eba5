#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Set up, build and run Korvex, or its tests, on Debian 12.
#   scripts/korvex.sh run    install what is missing, build, start Korvex
#   scripts/korvex.sh test   install what is missing, build with sanitizers, run every test
#   scripts/korvex.sh package  install what is missing, build, make the Debian package, lintian it
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
MODE=${1:-run}

PACKAGES=(
  cmake g++ make pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-svg-dev qt6-qpa-plugins qt6-wayland libgl-dev libxkbcommon-dev
  libx11-dev libxcb1-dev libfontconfig-dev
  libpugixml-dev libglib2.0-dev
  libcrypto++-dev libssl-dev librhash-dev zlib1g-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly
  gstreamer1.0-tools gstreamer1.0-plugins-base-apps timgm6mb-soundfont lame
  tzdata dbus faketime playerctl
  xvfb xauth xdotool trayer openbox x11-apps x11-utils weston
  rhash openssl coreutils findutils time hyperfine trash-cli
  desktop-file-utils fonts-dejavu-core fonts-wqy-microhei
  dpkg-dev file appstream lintian reuse
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_missing
JOBS=$(nproc 2>/dev/null || echo 2)

case "$MODE" in
  run)
    cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=Release -DKORVEX_TESTS=OFF
    cmake --build "$ROOT/build" -j"$JOBS"
    exec "$ROOT/build/bin/korvex"
    ;;
  test)
    cmake -S "$ROOT" -B "$ROOT/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_SANITIZE=ON -DKORVEX_TESTS=ON
    cmake --build "$ROOT/build-test" -j"$JOBS"
    ctest --test-dir "$ROOT/build-test" --output-on-failure -j"$JOBS"
    ;;
  package)
    # The same Release build as run; CPack lays it out under /usr.
    cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=Release -DKORVEX_TESTS=OFF
    cmake --build "$ROOT/build" -j"$JOBS"
    rm -f "$ROOT"/build/package/korvex_*.deb
    (cd "$ROOT/build" && cpack -G DEB)
    deb=$(ls "$ROOT"/build/package/korvex_*.deb)
    dpkg-deb --info "$deb"
    # Debian's own checks of the package: an error (E:) fails the command.
    echo "lintian $deb"
    lintian --fail-on error --display-info "$deb"
    echo "Built $deb; install it with: sudo apt-get install $deb"
    ;;
  *)
    echo "usage: $0 run|test|package" >&2
    exit 2
    ;;
esac
