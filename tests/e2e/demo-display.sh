#!/usr/bin/env bash
# `make demo` on a display, inside the Wine bench, whose Xvfb stands in for the user's screen
# and the robot for the user's keys:
#   demo-display.sh BUILD_DIR WINTEST_DIR WORK_DIR ROBOT SHOT_DIR
# The demo starts the setup; the user answers every question and Yes at the end. The product
# must then still be on the screen after the setup has ended, and the demo must wait for the
# user to close it before it prints its summary (and, in `make demo`, ends Wine).
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
root=$(dirname "$(dirname "$here")")
build=$1 wintest=$2 work=$3 robot=$4 shots=$5
: "${WINEPREFIX:?run inside scripts/winebench.sh}"
rm -rf "$work"
mkdir -p "$work/demo"
cp -r "$wintest/e2e/setup/disk1" "$wintest/e2e/setup/disk2" "$work/demo/"
log=$work/demo.log
winpath() { echo "Z:${1//\//\\}"; }
export PV_DISKS=$(winpath "$work/demo")
robot_run() {
  bash "$here/../robot/serve-shots.sh" "$shots" "$root/scripts/wine-run" "$robot" "$here/$1"
}
# Waits until the demo's output holds TEXT, or the demo has ended.
wait_for() { # TEXT
  for _ in $(seq 600); do
    grep -qF "$1" "$log" && return 0
    kill -0 "$demo" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
status=0
fail() { echo "FAIL: $*"; status=1; }

# The user's terminal: a pipe that stays open and says nothing.
mkfifo "$work/terminal"
exec 4<>"$work/terminal"
PV_DEMO_MODE=user bash "$root/scripts/demo-run.sh" "$build" "$wintest" "$work/demo" \
  <"$work/terminal" >"$log" 2>&1 &
demo=$!

robot_run demo-user.txt || fail "the setup did not run to the success question"
wait_for "Pictavorn runs on your screen" || fail "the demo did not see the product running"
robot_run demo-product.txt || fail "the product's window is not on the screen"
grep -q "Pictavorn was installed into" "$log" && fail "the demo ended while the product ran"
robot_run demo-product-close.txt || fail "the product's window did not close"
for _ in $(seq 300); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$demo" 2>/dev/null; then
  fail "the demo goes on after the product's window closed"
  kill "$demo"
fi
wait "$demo" || fail "the demo failed"
exec 4>&-
sed 's/^/   demo: /' "$log"
grep -q "Pictavorn was installed into" "$log" || fail "no summary after the product ended"
[ $status = 0 ] && echo "the product stayed until it was closed; then the demo ended"
exit $status
