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

for rows in 2 1; do
  MCA_FUNCTION="6Block8ILi2ELi${rows}E" MCA_OPTS=-O2 MCA_LABEL="Block8<relu6,$rows>" \
    MCA_SOURCE=backends/arm/math/depthwise/depthwise_5x5s2.cc "$ROOT/benchmarks/mca_sgemm.sh" "$@" |
    grep -v 'probe (24 chains)' | tail -n +2
done
