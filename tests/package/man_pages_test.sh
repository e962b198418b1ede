#!/usr/bin/env bash
# The manual pages format without a warning, and those of quarvex-cli and
# quarvex-sim describe every command and option that their --help names.
#   man_pages_test.sh PAGES_DIR QUARVEX_CLI QUARVEX_SIM
# shellcheck source=tests/package/testlib.sh
source "$(dirname "$0")/testlib.sh"
need_tools groff
pages=$1
shift

# plain text of a page; groff's warnings go to $warnings
render() {
  zcat "$1" | LC_ALL=C groff -man -Tascii -ww -P-cbou 2>"$warnings"
}
dir=$(scratch_dir)
warnings=$dir/warnings.txt

render "$pages/quarvex.1.gz" >/dev/null
[ ! -s "$warnings" ] || fail "quarvex.1 warns: $(cat "$warnings")"

for program in "$@"; do
  name=$(basename "$program")
  text=$(render "$pages/$name.1.gz")
  [ ! -s "$warnings" ] || fail "$name.1 warns: $(cat "$warnings")"
  help=$(QT_QPA_PLATFORM=offscreen "$program" --help)
  words=$(grep -oE -- '--[a-z0-9-]+|^  [a-z]+ ' <<<"$help" | sed 's/ //g' | sort -u)
  [ -n "$words" ] || fail "$name --help names no option"
  for word in $words; do
    grep -qF -- "$word" <<<"$text" || fail "$name.1 does not describe $word"
  done
  version=$("$program" --version | cut -d' ' -f2)
  grep -qF "Quarvex $version" <<<"$text" || fail "$name.1 does not name the version $version"
  echo "ok   $name.1 describes $(wc -w <<<"$words") commands and options"
done
echo "PASS: the manual pages are complete"
