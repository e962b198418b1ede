#!/usr/bin/env bash
# The diagram file type is told by content: with the installed type
# definition and the system's, in one database or in the user's and the
# system's, xdg-mime names Quarvex's type for a saved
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
# Two layouts: the package's, where one database holds the system's types and
# Quarvex's; and an install into ~/.local, where Quarvex's type lies in the
# user's database and the system's in its own.
# database FOLDER SYSTEM QUARVEX: the type databases (and menu entries) of a
# data folder with the system's types, Quarvex's, or both (yes or no each).
database() {
  mkdir -p "$1/mime/packages" "$1/applications"
  [ "$2" = no ] || cp /usr/share/mime/packages/freedesktop.org.xml "$1/mime/packages/"
  if [ "$3" = yes ]; then
    cp "$source_dir/packaging/org.quarvex.Quarvex.mime.xml" "$1/mime/packages/org.quarvex.Quarvex.xml"
    cp "$source_dir/packaging/org.quarvex.Quarvex.desktop" "$1/applications/"
  fi
  PKGSYSTEM_ENABLE_FSYNC=0 update-mime-database "$1/mime" >/dev/null 2>&1
  update-desktop-database "$1/applications"
}
mkdir -p "$dir/files" "$dir/empty"
database "$dir/package" yes yes
database "$dir/system" yes no
database "$dir/user" no yes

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
for layout in "$dir/empty $dir/package" "$dir/user $dir/system"; do
  read -r data_home data_dirs <<<"$layout"
  for desktop in GNOME X-Generic; do
    where="$desktop, $(basename "$data_home")+$(basename "$data_dirs")"
    lookup() {
      env -i PATH="$PATH" HOME="$dir/empty" XDG_CURRENT_DESKTOP=$desktop XDG_DATA_HOME="$data_home" \
        XDG_DATA_DIRS="$data_dirs" xdg-mime query "$@"
    }
    while read -r name expected; do
      got=$(lookup filetype "$files/$name")
      if [ "$got" = "$expected" ]; then
        echo "ok   $where: $name is $got"
      else
        echo "FAIL $where: $name is \"$got\", expected $expected" >&2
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
      echo "ok   $where: $quarvex opens with $got"
    else
      echo "FAIL $where: $quarvex opens with \"$got\"" >&2
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] || fail "$failures lookups wrong"
echo "PASS: diagrams are told by content"
