#!/usr/bin/env bash
# Compares the dynamic symbols a shared library defines with an expected
# list (demangled names, one a line; blank lines and lines starting with #
# are ignored). Any symbol missing or extra fails, and the difference is
# printed.
# Usage: scripts/check_exports.sh NM LIBRARY EXPECTED_LIST
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 NM LIBRARY EXPECTED_LIST" >&2
  exit 2
fi
nm_tool=$1 library=$2 expected=$3
actual_list=$(mktemp) expected_list=$(mktemp)
trap 'rm -f "$actual_list" "$expected_list"' EXIT

# "address type name": the name may hold blanks.
"$nm_tool" -D --defined-only -C "$library" | sed -E 's/^[0-9a-fA-F]+ [A-Za-z] //' \
  | LC_ALL=C sort -u > "$actual_list"
grep -v -e '^#' -e '^[[:space:]]*$' "$expected" | LC_ALL=C sort -u > "$expected_list"

if diff -u --label expected --label exported "$expected_list" "$actual_list"; then
  echo "$(wc -l < "$actual_list") exported symbols, as expected"
else
  echo "the exported symbols of $library differ from $expected" \
       "(lines with - are missing, lines with + are not part of the interface)"
  exit 1
fi
