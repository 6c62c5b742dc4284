#!/usr/bin/env bash
# Units built with the dot-product instructions (*_dotprod.cc) may define
# no weak or inline symbol: the linker may keep such a copy for every
# caller, and a core without the instructions would then meet them outside
# the capability check. Only their own entries (strong symbols) are allowed.
# Usage: scripts/check_dotprod_units.sh NM OBJECT...
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 NM OBJECT..." >&2
  exit 2
fi
nm_tool=$1
shift
units=0 bad=0
for obj in "$@"; do
  case "$obj" in *_dotprod.cc.o) ;; *) continue ;; esac
  units=$((units + 1))
  # Weak (W, V) and unique (u) definitions, without the exception
  # personality reference every C++ unit carries.
  shared=$("$nm_tool" -C --defined-only "$obj" | awk '$2 ~ /^[WVu]$/' |
           grep -v 'DW.ref.__gxx_personality_v0' || true)
  if [ -n "$shared" ]; then
    echo "$obj defines symbols another unit may share:"
    echo "$shared"
    bad=1
  fi
done
if [ "$units" -eq 0 ]; then
  echo "no *_dotprod.cc objects given"
  exit 1
fi
[ "$bad" -eq 0 ] && echo "$units dot-product units keep their helpers to themselves"
exit $bad
