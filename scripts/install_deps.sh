#!/usr/bin/env bash
# Installs the Debian packages the builds and tests need, when any is missing.
# Usage: scripts/install_deps.sh [example]
#   example: only what building the library and the example application needs.
set -euo pipefail
BUILD_PACKAGES=(cmake make g++ libsimde-dev libflatbuffers-dev flatbuffers-compiler)
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev
               g++-aarch64-linux-gnu qemu-user
               clang libclang-rt-14-dev libomp-14-dev)
# llvm-mca of benchmarks/mca_*.sh.
MCA_PACKAGES=(llvm-14)
case "${1:-all}" in
  example) PACKAGES=("${BUILD_PACKAGES[@]}") ;;
  all) PACKAGES=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${MCA_PACKAGES[@]}") ;;
  *) echo "usage: $0 [example]" >&2; exit 2 ;;
esac
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
