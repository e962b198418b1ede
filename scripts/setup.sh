#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Quiet and quick when everything is already there.
QUARVEX_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libjpeg-dev libtirpc-dev rpcsvc-proto libeigen3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfast-float-dev
  fonts-liberation2 poppler-utils locales
  # installing and packaging: manual pages, menu entry, metainfo and file
  # type checks (xdg-mime through GLib's and shared-mime-info's lookups), cpack
  help2man groff-base gzip binutils dpkg-dev desktop-file-utils appstream
  shared-mime-info xdg-utils libglib2.0-bin libfile-mimeinfo-perl
  # the results database: Qt's SQLite and PostgreSQL drivers, and the server
  # the tests run a private cluster of (scripts/pgcluster.sh)
  libqt6sql6-sqlite libqt6sql6-psql postgresql
)

# Tests of number text run under a decimal-comma locale as well.
QUARVEX_TEST_LOCALE=de_DE.UTF-8

quarvex_missing_packages() {
  local p missing=()
  for p in "${QUARVEX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]}"
}

quarvex_sudo() {
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Please run as root: $*" >&2; return 1; }
    sudo "$@"
  else
    "$@"
  fi
}

quarvex_locale_missing() {
  ! locale -a 2>/dev/null | grep -qix "${QUARVEX_TEST_LOCALE/UTF-8/utf8}"
}

quarvex_setup() {
  local missing
  missing=$(quarvex_missing_packages)
  if [ -n "$missing" ]; then
    echo "Installing: $missing"
    quarvex_sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive quarvex_sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
  fi
  if quarvex_locale_missing; then
    echo "Generating the locale $QUARVEX_TEST_LOCALE"
    quarvex_sudo sed -i "s/^# *\(${QUARVEX_TEST_LOCALE} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${QUARVEX_TEST_LOCALE} UTF-8" /etc/locale.gen ||
      echo "${QUARVEX_TEST_LOCALE} UTF-8" | quarvex_sudo tee -a /etc/locale.gen >/dev/null
    quarvex_sudo locale-gen >/dev/null
  fi
}

# Configures the preset (areas are picked up as they appear), then builds it.
quarvex_build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -- ${QUARVEX_BUILD_QUIET:+--quiet}
}
