#!/usr/bin/env bash
# The rows of disk-counts.txt, inside the Wine bench:
#   disk-counts.sh PICTDISK SETUP_EXE WORK_DIR ROBOT SHOT_DIR
# A product that fits is laid out without a warning on the fewest disks that hold it, and its
# SETUP.EXE says how many and how long the archive is; the real setup then asks for disks 2 to
# N in turn and for no other, installs every file byte for byte (run-row.sh), and the last
# percentage its copying meter draws is 100. A product that needs more than four disks is
# refused with the count, and nothing is written.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
pictdisk=$1 setup=$2 work=$3 robot=$4 shots=$5
: "${WINEPREFIX:?run inside scripts/winebench.sh}"
rm -rf "$work"
mkdir -p "$work"
status=0
fail() { echo "FAIL $name: $*"; status=1; }

# Bytes that no encoder shrinks, the same at every run: Perl's generator from a fixed seed.
noise() { # FILE BYTES SEED
  perl -e 'srand($ARGV[1]); binmode STDOUT;
    for (my $n = $ARGV[0]; $n > 0; $n -= 65536) {
      print pack("C*", map { int rand 256 } 1 .. ($n < 65536 ? $n : 65536));
    }' "$2" "$3" >"$1"
}

# The user at every question: the default, disks 2 to N swapped into drive A: at their
# prompts, No at the end. A prompt that does not come, or one more, stops the run.
scenario() { # DISKS
  echo 'run A:\SETUP.EXE'
  echo 'window "Destination Directory"'
  echo 'key return'
  echo 'window "License Agreement"'
  echo 'key return'
  for ((d = 2; d <= $1; d++)); do
    echo "window \"Pictavorn\" #32770 \"Please Insert Disk number $d\""
    echo "delete A:\\Pictavor.00$((d - 1))"
    echo "copy \${PV_DISKS}\\disk$d\\Pictavor.00$d A:\\Pictavor.00$d"
    echo 'press 1'
    echo 'gone'
  done
  echo 'window "Program Group"'
  echo 'key return'
  echo 'window "Pictavorn" #32770 "Pictavorn has been successfully installed.\r\n\r\nDo you wish to run Pictavorn?"'
  echo 'press 7'
  echo 'exit 0'
}

# Wine's font trace: the percentages drawn as text go into FILE, one a line; the trace's other
# lines (and the font metrics some of them list) are dropped, the rest goes on to standard
# error.
trace_filter() { # FILE
  awk -v out="$1" '
    /ExtTextOut/ { if (match($0, /L"[0-9]+%"/)) print substr($0, RSTART + 2, RLENGTH - 4) >out; next }
    /^[0-9a-f]+:trace:/ || /^[ \t]+(-+|[A-Za-z]+ += .*)$/ { next }
    { print >"/dev/stderr" }'
}

# The percentages that the setup draws, as Wine's font trace shows its text output: the
# copying meter's run, then the unpacking meter's, each rising. Prints the last of each run.
run_ends() { # FILE
  awk 'NR > 1 && $1 < last { print last } { last = $1 } END { if (NR) print last }' "$1"
}

seed=0
while IFS='|' read -r name bytes expect; do
  name=$(echo $name)
  [ -z "$name" ] || [ "${name:0:1}" = "#" ] && continue
  bytes=$(echo $bytes) expect=$(echo $expect)
  seed=$((seed + 1))
  dir=$work/$name
  mkdir -p "$dir/product"
  # A main program and one further file.
  noise "$dir/product/Pictavorn.Exe" 100000 "$seed"
  noise "$dir/product/Pictures.dat" $((bytes - 100000)) "$((seed + 100))"
  printf 'Pictavorn.Exe\nPictures.dat\n' >"$dir/product/product.txt"
  echo "== $name: $bytes bytes"
  if "$pictdisk" build "$dir/product/product.txt" --setup "$setup" --out "$dir/set" \
    >"$dir/pictdisk.log" 2>&1; then
    code=0
  else
    code=$?
  fi
  sed 's/^/   /' "$dir/pictdisk.log"
  grep -q warning "$dir/pictdisk.log" && fail "pictdisk warns"
  case "$expect" in
    refused*)
      [ $code = 1 ] || fail "exit code $code, not 1"
      grep -qF -- "${expect#refused }" "$dir/pictdisk.log" || fail "no message '${expect#refused }'"
      [ ! -e "$dir/set" ] || fail "it wrote $dir/set"
      continue
      ;;
  esac
  [ $code = 0 ] || { fail "exit code $code"; continue; }
  disks=$(find "$dir/set" -maxdepth 1 -name 'disk*' -type d | wc -l)
  [ "$disks" = "$expect" ] || fail "$disks disks, not $expect"
  archive=$(cat "$dir/set"/disk*/Pictavor.00* | wc -c)
  "$pictdisk" list "$dir/set/disk1/SETUP.EXE" | head -n 1 | sed 's/^/   list: /'
  "$pictdisk" list "$dir/set/disk1/SETUP.EXE" |
    grep -qF "DiskCount $expect, ExpectedArchiveSize $archive," ||
    fail "its SETUP.EXE does not say DiskCount $expect, ExpectedArchiveSize $archive"

  scenario "$expect" >"$dir/install.txt"
  : >"$dir/meter.txt"
  # Standard error through the filter, standard output as it is.
  if { WINEDEBUG=trace+font bash "$here/run-row.sh" "$dir/set" "$robot" "$shots" \
    "$dir/install.txt" "$here/installed-equal" 2>&1 1>&3 3>&- | trace_filter "$dir/meter.txt"; } 3>&1
  then
    :
  else
    fail "the setup did not install the set from its $expect disk(s)"
  fi
  ends=$(run_ends "$dir/meter.txt" | tr '\n' ' ')
  echo "   meter: $(wc -l <"$dir/meter.txt") draws; the copying run ends at, then the unpacking run: $ends"
  [ "$ends" = "100 100 " ] || fail "the meters end at $ends, not 100 100"
done <"$here/disk-counts.txt"
[ $status = 0 ] && echo "every product as expected"
exit $status
