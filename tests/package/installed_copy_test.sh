#!/usr/bin/env bash
# An installed copy (an install into a temporary DESTDIR) keeps every user's
# files in their own data folder and writes nothing into the installation;
# see scripts/check-installed.sh. As root it runs the program as root and as
# "nobody".
#   installed_copy_test.sh BUILD_DIR MAKE_SPECTRUM_DIAGRAM CHECK_INSTALLED
# shellcheck source=tests/package/testlib.sh
source "$(dirname "$0")/testlib.sh"
build=$1 make_diagram=$2 check=$3
if [ "$(id -u)" -eq 0 ]; then need_tools runuser; fi
root=$(scratch_dir)
DESTDIR=$root "${CMAKE_COMMAND:-cmake}" --install "$build" --prefix /usr >/dev/null
chmod -R go-w "$root"
files=$(scratch_dir)
"$make_diagram" "$files/spectrum.dia"
bash "$check" "$root" "$files/spectrum.dia"
