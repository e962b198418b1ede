#!/bin/sh
# Measures the simulated material set - disc, bar, rod and thickness plate of
# one simulated soft PZT, behind the analyzers sim4 to sim7 - with
# quarvex-cli, and prints the material card that quarvex-cli constants makes
# of the four diagrams. With a folder as its argument it keeps the diagrams
# and the card (card.json) there.
# QUARVEX_CLI names the command-line tool; without it, quarvex-cli on the
# PATH, else the one built in this checkout (build/default/cli).
set -eu
if [ -n "${QUARVEX_CLI:-}" ]; then
    cli=$QUARVEX_CLI
elif command -v quarvex-cli >/dev/null 2>&1; then
    cli=quarvex-cli
else
    cli=$(dirname "$0")/../build/default/cli/quarvex-cli
    if [ ! -x "$cli" ]; then
        echo "quarvex-cli: not found on the PATH nor built in $(dirname "$0")/../build/default;" \
            "build it (cmake --preset default && cmake --build --preset default) or set QUARVEX_CLI" >&2
        exit 127
    fi
fi
if [ $# -gt 0 ]; then
    work=$1
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi

# each sample over a window around its resonance, 401 points in it
"$cli" measure --connect sim4 --from 150 --to 600 --more --out "$work/disc.dia"
"$cli" measure --connect sim5 --from 85 --to 105 --more --out "$work/bar.dia"
"$cli" measure --connect sim6 --from 80 --to 140 --more --out "$work/rod.dia"
"$cli" measure --connect sim7 --from 1800 --to 2400 --more --out "$work/plate.dia"

"$cli" constants --density 7750 --material "simulated soft PZT" \
    --disc "$work/disc.dia:D=10,t=1" --bar "$work/bar.dia:l=15,w=3,t=1" \
    --rod "$work/rod.dia:l=15,d=6" --plate "$work/plate.dia:t=1,A=100" \
    --save "$work/card.json" >"$work/card-out.json"
python3 - "$work/card-out.json" <<'PY'
import json, sys
o = json.load(open(sys.argv[1]))
for r in o["resonators"]:
    print(f"{r['shape']:6} fs {r['fs_Hz'] / 1e3:9.3f} kHz  fp {r['fp_Hz'] / 1e3:9.3f} kHz  ({r['frequency_source']})")
card = o["card"]
order = ["kp", "k31", "k33", "kt", "k15", "sigma", "s11E", "s11D", "s33E", "s33D", "s55E", "c33D", "c55D",
         "d31", "d33", "d15", "g31", "g33", "g15", "eps33T", "Np", "N31", "N33", "Nt", "N15", "Qm", "tan_delta"]
for symbol in sorted(card["constants"], key=order.index):
    value = card["constants"][symbol]
    spread = card["spread_percent"].get(symbol)
    sources = ", ".join(v["resonator"] for v in card["values"][symbol])
    line = f"{symbol:10} {value:12.5g} {card['units'][symbol]:6} from {sources}"
    if spread is not None:
        line += f"  (spread {spread:.3f} %)"
    print(line)
PY
