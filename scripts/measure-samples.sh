#!/bin/sh
# Measures the three samples of the simulated analyzers sim0, sim1 and sim2
# with quarvex-cli and prints the effective coupling factor of each, from the
# deepest resonance below 5 MHz (|Z| minimum) and the antiresonance (|Z|
# maximum) above it:
#   keff = sqrt(1 - (f(min) / f(max))^2)
# For an analyzer on the LAN, use its address instead, e.g. 192.168.1.20:5025.
# QUARVEX_CLI names the command-line tool (default: quarvex-cli on the PATH).
set -eu
cli=${QUARVEX_CLI:-quarvex-cli}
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
    "$cli" info "$work/$sample.dia" --points >"$work/$sample.json"
    python3 - "$work/$sample.json" "$sample" "$1" "$2" <<'PY'
import json, math, sys
lo, hi = float(sys.argv[3]), float(sys.argv[4])
z = json.load(open(sys.argv[1]))["series"][0]["points"]
z = [p for p in z if p[1] is not None and lo <= p[0] <= hi]
fmin = min(z, key=lambda p: p[1])[0]
fmax = max((p for p in z if p[0] > fmin), key=lambda p: p[1])[0]
keff = math.sqrt(1 - (fmin / fmax) ** 2)
print(f"{sys.argv[2]}: f(min) {fmin:.3f} kHz, f(max) {fmax:.3f} kHz, keff {100 * keff:.1f} %")
PY
done
