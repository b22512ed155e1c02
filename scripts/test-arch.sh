#!/usr/bin/env bash
# Decides, once per build folder, which Windows build the tests run and with which Wine
# loader, and writes the decision to BUILD/test-arch.env; every later step (the Windows
# build, the bench, wine-run, the end-to-end rows, the demo) reads it from there.
#   scripts/test-arch.sh BUILD_DIR
# The decision comes from a clear answer only, after the dependencies are installed: a real
# 32-bit Windows program ran under wine32 (the tests run the product's own i686 build), or
# the kernel refused to run 32-bit code at all (a 64-bit build of the same sources under
# wine64, or, with PV_TRY_EMULATION=1, the i686 build under wine32 through qemu-i386 if a
# 32-bit program runs that way; see scripts/emulate-i386.sh). Any other failure (a timeout on
# a busy machine, a first wineboot gone wrong) decides nothing: it stops with what failed.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
build=$(mkdir -p "$1" && cd "$1" && pwd)
decision=$build/test-arch.env

# Whether this kernel runs 32-bit code: yes, no, or what else happened. wine32's loader is a
# 32-bit program, and its version needs no Wine prefix. A kernel without 32-bit support
# refuses to start it ("Exec format error"); one that filters 32-bit system calls kills it
# at its first (SIGSYS, as scripts/without-32-bit.sh does).
kernel_runs_32_bit() {
  local out status=0
  out=$(timeout -k 10 120 /usr/lib/wine/wine --version 2>&1) || status=$?
  if [ "$status" = 0 ]; then
    echo yes
  elif [ "$status" = $((128 + 31)) ] || grep -qi 'exec format error' <<<"$out"; then
    echo no
  else
    echo "/usr/lib/wine/wine --version ended with exit $status${out:+: $(tail -1 <<<"$out")}"
  fi
}

undecided() { # WHAT
  echo "test-arch: nothing decided: $1." >&2
  echo "test-arch: $decision is not written. Once that is mended (on a busy machine it may" \
    "pass by itself), run the same make command again; scripts/test-arch.sh $build probes alone." >&2
  exit 1
}

if [ -e "$decision" ]; then
  . "$decision"
  # A 64-bit decision stands while the kernel refuses 32-bit code; one taken on a kernel that
  # runs it came from a probe that failed for a passing reason, and is taken again.
  if [ "$PV_TEST_ARCH" = i686 ] || [ "$(kernel_runs_32_bit)" != yes ]; then
    echo "Windows tests: $PV_TEST_ARCH build under $PV_TEST_LOADER (decided before: $decision)"
    exit 0
  fi
  echo "test-arch: $decision says $PV_TEST_ARCH, but this kernel runs 32-bit code: probing again"
  rm -f "$decision"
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

# The probe runs in the bench's own prefix for i686, which the tests then go on using.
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
  local loader="wine32"
  [ "$1" = i686 ] || loader="wine32 through qemu-i386"
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    probe_failure="the 32-bit probe program did not end within 300 s under $loader"
  else
    probe_failure="the 32-bit probe program did not run under $loader (exit $status)"
  fi
  echo "test-arch: $probe_failure:"
  sed 's/^/  /' "$probe/$1.txt" | tail -5
  # The next try starts with a fresh prefix.
  rm -rf "$build/wineprefix-i686"
  return 1
}

kernel=$(kernel_runs_32_bit)
if [ "$kernel" = yes ]; then
  echo "test-arch: starting a 32-bit Windows program under wine32 (the first run makes the Wine prefix)"
  probe_run i686 || undecided "this kernel runs 32-bit code, but $probe_failure"
elif [ "$kernel" = no ]; then
  echo "test-arch: this kernel does not run 32-bit code"
  # Emulation only when asked for (PV_TRY_EMULATION=1): under qemu-i386 7.2 the end-to-end
  # rows and most tests pass, but wine_shell crashes or hangs, so it is not dependable yet.
  if [ -n "${PV_TRY_EMULATION:-}" ] && echo "test-arch: trying wine32 through qemu-i386" &&
    PV_NEED_QEMU=1 bash "$here/install-deps.sh" && probe_run i686-emulated; then
    :
  else
    candidate x86_64 >"$decision.tmp"
  fi
else
  undecided "whether this kernel runs 32-bit code is not known: $kernel"
fi
mv "$decision.tmp" "$decision"
. "$decision"
echo "Windows tests: $PV_TEST_ARCH build under $PV_TEST_LOADER (decided now: $decision)"
