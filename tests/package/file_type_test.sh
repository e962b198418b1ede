#!/usr/bin/env bash
# The diagram file type is told by content: with the installed type
# definition and the system's, xdg-mime names Quarvex's type for a saved
# diagram, with its extension or without, and the Dia editor's type for the
# editor's ".dia" files, gzip-compressed or plain XML; Quarvex's menu entry
# opens Quarvex diagrams. Both lookups that xdg-mime uses are asked: GLib's
# (GNOME, Cinnamon, MATE, Xfce) and shared-mime-info's (no desktop).
#   file_type_test.sh SOURCE_DIR MAKE_SPECTRUM_DIAGRAM
# shellcheck source=tests/package/testlib.sh
source "$(dirname "$0")/testlib.sh"
need_tools update-mime-database update-desktop-database xdg-mime gio mimetype gzip
source_dir=$1 make_diagram=$2
dir=$(scratch_dir)
data=$dir/share
mkdir -p "$data/mime/packages" "$data/applications" "$dir/home" "$dir/files"
cp /usr/share/mime/packages/freedesktop.org.xml "$data/mime/packages/"
cp "$source_dir/packaging/org.quarvex.Quarvex.mime.xml" "$data/mime/packages/org.quarvex.Quarvex.xml"
cp "$source_dir/packaging/org.quarvex.Quarvex.desktop" "$data/applications/"
PKGSYSTEM_ENABLE_FSYNC=0 update-mime-database "$data/mime" >/dev/null 2>&1
update-desktop-database "$data/applications"

files=$dir/files
"$make_diagram" "$files/spectrum.dia"
cp "$files/spectrum.dia" "$files/spectrum"
cat >"$files/drawing.dia" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<dia:diagram xmlns:dia="http://www.lysator.liu.se/~alla/dia/">
  <dia:layer name="Background" visible="true" active="true"/>
</dia:diagram>
XML
gzip -9c "$files/drawing.dia" >"$files/x.dia"

quarvex=application/x-quarvex-diagram
dia=application/x-dia-diagram
failures=0
for desktop in GNOME X-Generic; do
  lookup() {
    env -i PATH="$PATH" HOME="$dir/home" XDG_CURRENT_DESKTOP=$desktop XDG_DATA_HOME="$dir/home" \
      XDG_DATA_DIRS="$data" xdg-mime query "$@"
  }
  while read -r name expected; do
    got=$(lookup filetype "$files/$name")
    if [ "$got" = "$expected" ]; then
      echo "ok   $desktop: $name is $got"
    else
      echo "FAIL $desktop: $name is \"$got\", expected $expected" >&2
      failures=$((failures + 1))
    fi
  done <<LIST
spectrum.dia $quarvex
spectrum $quarvex
x.dia $dia
drawing.dia $dia
LIST
  got=$(lookup default "$quarvex")
  if [ "$got" = org.quarvex.Quarvex.desktop ]; then
    echo "ok   $desktop: $quarvex opens with $got"
  else
    echo "FAIL $desktop: $quarvex opens with \"$got\"" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || fail "$failures lookups wrong"
echo "PASS: diagrams are told by content"
