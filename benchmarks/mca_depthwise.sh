#!/usr/bin/env bash
# Predicted share of the multiply-add pipe of the fp32 depthwise inner
# loops on AArch64 cores: for each unit, the innermost loop with the most
# fmla, forward branches included (MCA_BRANCHY=1 benchmarks/mca_sgemm.sh),
# as a percentage of the model's peak (24 independent fmla).
#
#   depthwise_3x3s1p01   the 3x3 stride-1 routine on NCHW rows
#   depthwise_5x5s1      the row pairs of 5x5 stride 1
#   depthwise_5x5s2      the 5x5 stride-2 routines
#   depthwise_3x3px      the 3x3 any-padding routines (the c4 bands)
#
# (depthwise_3x3s2p01 has no such loop: GCC keeps its blocks as functions
# that the loops call.) The padding-2 blocks of depthwise_5x5s2 are such
# functions at -O2 (Block8<relu6, R>: R = 2 a row pair, R = 1 the odd last
# row): their bodies follow, as one iteration each.
#
# Usage: benchmarks/mca_depthwise.sh [cpu ...]   (default: cortex-a76 cortex-a55)
# Recorded outputs: benchmarks/results/depthwise.md.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
header=1
for unit in depthwise_3x3s1p01 depthwise_5x5s1 depthwise_5x5s2 depthwise_3x3px; do
  MCA_BRANCHY=1 MCA_SOURCE="backends/arm/math/depthwise/$unit.cc" \
    "$ROOT/benchmarks/mca_sgemm.sh" "$@" | grep -v 'probe (24 chains)' |
    if [ $header -eq 1 ]; then cat; else tail -n +2; fi
  header=0
done

CXX=${CXX:-aarch64-linux-gnu-g++}
MCA=$(command -v llvm-mca-14 || command -v llvm-mca)
CPUS=("$@")
[ ${#CPUS[@]} -eq 0 ] && CPUS=(cortex-a76 cortex-a55)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cycles() {  # file cpu
  "$MCA" -mtriple=aarch64 -mcpu="$2" -iterations=1000 "$1" | awk '/^Total Cycles:/ {print $3 / 1000}'
}
python3 -c "print('\n'.join('fmla v%d.4s, v30.4s, v31.s[%d]' % (i, i % 4) for i in range(24)))" \
  > "$WORK/peak.s"
"$CXX" -std=c++17 -O2 -DNDEBUG -fPIC -fopenmp -march=armv8-a -ffp-contract=off -fno-fast-math \
  -I"$ROOT" -S "$ROOT/backends/arm/math/depthwise/depthwise_5x5s2.cc" -o "$WORK/unit.s"
for rows in 2 1; do
  python3 "$ROOT/benchmarks/mca_loop.py" --function "6Block8ILi2ELi${rows}E" "$WORK/unit.s" \
    > "$WORK/block.s"
  fmla=$(grep -c $'\tfmla' "$WORK/block.s" || true)
  for cpu in "${CPUS[@]}"; do
    awk -v c="$cpu" -v u="Block8<relu6,$rows>" -v f="$fmla" -v cy="$(cycles "$WORK/block.s" "$cpu")" \
      -v pc="$(cycles "$WORK/peak.s" "$cpu")" 'BEGIN {
      peak = 24 / pc; printf "%-8s %-11s %-21s %6d %12.2f %12.2f %9.1f%%\n", "-O2", c, u, f, cy,
        peak, 100 * f / cy / peak }'
  done
done
