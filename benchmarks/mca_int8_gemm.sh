#!/usr/bin/env bash
# Predicted throughput of the int8 GEMM inner loops on AArch64 cores.
#
# Cross-compiles the two kernel units as the library builds them (plus -O2
# and -O3): backends/arm/math/int8/gemm_int8_kernel_8x12_dotprod.cc with the
# dot-product flags, gemm_int8_kernel_4x16.cc with the plain ones. It takes
# the innermost loop with the most instructions of the family and runs
# llvm-mca on it and on the family's peak block:
#
#   dot product  24 independent sdot (by element); figure: sdot per cycle
#                of the loop as a percentage of the block's.
#   widening     16 smull, 16 smlal and 16 sadalp, all independent (the
#                loop's own mix per k-group); figure: mix instructions per
#                cycle of the loop as a percentage of the block's.
#
# Usage: benchmarks/mca_int8_gemm.sh   (needs llvm-mca: scripts/install_deps.sh)
#        DOT_CPUS="cortex-a76 ..." WIDE_CPUS="cortex-a55 ..." to choose cores.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CXX=${CXX:-aarch64-linux-gnu-g++}
MCA=$(command -v llvm-mca-14 || command -v llvm-mca)
read -r -a DOT_CPUS <<< "${DOT_CPUS:-cortex-a76 neoverse-n1 cortex-a55}"
read -r -a WIDE_CPUS <<< "${WIDE_CPUS:-cortex-a55 cortex-a53 cortex-a73 cortex-a76}"
# The flags of the top-level CMakeLists.txt.
BASE_FLAGS="-march=armv8-a"
DOT_FLAGS="-march=armv8.2-a+dotprod"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The innermost loop with the most instructions named in $2
# (benchmarks/mca_loop.py).
extract_loop() {
  python3 "$ROOT/benchmarks/mca_loop.py" "$1" "$2"
}

count_ops() {  # file ops
  python3 - "$1" "$2" <<'PY'
import sys
ops = sys.argv[2].split(',')
print(sum(1 for l in open(sys.argv[1]) if l.split() and l.split()[0] in ops))
PY
}

cycles_per_iteration() {  # file cpu
  "$MCA" -mtriple=aarch64 -mcpu="$2" -iterations=1000 "$1" 2>/dev/null |
    awk '/^Total Cycles:/ {print $3 / 1000}'
}

compile() {  # opt arch-flags source output
  # shellcheck disable=SC2086
  "$CXX" -std=c++17 "$1" $2 -DNDEBUG -fPIC -fopenmp -ffp-contract=off -fno-fast-math \
    -I"$ROOT" -S "$3" -o "$4"
}

python3 -c "print('\n'.join('sdot v%d.4s, v30.16b, v31.4b[%d]' % (i, i % 4) for i in range(24)))" \
  > "$WORK/peak_dot.s"
python3 - > "$WORK/peak_wide.s" <<'PY'
for i in range(16):
    print('smull v%d.8h, v28.8b, v29.8b' % (16 + i % 12))
for i in range(16):
    print('smlal v%d.8h, v30.8b, v31.8b' % (16 + (i + 6) % 12))
for i in range(16):
    print('sadalp v%d.4s, v%d.8h' % (i, 28 + i % 4))
PY

report() {  # opt cpu unit loop.s peak.s ops peak_count
  local n cyc peak_cyc
  n=$(count_ops "$4" "$6")
  cyc=$(cycles_per_iteration "$4" "$2")
  peak_cyc=$(cycles_per_iteration "$5" "$2")
  awk -v o="$1" -v c="$2" -v u="$3" -v n="$n" -v cy="$cyc" -v pc="$peak_cyc" -v pn="$7" 'BEGIN {
    peak = pn / pc; printf "%-4s %-12s %-36s %5d %12.2f %11.2f %9.1f%%\n", o, c, u, n, cy, peak,
      100 * n / cy / peak }'
}

printf '%-4s %-12s %-36s %5s %12s %11s %10s\n' opt cpu unit ops cycles/iter peak/cycle pct_peak
for opt in -O2 -O3; do
  compile "$opt" "$DOT_FLAGS" "$ROOT/backends/arm/math/int8/gemm_int8_kernel_8x12_dotprod.cc" \
    "$WORK/dot.s"
  extract_loop "$WORK/dot.s" sdot > "$WORK/dot_loop.s"
  compile "$opt" "$BASE_FLAGS" "$ROOT/backends/arm/math/int8/gemm_int8_kernel_4x16.cc" \
    "$WORK/wide.s"
  extract_loop "$WORK/wide.s" smull,smlal,smlal2,sadalp > "$WORK/wide_loop.s"
  for cpu in "${DOT_CPUS[@]}"; do
    report "$opt" "$cpu" "8x12 dot product (sdot)" "$WORK/dot_loop.s" "$WORK/peak_dot.s" sdot 24
  done
  for cpu in "${WIDE_CPUS[@]}"; do
    report "$opt" "$cpu" "4x16 widening (smull/smlal/sadalp)" "$WORK/wide_loop.s" \
      "$WORK/peak_wide.s" smull,smlal,smlal2,sadalp 48
  done
done
