#!/usr/bin/env bash
# Runs a test program as an unprivileged user, for the cases that root, who
# may write every folder, cannot show (a read-only program folder). As root
# the program runs as "nobody" from a copy in a folder that user may enter;
# as any other user it runs as it is.
#   unprivileged_test.sh TEST_PROGRAM [ARGUMENTS...]
# shellcheck source=tests/package/testlib.sh
source "$(dirname "$0")/testlib.sh"
program=$1
shift
if [ "$(id -u)" -ne 0 ]; then
  "$program" "$@"
  exit
fi
need_tools runuser
dir=$(scratch_dir)
cp "$program" "$dir/"
cd "$dir"
runuser -u nobody -- env -i PATH=/usr/bin:/bin HOME="$dir" QT_QPA_PLATFORM=offscreen \
  QUARVEX_TEST_SOURCE_DIR="${QUARVEX_TEST_SOURCE_DIR:-}" "$dir/$(basename "$program")" "$@"
