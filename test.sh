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
# The database tests run against SQLite and a private PostgreSQL cluster,
# removed again however the tests end.
pgdir=$(scripts/pgcluster.sh create)
trap 'scripts/pgcluster.sh remove "$pgdir"' EXIT
export QUARVEX_TEST_PG_URL=$(scripts/pgcluster.sh url "$pgdir")
export QUARVEX_TEST_PG_DIR=$pgdir
export QUARVEX_TEST_PG_REQUIRED=1
ctest --preset "$preset"
