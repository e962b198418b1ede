#!/usr/bin/env bash
# "cmake --install" into a temporary DESTDIR puts exactly the files of
# installed-files.txt below /usr: the icons have the sizes their folders
# name, the manual pages are whole, the programs run from there and search no
# folder of the build tree for libraries.
#   install_tree_test.sh BUILD_DIR VERSION
# shellcheck source=tests/package/testlib.sh
source "$(dirname "$0")/testlib.sh"
build=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(scratch_dir)
DESTDIR=$root "${CMAKE_COMMAND:-cmake}" --install "$build" --prefix /usr >/dev/null

found=$(cd "$root/usr" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
diff -u "$here/installed-files.txt" <(echo "$found") || fail "the installed files are not those of installed-files.txt"

# PNG: signature, then width and height as 32-bit big-endian numbers
for png in "$root"/usr/share/icons/hicolor/*/apps/*.png; do
  folder=$(basename "$(dirname "$(dirname "$png")")")
  read -r -a b <<<"$(od -An -tu1 -w24 -N24 "$png")"
  [ "${b[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || fail "$png is no PNG"
  size="$((b[16] << 24 | b[17] << 16 | b[18] << 8 | b[19]))x$((b[20] << 24 | b[21] << 16 | b[22] << 8 | b[23]))"
  [ "$size" = "$folder" ] || fail "$png is $size"
done
grep -q "<svg" "$root/usr/share/icons/hicolor/scalable/apps/org.quarvex.Quarvex.svg" || fail "the scalable icon is no SVG"

for page in "$root"/usr/share/man/man1/*.1.gz; do
  gzip -t "$page" || fail "$page is damaged"
done

for program in quarvex-cli quarvex-sim; do
  out=$("$root/usr/bin/$program" --version) || fail "$program --version failed"
  [ "$out" = "$program $version" ] || fail "$program --version says \"$out\""
done
for program in bin/quarvex bin/quarvex-cli bin/quarvex-sim libexec/quarvex/quarvex-cli-draw; do
  if readelf -d "$root/usr/$program" | grep -E 'R(UN)?PATH'; then
    fail "$program keeps a library search path"
  fi
done
echo "PASS: $(wc -l <"$here/installed-files.txt") files installed below /usr"
