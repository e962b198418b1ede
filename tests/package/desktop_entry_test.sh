#!/usr/bin/env bash
# The menu entry passes desktop-file-validate.
#   desktop_entry_test.sh ENTRY.desktop
# shellcheck source=tests/package/testlib.sh
source "$(dirname "$0")/testlib.sh"
need_tools desktop-file-validate
out=$(desktop-file-validate "$1" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate warns: $out"
echo "PASS: $(basename "$1") is valid"
