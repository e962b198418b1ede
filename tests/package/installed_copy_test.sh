#!/usr/bin/env bash
# An installed copy (an install into a temporary DESTDIR) keeps every user's
# files in their own data folder and writes nothing into the installation;
# see scripts/check-installed.sh. As root it runs the program as root and as
# "nobody".
#   installed_copy_test.sh BUILD_DIR MAKE_SPECTRUM_DIAGRAM CHECK_INSTALLED
source "$(dirname "$0")/testlib.sh"
build=$1 make_diagram=$2 check=$3
if [ "$(id -u)" -eq 0 ]; then need_tools runuser; fi
make_scratch root
DESTDIR=$root "${CMAKE_COMMAND:-cmake}" --install "$build" --prefix /usr >/dev/null
chmod -R go-w "$root"
make_scratch files
"$make_diagram" "$files/spectrum.dia"
bash "$check" "$root" "$files/spectrum.dia"
