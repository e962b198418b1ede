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

# make_scratch NAME: a temporary folder, in variable NAME, that every user may
# enter; removed when the test ends.
QUARVEX_TEST_SCRATCH=()
trap 'rm -rf "${QUARVEX_TEST_SCRATCH[@]}"' EXIT
make_scratch() {
  local scratch
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/quarvex-test.XXXXXX")
  chmod 755 "$scratch"
  QUARVEX_TEST_SCRATCH+=("$scratch")
  printf -v "$1" "%s" "$scratch"
}
