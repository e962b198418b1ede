#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (fuzz preset) and runs one of them.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET]      defaults: 600 fuzz_diagram
# The seed corpus is fuzz/<name>/corpus; new inputs collect in
# build/fuzz/corpus/<target>, crashes in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
target=${2:-fuzz_diagram}
name=${target#fuzz_}

source scripts/setup.sh
QUARVEX_PACKAGES+=(clang libclang-rt-14-dev)
quarvex_setup
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2 --target "$target"

work=build/fuzz/corpus/$target
mkdir -p "$work" build/fuzz/artifacts
exec "build/fuzz/fuzz/$name/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ "$work" "fuzz/$name/corpus"
