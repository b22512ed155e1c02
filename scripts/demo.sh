#!/usr/bin/env bash
# make demo: a whole installation of the demo product from two disks under Wine.
# With a display ($DISPLAY) and a terminal, the setup runs on the user's screen and the user
# answers, and a product started at the end stays until the user closes it; otherwise it runs in a private Xvfb, the robot answers every question with its
# default and swaps disk 2 in at the prompt, and screenshots land in build/demo/.
#   scripts/demo.sh BUILD_DIR
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
root=$(dirname "$here")
build=$(cd "$1" && pwd)
export PV_ARCH_FILE=$build/test-arch.env
. "$here/wine-loader.sh"
wintest=$build/wintest-$PV_TEST_ARCH
sets=$wintest/e2e
demo=$build/demo
[ -e "$sets/setup/disk1/SETUP.EXE" ] || { echo "demo: no disks in $sets (make wintest)" >&2; exit 1; }

if [ -n "${DISPLAY:-}" ] && [ -t 0 ] && [ -z "${PV_DEMO_ROBOT:-}" ]; then
  export PV_USE_DISPLAY=1 PV_DEMO_MODE=user
else
  export PV_DEMO_MODE=robot
  unset PV_USE_DISPLAY
fi
rm -rf "$demo"
mkdir -p "$demo"
cp -r "$sets/setup/disk1" "$sets/setup/disk2" "$sets/setup"/disk*.img "$demo/"
echo "The demo disks (SETUP.EXE and the product's volumes, made by pictdisk):"
for d in "$demo"/disk*/; do
  d=${d%/}
  for f in "$d"/*; do printf '  %s/%-14s %9d bytes\n' "$(basename "$d")" "$(basename "$f")" "$(stat -c %s "$f")"; done
done
echo "The same disks as 1.44 MB floppy images (FAT12, made with mtools):"
for img in "$demo"/disk*.img; do
  label=$(mdir -i "$img" :: 2>/dev/null | sed -n 's/^ Volume in drive : is //p')
  free=$(mdir -i "$img" :: 2>/dev/null | sed -n 's/^ *\([0-9 ]*\) bytes free.*/\1/p')
  printf '  %s  label "%s", %s bytes free\n' "$img" "$label" "$free"
done
cat <<EOT
  To write one to a floppy (check the drive's device first; this overwrites the disk):
    dd if=$demo/disk1.img of=/dev/fd0 bs=512 conv=fsync
  To try the set in a virtual machine with a floppy drive, attach disk1.img as its floppy,
  run A:\SETUP.EXE and change to disk2.img at the prompt; with QEMU:
    qemu-system-i386 ... -drive file=$demo/disk1.img,if=floppy,format=raw
    (then in the monitor, at the prompt: change floppy0 $demo/disk2.img)
EOT
if [ "$PV_TEST_ARCH" = i686 ]; then
  echo "(The product's own SETUP.EXE, $build/win32/SETUP.exe, under $PV_TEST_LOADER.)"
else
  echo "(This machine cannot run 32-bit code: the demo runs under $PV_TEST_LOADER."
  echo " The product's 32-bit SETUP.EXE is $build/win32/SETUP.exe.)"
fi
exec bash "$here/winebench.sh" "$build" bash "$here/demo-run.sh" "$build" "$wintest" "$demo"
