#!/bin/sh
# Measures the three samples of the simulated analyzers sim0, sim1 and sim2
# with quarvex-cli and prints what "Coupling Factor" gives for each around its
# deepest resonance below 5 MHz: f(min), f(max), keff and Q(mech).
# For an analyzer on the LAN, use its address instead, e.g. 192.168.1.20:5025.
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
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for sample in sim0 sim1 sim2; do
    # the overview, then 401 more points around its deepest resonance
    "$cli" measure --connect "$sample" --out "$work/$sample.dia"
    "$cli" info "$work/$sample.dia" --points >"$work/$sample.json"
    range=$(python3 - "$work/$sample.json" <<'PY'
import json, sys
z = json.load(open(sys.argv[1]))["series"][0]["points"]  # series 1: |Z| over f [kHz]
z = [p for p in z if p[1] is not None and 1 <= p[0] <= 5000]
i = min(range(len(z)), key=lambda k: z[k][1])
print(0.8 * z[i][0], 1.3 * z[i][0])
PY
)
    set -- $range
    "$cli" measure --connect "$sample" --from "$1" --to "$2" --more --out "$work/$sample.dia"
    # the window's "Coupling Factor" over that range
    "$cli" evaluate "$work/$sample.dia" --from "$1" --to "$2" >"$work/$sample.json"
    python3 - "$work/$sample.json" "$sample" <<'PY'
import json, sys
e = json.load(open(sys.argv[1]))
print(f"{sys.argv[2]}: f(min) {e['fmin_kHz']:.3f} kHz, f(max) {e['fmax_kHz']:.3f} kHz, "
      f"keff {e['keff_percent']:.1f} %, Q(mech) {e['qmech']:.0f}")
PY
done
