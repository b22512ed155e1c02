#!/usr/bin/env bash
# Decides, once per build folder, which Windows build the tests run and with which Wine
# loader, and writes the decision to BUILD/test-arch.env; every later step (the Windows
# build, the bench, wine-run, the end-to-end rows, the demo) reads it from there.
#   scripts/test-arch.sh BUILD_DIR
# The decision comes from starting a real 32-bit Windows program under wine32, after the
# dependencies are installed. Where that works, the tests run the product's own i686 build.
# Where the kernel cannot run 32-bit code, a 64-bit build of the same sources under wine64 (or,
# with PV_TRY_EMULATION=1, the i686 build under wine32 through qemu-i386 if a 32-bit program
# runs that way; see scripts/emulate-i386.sh).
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
PV_TEST_LOADER="wine32 (/usr/lib/wine/wine, $wine_version), natively"
END
  elif [ "$1" = i686-emulated ]; then
    # Wine's own services run natively in a 64-bit prefix; only the programs under test
    # are 32-bit, and emulated.
    cat <<END
PV_TEST_ARCH=i686
PV_WINE=/usr/lib/wine/wine
PV_WINE_BOOT=/usr/lib/wine/wine64
PV_WINEARCH=win64
PV_EMULATE=qemu-i386
PV_TEST_LOADER="wine32 (/usr/lib/wine/wine, $wine_version) through qemu-i386 ($(qemu-i386 --version | head -1)), emulated: this machine's kernel cannot run 32-bit code"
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
probe_run() { # KIND: 0 when a 32-bit program ran with the loader KIND
  candidate "$1" >"$probe/$1.env"
  local status=0
  PV_ARCH_FILE=$probe/$1.env timeout -k 10 300 \
    bash "$here/winebench.sh" "$build" "$here/wine-run" "$probe/arch-probe.exe" \
    >"$probe/$1.txt" 2>&1 || status=$?
  if [ "$status" = 42 ] && grep -q '^arch-probe: a 32-bit Windows program ran' "$probe/$1.txt"; then
    cp "$probe/$1.env" "$decision.tmp"
    return 0
  fi
  echo "test-arch: the 32-bit program did not run with $1 (exit $status):"
  sed 's/^/  /' "$probe/$1.txt" | tail -5
  rm -rf "$build/wineprefix-i686"
  return 1
}

echo "test-arch: starting a 32-bit Windows program under wine32 (the first run makes the Wine prefix)"
# Emulation only when asked for (PV_TRY_EMULATION=1): under qemu-i386 7.2 the end-to-end
# rows and most tests pass, but wine_shell crashes or hangs, so it is not dependable yet.
if ! probe_run i686; then
  if [ -n "${PV_TRY_EMULATION:-}" ] && echo "test-arch: trying wine32 through qemu-i386" &&
    PV_NEED_QEMU=1 bash "$here/install-deps.sh" && probe_run i686-emulated; then
    :
  else
    candidate x86_64 >"$decision.tmp"
  fi
fi
mv "$decision.tmp" "$decision"
. "$decision"
echo "Windows tests: $PV_TEST_ARCH build under $PV_TEST_LOADER (decided now: $decision)"
