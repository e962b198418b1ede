#!/usr/bin/env bash
# Builds Quarvex (installing what is missing) and runs all tests.
# Usage: ./test.sh          release build, all tests
#        ./test.sh --asan   the same with AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")"
preset=default
[ "${1:-}" = "--asan" ] && preset=asan
source scripts/setup.sh
quarvex_setup
quarvex_build "$preset"
export QT_QPA_PLATFORM=offscreen
ctest --preset "$preset"
