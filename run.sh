#!/usr/bin/env bash
# Builds Quarvex (installing what is missing) and starts it.
# Usage: ./run.sh [diagram-file]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
args=()
for a in "$@"; do
  # a file named on the command line keeps working after the cd below
  if [ -e "$a" ]; then args+=("$(realpath "$a")"); else args+=("$a"); fi
done
cd "$here"
source scripts/setup.sh
quarvex_setup
QUARVEX_BUILD_QUIET=1 quarvex_build default >/dev/null
exec build/default/app/quarvex "${args[@]}"
