#!/usr/bin/env bash
# Installs the library from a build tree into a fresh prefix, builds the
# example application on its own against the installed package, and runs it
# on the example model.
# Usage: install_test.sh CMAKE BUILD_DIR EXAMPLE_SOURCE WORK_DIR MODEL_TOOL
set -euo pipefail
cmake_cmd=$1 build=$2 example=$3 work=$4 tool=$5
rm -rf "$work"
mkdir -p "$work"
"$cmake_cmd" --install "$build" --prefix "$work/prefix" > "$work/install.log"

# Only the library, the public headers and the package files are installed.
(cd "$work/prefix" && find . -type f | LC_ALL=C sort) > "$work/files"
expected="./include/morvik_zent/morvik_activation.h
./include/morvik_zent/morvik_api.h
./include/morvik_zent/morvik_model_type.h
./include/morvik_zent/morvik_place.h
./include/morvik_zent/morvik_power_mode.h"
if [ "$(grep include/ "$work/files")" != "$expected" ]; then
  echo "installed headers differ:"; cat "$work/files"; exit 1
fi
grep -q '/libmorvik_dizir_api_shared_dranex.so$' "$work/files"
grep -q '/cmake/morvik_zent/morvik_zentConfig.cmake$' "$work/files"

"$cmake_cmd" -S "$example" -B "$work/example" -DCMAKE_PREFIX_PATH="$work/prefix" \
  > "$work/configure.log"
"$cmake_cmd" --build "$work/example" > "$work/build.log"
"$tool" "$work/model.nb"
"$work/example/morvik_run_model" "$work/model.nb" --repeats 1 | tee "$work/run.log"
grep -q 'output 0 "image": shape {1, 3, 224, 224}' "$work/run.log"
