#!/usr/bin/env bash
# Runs a command in which 32-bit programs run under qemu-i386 (user-mode emulation), for
# machines whose kernel cannot run 32-bit code: a binfmt_misc instance private to a new user
# namespace (Linux 6.7 and later) hands every 32-bit ELF to qemu-i386, so nothing of the
# machine's own changes. Every 32-bit process also loads qemu-fixes.so (see there).
#   scripts/emulate-i386.sh BUILD_DIR COMMAND...
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
build=$(mkdir -p "$1" && cd "$1" && pwd)
shift
fixes=$build/qemu-fixes/qemu-fixes.so
if [ ! -e "$fixes" ] || [ "$here/qemu-fixes.c" -nt "$fixes" ]; then
  mkdir -p "$build/qemu-fixes"
  gcc -m32 -O2 -fPIC -shared -nostdlib -ffreestanding -fno-stack-protector -Wall -Wextra \
    -Werror -o "$fixes.tmp" "$here/qemu-fixes.c"
  mv "$fixes.tmp" "$fixes"
fi
# Only qemu reads QEMU_SET_ENV; the guest alone gets the library, not qemu itself.
export QEMU_SET_ENV=LD_PRELOAD=$fixes
export PV_IN_EMULATION=1
exec unshare --user --map-root-user --mount bash -c '
  set -e
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  magic="\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00"
  mask="\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff"
  echo ":pv-i386:M::$magic:$mask:/usr/bin/qemu-i386:F" >/proc/sys/fs/binfmt_misc/register
  exec "$@"' emulate-i386 "$@"
