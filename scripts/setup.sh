#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Quiet and quick when everything is already there.
QUARVEX_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libjpeg-dev libtirpc-dev rpcsvc-proto
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 poppler-utils
  # installing and packaging: manual pages, menu entry, metainfo and file
  # type checks (xdg-mime through GLib's and shared-mime-info's lookups), cpack
  help2man groff-base gzip binutils dpkg-dev desktop-file-utils appstream
  shared-mime-info xdg-utils libglib2.0-bin libfile-mimeinfo-perl
)

quarvex_missing_packages() {
  local p missing=()
  for p in "${QUARVEX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]}"
}

quarvex_setup() {
  local missing
  missing=$(quarvex_missing_packages)
  [ -z "$missing" ] && return 0
  echo "Installing: $missing"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Please install as root: $missing" >&2; return 1; }
    sudo="sudo"
  fi
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

# Configures the preset (areas are picked up as they appear), then builds it.
quarvex_build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -- ${QUARVEX_BUILD_QUIET:+--quiet}
}
