#!/usr/bin/env bash
# cpack builds the Debian package from the build tree: named and versioned
# after the project, its dependencies computed from the binaries, holding the
# files of installed-files.txt below /usr, owned by root.
#   deb_test.sh BUILD_DIR VERSION
# shellcheck source=tests/package/testlib.sh
source "$(dirname "$0")/testlib.sh"
need_tools dpkg-deb dpkg-shlibdeps
build=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
out=$(scratch_dir)
start=$SECONDS
"${CPACK_COMMAND:-cpack}" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; fail "cpack failed"; }
deb=$out/quarvex_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$out")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quarvex ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
depends=$(field Depends)
names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libjpeg62-turbo \
  libtirpc3 libqt6sql6 libqt6sql6-sqlite; do
  grep -qxF "$library" <<<"$names" || fail "Depends lacks $library: $depends"
done

listing=$(dpkg-deb --contents "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sed 's|^\./usr/||' | LC_ALL=C sort)
diff -u "$here/installed-files.txt" <(echo "$files") || fail "the package's files are not those of installed-files.txt"
owners=$(awk '{print $2}' <<<"$listing" | sort -u)
[ "$owners" = root/root ] || fail "owners in the package: $owners"
# the programs are stripped: no debug sections left
tree=$(scratch_dir)
dpkg-deb --extract "$deb" "$tree"
for program in bin/quarvex bin/quarvex-cli bin/quarvex-sim libexec/quarvex/quarvex-cli-draw; do
  if readelf -S "$tree/usr/$program" | grep -q '\.debug_'; then fail "$program is not stripped"; fi
done

echo "Depends: $depends"
echo "PASS: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB, built in $((SECONDS - start)) s"
