#!/usr/bin/env bash
# Predicted throughput of the 8x12 sgemm inner loop on AArch64 cores.
#
# Cross-compiles the unit of the full 8x12 tile that the core runs as the
# library is built (plus -O2 and -O3): backends/arm/math/gemm/sgemm_tile_8x12_a55.cc
# for cortex-a55 (its 8-step pass: 192 fmla), sgemm_tile_8x12.cc for the
# others (the 4-step pass: 96 fmla). It takes the innermost loop with the
# most fmla instructions and runs llvm-mca on it and on a block of 24
# independent fmla, the model's peak. The figure is the loop's fmla per
# cycle as a percentage of that peak.
#
# The peak is checked on compiled code too: a loop of 24 independent chains
# of vfmaq_laneq_f32 (16 steps each per iteration, on the lanes of 4 vectors
# loaded well ahead; in source order, as the A55 unit is compiled) shows how
# close compiled fmla come to it.
#
# Usage: benchmarks/mca_sgemm.sh [cpu ...]   (default: cortex-a76 cortex-a55)
#        MCA_SOURCE=backends/arm/math/gemm/gemm_blocked.cc benchmarks/mca_sgemm.sh
#        (one unit for every core: its innermost loop with the most fmla;
#        with MCA_BRANCHY=1 the loop may hold forward branches, every path
#        taken at once: mca_loop.py --branchy)
#        MCA_FUNCTION=NAME: the body of the function whose label holds NAME
#        instead of a loop (mca_loop.py --function); MCA_OPTS (default
#        "-O2 -O3") the optimisation levels, MCA_LABEL the unit column
#
# Recorded outputs: benchmarks/results/gemm.md (the 8x12 tiles),
# winograd.md (gemm_blocked.cc) and conv.md (conv3x3s2_direct.cc).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CXX=${CXX:-aarch64-linux-gnu-g++}
MCA=$(command -v llvm-mca-14 || command -v llvm-mca)
CPUS=("$@")
[ ${#CPUS[@]} -eq 0 ] && CPUS=(cortex-a76 cortex-a55)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The unit whose loop a core runs.
unit_for() {
  if [ -n "${MCA_SOURCE:-}" ]; then
    echo "$MCA_SOURCE"
  elif [ "$1" = cortex-a55 ]; then
    echo backends/arm/math/gemm/sgemm_tile_8x12_a55.cc
  else
    echo backends/arm/math/gemm/sgemm_tile_8x12.cc
  fi
}

# The innermost loop with the most fmla (benchmarks/mca_loop.py).
extract_loop() {
  python3 "$ROOT/benchmarks/mca_loop.py" ${MCA_BRANCHY:+--branchy} "$1" fmla
}

# What the unit's figure is taken on: that loop, or the MCA_FUNCTION body.
extract_unit() {
  if [ -n "${MCA_FUNCTION:-}" ]; then
    python3 "$ROOT/benchmarks/mca_loop.py" --function "$MCA_FUNCTION" "$1"
  else
    extract_loop "$1"
  fi
}

cycles_per_iteration() {  # file cpu
  "$MCA" -mtriple=aarch64 -mcpu="$2" -iterations=1000 "$1" |
    awk '/^Total Cycles:/ {print $3 / 1000}'
}

compile() {  # opt source output
  "$CXX" -std=c++17 "$1" -DNDEBUG -fPIC -fopenmp -march=armv8-a -ffp-contract=off -fno-fast-math \
    -I"$ROOT" -S "$2" -o "$3"
}

python3 -c "print('\n'.join('fmla v%d.4s, v30.4s, v31.s[%d]' % (i, i % 4) for i in range(24)))" \
  > "$WORK/peak.s"

python3 - > "$WORK/probe.cc" <<'EOF'
chains = range(24)
print('#include <arm_neon.h>')
print('#pragma GCC optimize("no-schedule-insns", "no-schedule-insns2", "no-schedule-fusion")')
print('void probe(float* out, const float* in, float32x4_t x, long n) {')
print('  float32x4_t ' + ', '.join('c%d = vdupq_n_f32(0.f)' % i for i in chains) + ';')
print('  float32x4_t y0 = vld1q_f32(in), y1, y2, y3;')
print('  for (long k = 0; k < n; ++k, in += 16) {')
for v in range(4):
    for lane in range(4):
        for i in chains:
            print('    c%d = vfmaq_laneq_f32(c%d, x, y%d, %d);' % (i, i, v, lane))
            if lane == 1 and i == 11:
                print('    y%d = vld1q_f32(in + %d);' % ((v + 1) % 4, 4 * (v + 1)))
print('  }')
for i in chains:
    print('  vst1q_f32(out + %d, c%d);' % (4 * i, i))
print('}')
EOF

printf '%-8s %-11s %-21s %6s %12s %12s %10s\n' flags cpu unit fmla cycles/iter peak/cycle pct_peak
for opt in ${MCA_OPTS:--O2 -O3}; do
  compile "$opt" "$WORK/probe.cc" "$WORK/probe.s"
  extract_loop "$WORK/probe.s" > "$WORK/probe_loop.s"
  for cpu in "${CPUS[@]}"; do
    src=$(unit_for "$cpu")
    compile "$opt" "$ROOT/$src" "$WORK/tile.s"
    extract_unit "$WORK/tile.s" > "$WORK/loop.s"
    fmla=$(grep -c $'\tfmla' "$WORK/loop.s" || true)
    cyc=$(cycles_per_iteration "$WORK/loop.s" "$cpu")
    peak_cyc=$(cycles_per_iteration "$WORK/peak.s" "$cpu")
    awk -v o="$opt" -v c="$cpu" -v u="${MCA_LABEL:-$(basename "$src" .cc)}" -v f="$fmla" \
      -v cy="$cyc" -v pc="$peak_cyc" 'BEGIN {
      peak = 24 / pc; printf "%-8s %-11s %-21s %6d %12.2f %12.2f %9.1f%%\n", o, c, u, f, cy, peak,
        100 * f / cy / peak }'
    pfmla=$(grep -c $'\tfmla' "$WORK/probe_loop.s")
    pcyc=$(cycles_per_iteration "$WORK/probe_loop.s" "$cpu")
    awk -v o="$opt" -v c="$cpu" -v f="$pfmla" -v cy="$pcyc" -v pc="$peak_cyc" 'BEGIN {
      peak = 24 / pc; printf "%-8s %-11s %-21s %6d %12.2f %12.2f %9.1f%%\n", o, c,
        "probe (24 chains)", f, cy, peak, 100 * f / cy / peak }'
  done
done
