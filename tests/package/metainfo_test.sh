#!/usr/bin/env bash
# The AppStream metainfo passes appstreamcli's validation, warnings and
# infos included.
#   metainfo_test.sh ID.metainfo.xml
# shellcheck source=tests/package/testlib.sh
source "$(dirname "$0")/testlib.sh"
need_tools appstreamcli
appstreamcli validate --no-net --strict "$1" || fail "appstreamcli validate found issues"
echo "PASS: $(basename "$1") is valid"
