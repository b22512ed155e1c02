#!/usr/bin/env bash
# The same sources give the same bytes: SETUP.EXE and the product's programs built again in a
# fresh folder at another path, and the demo disks laid out twice, compare equal by SHA-256.
#   check-reproducible.sh SOURCE_DIR WIN32_BUILD PICTDISK DEMO_DESCRIPTION WORK_DIR
set -euo pipefail
src=$1 win32=$2 pictdisk=$3 product=$4 work=$5
targets=(SETUP.exe Pictavorn.exe Uninstal.exe)
for t in "${targets[@]}"; do
  [ -f "$win32/$t" ] || { echo "missing: $win32/$t (run make win32)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
again=$work/win32-again
# Only the programs that ship, to keep the test short.
cmake -S "$src" -B "$again" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$again" -j 2 --target setup pictavorn_main pictavorn_uninstaller >/dev/null

status=0
same() { # NAME FILE1 FILE2
  local a b
  a=$(sha256sum <"$2" | cut -d' ' -f1)
  b=$(sha256sum <"$3" | cut -d' ' -f1)
  if [ "$a" = "$b" ]; then
    echo "same  $a  $1"
  else
    echo "DIFFERENT  $1: $a / $b"
    status=1
  fi
}
for t in "${targets[@]}"; do same "$t" "$win32/$t" "$again/$t"; done

"$pictdisk" build "$product" --setup "$win32/SETUP.exe" --out "$work/disks1" --images >/dev/null
"$pictdisk" build "$product" --setup "$again/SETUP.exe" --out "$work/disks2" --images >/dev/null
(cd "$work/disks1" && find . -type f | sort) >"$work/files1"
(cd "$work/disks2" && find . -type f | sort) >"$work/files2"
cmp -s "$work/files1" "$work/files2" || { echo "DIFFERENT file lists"; status=1; }
while read -r f; do same "disks/${f#./}" "$work/disks1/$f" "$work/disks2/$f"; done <"$work/files1"
[ $status = 0 ] && rm -rf "$work"
exit $status
