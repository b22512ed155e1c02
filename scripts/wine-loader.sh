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
export PV_ARCH_FILE PV_TEST_ARCH PV_WINE PV_TEST_LOADER
