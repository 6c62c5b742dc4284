#!/usr/bin/env bash
# Builds the library, installs it with its public headers and package file,
# writes the example model with the model tooling, builds the example
# application on its own against the installed package, and runs it.
# Usage: scripts/run_example.sh [options of the example application]
#   for instance: scripts/run_example.sh --threads 2 --repeats 50
# The model is MobileNetV1; MORVIK_EXAMPLE_MODEL names another of the
# tooling's models (morvik_write_example_model --list), for instance
#   MORVIK_EXAMPLE_MODEL=resnet18 scripts/run_example.sh
# Everything goes to build/example (MORVIK_BUILD_ROOT replaces build/).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
JOBS=${JOBS:-$(nproc)}
OUT=${MORVIK_BUILD_ROOT:-$ROOT/build}/example
"$ROOT/scripts/install_deps.sh" example

mkdir -p "$OUT"
# Runs a step quietly; on failure shows the end of its log.
step() {
  local name=$1; shift
  echo "=== $name"
  if ! "$@" > "$OUT/$name.log" 2>&1; then
    tail -30 "$OUT/$name.log"
    echo "step '$name' failed (log: $OUT/$name.log)"
    exit 1
  fi
}

step configure cmake -S "$ROOT" -B "$OUT/library" -DCMAKE_BUILD_TYPE=Release \
  -DMORVIK_BUILD_TESTS=OFF -DMORVIK_BUILD_BENCHMARKS=OFF -DMORVIK_BUILD_EXAMPLES=OFF
step build cmake --build "$OUT/library" -j "$JOBS" \
  --target morvik_dizir_api_shared_dranex morvik_write_example_model
step install cmake --install "$OUT/library" --prefix "$OUT/prefix"
step model "$OUT/library/tools/morvik_write_example_model" "$OUT/model.nb" ${MORVIK_EXAMPLE_MODEL:-}
step configure-example cmake -S "$ROOT/examples" -B "$OUT/app" -DCMAKE_PREFIX_PATH="$OUT/prefix"
step build-example cmake --build "$OUT/app" -j "$JOBS"

echo "=== run: $OUT/app/morvik_run_model $OUT/model.nb $*"
"$OUT/app/morvik_run_model" "$OUT/model.nb" "$@"
