#!/usr/bin/env bash
# The installation's time as the timing row (e2e_check_time) measured it, from ctest's log:
# the robot's `elapsed` lines, grouped by name, in the order the runs came.
#   scripts/install-time.sh LASTTEST_LOG
log=$1
[ -f "$log" ] || exit 0
figures=$(sed -n 's/.*robot: elapsed \(.*\) \(-\{0,1\}[0-9][0-9]*\) ms.*/\1|\2/p' "$log" | tr -d '\r')
[ -n "$figures" ] || exit 0
echo "Installation, copying dialog opened to group dialog opened (e2e_check_time: the setup under test, full demo product, both volumes in the drive):"
awk -F'|' '!($1 in runs) {order[++n] = $1} {runs[$1] = runs[$1] (runs[$1] ? ", " : "") $2 " ms"}
  END {for (i = 1; i <= n; i++) printf "  %s: %s\n", order[i], runs[order[i]]}' <<<"$figures"
