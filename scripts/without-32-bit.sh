#!/usr/bin/env bash
# Runs a command where 32-bit code cannot run (see without-32-bit.c), for trying the Windows
# tests' 64-bit fallback on a machine that runs 32-bit code:
#   scripts/without-32-bit.sh make test BUILD=build-no32
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
helper=${TMPDIR:-/tmp}/pv-without-32-bit-$(id -u)
if [ ! -x "$helper" ] || [ "$here/without-32-bit.c" -nt "$helper" ]; then
  gcc -O2 -Wall -Wextra -Werror -o "$helper.tmp" "$here/without-32-bit.c"
  mv "$helper.tmp" "$helper"
fi
exec "$helper" "$@"
