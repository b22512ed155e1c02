#!/usr/bin/env bash
# Decides, once per build folder, which Windows build the tests run and with which Wine
# loader, and writes the decision to BUILD/test-arch.env; every later step (the Windows
# build, the bench, wine-run, the end-to-end rows, the demo) reads it from there.
#   scripts/test-arch.sh BUILD_DIR
# The decision comes from starting a real 32-bit Windows program under wine32, after the
# dependencies are installed. Where that works, the tests run the product's own i686 build;
# where the kernel cannot run 32-bit code, a 64-bit build of the same sources under wine64.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
build=$(mkdir -p "$1" && cd "$1" && pwd)
decision=$build/test-arch.env
if [ -e "$decision" ]; then
  . "$decision"
  echo "Windows tests: $PV_TEST_ARCH build under $PV_TEST_LOADER (decided before: $decision)"
  exit 0
fi

probe=$build/arch-probe
rm -rf "$probe"
mkdir -p "$probe"
i686-w64-mingw32-gcc -O2 -s -o "$probe/arch-probe.exe" "$here/arch-probe.c"

wine_version=$(/usr/lib/wine/wine64 --version 2>/dev/null || echo "Wine")
candidate() { # ARCH
  if [ "$1" = i686 ]; then
    cat <<END
PV_TEST_ARCH=i686
PV_WINE=/usr/lib/wine/wine
PV_WINEARCH=win32
PV_TEST_LOADER="wine32 (/usr/lib/wine/wine, $wine_version)"
END
  else
    cat <<END
PV_TEST_ARCH=x86_64
PV_WINE=/usr/lib/wine/wine64
PV_WINEARCH=win64
PV_TEST_LOADER="wine64 (/usr/lib/wine/wine64, $wine_version), the 64-bit build of the same sources: this machine cannot run 32-bit code"
END
  fi
}

# The probe runs in the bench's own prefix for i686, which the tests then go on using; a
# kernel without 32-bit support fails it at once, one that faults later hits the timeout.
candidate i686 >"$probe/i686.env"
echo "test-arch: starting a 32-bit Windows program under wine32 (the first run makes the Wine prefix)"
status=0
PV_ARCH_FILE=$probe/i686.env timeout -k 10 300 \
  bash "$here/winebench.sh" "$build" "$here/wine-run" "$probe/arch-probe.exe" \
  >"$probe/output.txt" 2>&1 || status=$?
if [ "$status" = 42 ] && grep -q '^arch-probe: a 32-bit Windows program ran' "$probe/output.txt"; then
  cp "$probe/i686.env" "$decision.tmp"
else
  echo "test-arch: the 32-bit program did not run (exit $status):"
  sed 's/^/  /' "$probe/output.txt" | tail -5
  rm -rf "$build/wineprefix-i686"
  candidate x86_64 >"$decision.tmp"
fi
mv "$decision.tmp" "$decision"
. "$decision"
echo "Windows tests: $PV_TEST_ARCH build under $PV_TEST_LOADER (decided now: $decision)"
