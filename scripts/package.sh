#!/usr/bin/env bash
# Builds the Debian package build/package/quarvex_<version>_<arch>.deb from
# the release build (installing what is missing and building first).
# Install it with: sudo apt-get install ./build/package/quarvex_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
quarvex_setup
QUARVEX_BUILD_QUIET=1 quarvex_build default >/dev/null
out=$PWD/build/package
rm -rf "$out"
mkdir -p "$out"
cpack --config build/default/CPackConfig.cmake -G DEB -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  exit 1
}
rm -rf "$out/_CPack_Packages" "$out/cpack.log"
deb=$(ls "$out"/quarvex_*.deb)
echo "$deb ($(du -k "$deb" | cut -f1) KiB)"
