#!/usr/bin/env bash
# Two builds of the library on one network, paired in one process
# (benchmarks/paired_builds/compare_builds.cc): each round runs both once.
#
# Usage: benchmarks/compare_revisions.sh <A> <B> <network> <threads> <rounds>
#   A, B: a git revision of this repository, or a source directory (for
#   example a checkout with local changes). The first is the reference.
# Environment: OUT (default build/compare), JOBS (default: all cores),
#   PIN (optional taskset CPU list for the run, e.g. PIN=10 at one thread).
#
# Each source is configured with the shim added from this tree
# (CMAKE_PROJECT_INCLUDE), without tests or benchmarks, and only
# morvik_bench_shim is built; the driver comes from this tree's build.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 5 ] || { sed -n '2,13p' "$0"; exit 2; }
OUT=${OUT:-$ROOT/build/compare}
JOBS=${JOBS:-$(nproc)}
mkdir -p "$OUT"

# Source directory of $1 (label $2): the directory itself, or the revision
# exported under $OUT.
source_of() {
  if [ -d "$1" ]; then
    (cd "$1" && pwd)
  else
    local sha
    sha=$(git -C "$ROOT" rev-parse --verify "$1^{commit}")
    if [ ! -d "$OUT/src-$sha" ]; then
      mkdir -p "$OUT/src-$sha.tmp"
      git -C "$ROOT" archive "$sha" | tar -x -C "$OUT/src-$sha.tmp"
      mv "$OUT/src-$sha.tmp" "$OUT/src-$sha"
    fi
    echo "$OUT/src-$sha"
  fi
}

shim_of() {
  local src=$1 build=$OUT/build-$2
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORVIK_BUILD_TESTS=OFF \
    -DMORVIK_BUILD_BENCHMARKS=OFF -DMORVIK_BUILD_EXAMPLES=OFF \
    -DCMAKE_PROJECT_INCLUDE="$ROOT/benchmarks/paired_builds/shim_project_include.cmake" \
    > "$build.configure.log" 2>&1 || { cat "$build.configure.log" >&2; exit 1; }
  cmake --build "$build" -j "$JOBS" --target morvik_bench_shim > "$build.build.log" 2>&1 \
    || { tail -30 "$build.build.log" >&2; exit 1; }
  echo "$build/libmorvik_bench_shim.so"
}

SRC_A=$(source_of "$1")
SRC_B=$(source_of "$2")
SHIM_A=$(shim_of "$SRC_A" a)
SHIM_B=$(shim_of "$SRC_B" b)
cmake -S "$ROOT" -B "$OUT/driver" -DCMAKE_BUILD_TYPE=Release -DMORVIK_BUILD_TESTS=OFF \
  -DMORVIK_BUILD_EXAMPLES=OFF > "$OUT/driver.configure.log" 2>&1
cmake --build "$OUT/driver" -j "$JOBS" --target morvik_compare_builds > "$OUT/driver.build.log" 2>&1 \
  || { tail -30 "$OUT/driver.build.log" >&2; exit 1; }
echo "A: $1 ($SRC_A)"
echo "B: $2 ($SRC_B)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
RUN=()
[ -n "${PIN:-}" ] && RUN=(taskset -c "$PIN")
"${RUN[@]}" "$OUT/driver/benchmarks/morvik_compare_builds" "$3" "$4" "$5" "$SHIM_A" "$SHIM_B" \
  2> "$OUT/run.log"
