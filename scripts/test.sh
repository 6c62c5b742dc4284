#!/usr/bin/env bash
# Builds the library and runs every test suite:
#   x86-64 native (NEON through SIMDe), aarch64 under qemu-user,
#   the sanitizer suites on x86-64 (AddressSanitizer, ThreadSanitizer),
#   and the fuzz build (clang, libFuzzer): a short fixed-seed run of the
#   model-loader fuzz target.
# Usage: scripts/test.sh [x86] [aarch64] [asan] [tsan] [fuzz]   (default: all)
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
JOBS=${JOBS:-$(nproc)}
BUILD=${MORVIK_BUILD_ROOT:-$ROOT/build}
"$ROOT/scripts/install_deps.sh" || { echo "SUMMARY: dependency installation failed"; exit 1; }

configs=("$@")
[ ${#configs[@]} -eq 0 ] && configs=(x86 aarch64 asan tsan fuzz)

declare -A args=(
  [x86]=""
  [aarch64]="-DCMAKE_TOOLCHAIN_FILE=$ROOT/cmake/toolchain-aarch64.cmake -DMORVIK_BUILD_BENCHMARKS=OFF"
  [asan]="-DMORVIK_SANITIZER=address -DMORVIK_TEST_LABEL=asan -DMORVIK_BUILD_BENCHMARKS=OFF -DMORVIK_BUILD_EXAMPLES=OFF"
  [tsan]="-DMORVIK_SANITIZER=thread -DMORVIK_TEST_LABEL=tsan -DMORVIK_BUILD_BENCHMARKS=OFF -DMORVIK_BUILD_EXAMPLES=OFF"
  [fuzz]="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMORVIK_FUZZ=ON -DMORVIK_BUILD_TESTS=OFF -DMORVIK_BUILD_BENCHMARKS=OFF -DMORVIK_BUILD_EXAMPLES=OFF"
)

mkdir -p "$BUILD"
echo "=== $(df -h --output=avail "$BUILD" | tail -1 | tr -d ' ') free for the builds in $BUILD (about 4 GB needed)"
summary=()
failed=0
start_all=$(date +%s)
for cfg in "${configs[@]}"; do
  if [ -z "${args[$cfg]+set}" ]; then echo "unknown configuration: $cfg"; exit 2; fi
  dir="$BUILD/$cfg"
  start=$(date +%s)
  echo "=== [$cfg] configure and build in $dir"
  # shellcheck disable=SC2086
  mkdir -p "$dir"
  if ! cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release ${args[$cfg]} > "$dir.configure.log" 2>&1; then
    tail -30 "$dir.configure.log"
    summary+=("$cfg: CONFIGURE FAILED"); failed=1; continue
  fi
  if ! cmake --build "$dir" -j "$JOBS" > "$dir.build.log" 2>&1; then
    grep -E "error|Error" "$dir.build.log" | head -40
    summary+=("$cfg: BUILD FAILED (see $dir.build.log)"); failed=1; continue
  fi
  echo "=== [$cfg] test"
  if (cd "$dir" && ctest -j "$JOBS" --output-on-failure --timeout 1500); then
    summary+=("$cfg: passed in $(( $(date +%s) - start ))s")
  else
    summary+=("$cfg: TESTS FAILED"); failed=1
  fi
done

echo
for line in "${summary[@]}"; do echo "  $line"; done
if [ $failed -eq 0 ]; then
  echo "SUMMARY: all suites passed (${configs[*]}) in $(( $(date +%s) - start_all ))s"
else
  echo "SUMMARY: FAILED"
fi
exit $failed
