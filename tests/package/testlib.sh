# shellcheck shell=bash
# Shared by the packaging tests (sourced).
set -euo pipefail

# Ends the test as skipped (ctest's SKIP_RETURN_CODE 77) when a tool is not
# installed; scripts/setup.sh installs them all.
need_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"
      exit 77
    fi
  done
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The test's temporary folders lie in one that is removed when the test
# ends; every user may enter them.
QUARVEX_TEST_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quarvex-test.XXXXXX")
chmod 755 "$QUARVEX_TEST_TMP"
trap 'rm -rf "$QUARVEX_TEST_TMP"' EXIT

# A new empty folder in it.
scratch_dir() {
  local dir
  dir=$(mktemp -d "$QUARVEX_TEST_TMP/XXXXXX")
  chmod 755 "$dir"
  echo "$dir"
}
