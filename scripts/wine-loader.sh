# Sourced: the Wine loader and Windows build that scripts/test-arch.sh decided for this build
# folder. PV_ARCH_FILE names the decision (scripts/winebench.sh exports it); nothing here
# decides anything.
if [ -z "${PV_ARCH_FILE:-}" ] || [ ! -e "$PV_ARCH_FILE" ]; then
  echo "wine-loader: no test architecture decided (PV_ARCH_FILE='${PV_ARCH_FILE:-}');" \
    "run make wintest, or scripts/test-arch.sh BUILD" >&2
  return 1 2>/dev/null || exit 1
fi
. "$PV_ARCH_FILE"
export WINEARCH=$PV_WINEARCH
[ "$PV_TEST_ARCH" = i686 ] || export WINELOADER=$PV_WINE
# Where 32-bit programs are emulated, the prefix and Wine's own services are 64-bit and run
# natively; only the programs under test run under wine32 (see scripts/emulate-i386.sh).
PV_WINE_BOOT=${PV_WINE_BOOT:-$PV_WINE}
PV_EMULATE=${PV_EMULATE:-}
export PV_ARCH_FILE PV_TEST_ARCH PV_WINE PV_WINE_BOOT PV_EMULATE PV_TEST_LOADER
