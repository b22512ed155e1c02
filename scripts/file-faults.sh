#!/usr/bin/env bash
# The table of file operations failing in turn (wine_package's EveryFileOperationFailingInTurn),
# from ctest's log: how each run ended.
#   scripts/file-faults.sh LASTTEST_LOG
log=$1
[ -f "$log" ] || exit 0
grep -a '^file faults' "$log" | tr -d '\r' | sed 's/^file faults | /  /'
