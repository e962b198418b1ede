#!/usr/bin/env bash
# Checks an installed Quarvex the way its users run it: quarvex-cli and
# quarvex-sim report their version, quarvex-cli draws the diagram into a
# picture; quarvex starts off-screen with a diagram
# named on the command line and keeps its files in the data folder of the
# user who runs it. Nothing is written into the installation, also when root
# runs it, and every user gets a folder of their own. A copy of the program
# in a folder that everybody may write keeps its files there only for the
# folder's owner.
#
#   scripts/check-installed.sh ROOT DIAGRAM [USER...]
#
# ROOT holds the installation's usr/: "/" after apt-get install, or the
# DESTDIR of a "cmake --install". Run as root, the program runs as root and
# as each USER (default: nobody) through runuser; a user whose home folder
# exists and belongs to them runs with it, any other with a temporary one.
# Run as another user, the program runs as that user only.
set -euo pipefail
root=${1:?usage: check-installed.sh ROOT DIAGRAM [USER...]}
diagram=${2:?usage: check-installed.sh ROOT DIAGRAM [USER...]}
shift 2
root=$(realpath "$root")
bin=${root%/}/usr/bin
me=$(id -un)
users=("$me")
if [ "$(id -u)" -eq 0 ]; then
  [ $# -gt 0 ] && users+=("$@") || users+=(nobody)
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/quarvex-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$diagram" "$work/spectrum.dia"
chmod 644 "$work/spectrum.dia"
cd "$work" # a folder every user may enter

for program in quarvex-cli quarvex-sim; do
  "$bin/$program" --version | grep -qx "$program [0-9][0-9.]*" || fail "$program --version"
done
"$bin/quarvex-cli" --version
# Drawing commands run in quarvex-cli's helper, found at its installed place.
"$bin/quarvex-cli" export "$work/spectrum.dia" "$work/spectrum.bmp" || fail "quarvex-cli export"
[ -s "$work/spectrum.bmp" ] || fail "quarvex-cli export wrote no picture"

# new_home USER NAME: a fresh home folder for USER in the work folder.
new_home() {
  local home=$work/$2
  mkdir "$home"
  [ "$1" = "$me" ] || chown "$1:" "$home"
  echo "$home"
}

# home_of USER: the user's own home folder, or a fresh one.
home_of() {
  local home
  home=$(getent passwd "$1" | cut -d: -f6)
  if [ "$1" != root ] && [ -d "$home" ] && [ "$(stat -c %U "$home")" = "$1" ]; then
    echo "$home"
  else
    new_home "$1" "home-$1"
  fi
}

runs=0
# run_quarvex USER HOME PROGRAM: starts PROGRAM off-screen with the diagram as
# USER, waits until it has made its working folders in $folder, checks that
# it still runs, and ends it with SIGTERM.
run_quarvex() {
  local user=$1 home=$2 program=$3 pid status=0 waited=0 runtime
  runs=$((runs + 1))
  runtime=$(new_home "$user" "run-$runs")
  chmod 700 "$runtime"
  local command=(env -i "PATH=/usr/bin:/bin" "HOME=$home" "XDG_RUNTIME_DIR=$runtime" LANG=C.UTF-8
                 QT_QPA_PLATFORM=offscreen QUARVEX_NO_SPLASH=1 "$program" "$work/spectrum.dia")
  if [ "$user" = "$me" ]; then
    "${command[@]}" >"$work/out-$user.txt" 2>&1 &
  else
    runuser -u "$user" -- "${command[@]}" >"$work/out-$user.txt" 2>&1 &
  fi
  pid=$!
  until [ -d "$folder/data" ] && [ -d "$folder/backup" ]; do
    kill -0 "$pid" 2>/dev/null || { cat "$work/out-$user.txt" >&2; fail "quarvex ended early for $user"; }
    [ $waited -lt 300 ] || { kill "$pid"; fail "no working folders in $folder for $user after 30 s"; }
    sleep 0.1
    waited=$((waited + 1))
  done
  sleep 1 # the rest of the start with the diagram
  kill -0 "$pid" 2>/dev/null || { cat "$work/out-$user.txt" >&2; fail "quarvex ended after its start for $user"; }
  # SIGTERM ends it as "Exit" does, keeping the opened spectrum as a backup;
  # the signal goes to the program itself, not to runuser
  local target=$pid
  [ "$user" = "$me" ] || target=$(pgrep -P "$pid" || echo "$pid")
  kill -TERM "$target"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/out-$user.txt" >&2; fail "quarvex for $user ended with status $status"; }
  compgen -G "$folder/backup/*_dia.txt" >/dev/null || fail "no backup of the spectrum in $folder/backup for $user"
}

# expect_owned FOLDER USER: the working folders exist and belong to USER.
expect_owned() {
  local dir
  for dir in "$1/data" "$1/backup"; do
    [ -d "$dir" ] || fail "$dir is missing"
    [ "$(stat -c %U "$dir")" = "$2" ] || fail "$dir belongs to $(stat -c %U "$dir"), not $2"
  done
}

# Nothing of the program's in the installation: none of its files, and
# nothing that belongs to a user who ran it (but owns no part of it).
expect_untouched() {
  local name user
  for name in data backup QC.txt QC_backup.txt; do
    [ ! -e "$bin/$name" ] || fail "the program wrote $bin/$name"
  done
  for user in "${users[@]:1}"; do
    [ -z "$(find "$bin" -user "$user" -print -quit)" ] || fail "$user wrote into $bin"
  done
}

folders=()
for user in "${users[@]}"; do
  home=$(home_of "$user")
  folder=$home/.local/share/quarvex
  run_quarvex "$user" "$home" "$bin/quarvex"
  expect_owned "$folder" "$user"
  for other in "${folders[@]}"; do
    [ "$other" != "$folder" ] || fail "two users share $folder"
  done
  folders+=("$folder")
  echo "$user: files in $folder"
done
expect_untouched

# A portable copy in a folder that everybody may write, owned by root.
if [ "$(id -u)" -eq 0 ]; then
  shared=$work/shared
  mkdir -m 1777 "$shared"
  cp "$bin/quarvex" "$shared/"
  user=${users[1]}
  home=$(new_home "$user" "home-portable-$user")
  folder=$home/.local/share/quarvex
  run_quarvex "$user" "$home" "$shared/quarvex"
  expect_owned "$folder" "$user"
  [ "$(ls "$shared")" = quarvex ] || fail "$user wrote into root's portable copy: $(ls "$shared")"
  echo "$user: a portable copy of root's keeps $user's files in $folder"
  folder=$shared
  run_quarvex root "$(new_home root home-portable-root)" "$shared/quarvex"
  expect_owned "$folder" root
  echo "root: its own portable copy keeps its files in $shared"
fi
echo "PASS: the installed program keeps every user's files in their own data folder"
