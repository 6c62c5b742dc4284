#!/usr/bin/env bash
# Predicted throughput of the 8x12 sgemm inner loop on AArch64 cores.
#
# Cross-compiles backends/arm/math/sgemm_tile_8x12.cc as the library is
# built (plus -O2 and -O3), takes the innermost loop with the most fmla
# instructions (the 4-step pass of the 8x12 tile: 96 fmla), and runs
# llvm-mca on it and on a block of 24 independent fmla, the model's peak.
# The figure is the loop's fmla per cycle as a percentage of that peak.
#
# Usage: benchmarks/mca_sgemm.sh [cpu ...]   (default: cortex-a76 cortex-a55)
#        MCA_SOURCE=backends/arm/math/gemm_blocked.cc benchmarks/mca_sgemm.sh
#        (another unit: its innermost loop with the most fmla)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CXX=${CXX:-aarch64-linux-gnu-g++}
MCA=$(command -v llvm-mca-14 || command -v llvm-mca)
CPUS=("$@")
[ ${#CPUS[@]} -eq 0 ] && CPUS=(cortex-a76 cortex-a55)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The innermost loop (a label, then a branch back to it with no label in
# between) holding the most fmla instructions, as plain instructions.
extract_loop() {
  python3 - "$1" <<'EOF'
import re, sys
lines = open(sys.argv[1]).read().split('\n')
label = re.compile(r'^(\.L\d+):')
best = None
for i, line in enumerate(lines):
    m = label.match(line)
    if not m:
        continue
    for j in range(i + 1, len(lines)):
        if label.match(lines[j]):
            break
        b = re.match(r'^\s+(b\S*|cbn?z|tbn?z)\s+(?:.*,\s*)?(\.L\d+)\s*$', lines[j])
        if b and b.group(2) == m.group(1):
            body = [l for l in lines[i + 1:j + 1] if l.startswith('\t') and not l.startswith('\t.')]
            n = sum(1 for l in body if l.split()[0] == 'fmla')
            if best is None or n > best[0]:
                best = (n, body)
            break
print('\n'.join(best[1]))
EOF
}

cycles_per_iteration() {  # file cpu
  "$MCA" -mtriple=aarch64 -mcpu="$2" -iterations=1000 "$1" |
    awk '/^Total Cycles:/ {print $3 / 1000}'
}

python3 -c "print('\n'.join('fmla v%d.4s, v30.4s, v31.s[%d]' % (i, i % 4) for i in range(24)))" \
  > "$WORK/peak.s"

printf '%-8s %-11s %6s %12s %12s %10s\n' flags cpu fmla cycles/iter peak/cycle pct_peak
for opt in -O2 -O3; do
  "$CXX" -std=c++17 "$opt" -march=armv8-a -ffp-contract=off -fno-fast-math -I"$ROOT" \
    -S "$ROOT/${MCA_SOURCE:-backends/arm/math/sgemm_tile_8x12.cc}" -o "$WORK/tile.s"
  extract_loop "$WORK/tile.s" > "$WORK/loop.s"
  fmla=$(grep -c $'\tfmla' "$WORK/loop.s")
  for cpu in "${CPUS[@]}"; do
    cyc=$(cycles_per_iteration "$WORK/loop.s" "$cpu")
    peak_cyc=$(cycles_per_iteration "$WORK/peak.s" "$cpu")
    awk -v o="$opt" -v c="$cpu" -v f="$fmla" -v cy="$cyc" -v pc="$peak_cyc" 'BEGIN {
      peak = 24 / pc; printf "%-8s %-11s %6d %12.2f %12.2f %9.1f%%\n", o, c, f, cy, peak, 100 * f / cy / peak }'
  done
done
