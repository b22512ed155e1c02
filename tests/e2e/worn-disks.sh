#!/usr/bin/env bash
# Worn copies of a disk set, for the rows of damaged disks:
#   worn-disks.sh SET OUT WITHOUT_RECORD
# OUT/start, OUT/middle, OUT/last hold both volumes with 20 bytes inverted at the start and in
# the middle, or the last byte inverted; OUT/other holds volumes of the right length with
# other contents (another product's disks); OUT/record/SETUP.EXE has the 16 bytes in front of its
# table (where the integrity record ends) inverted. WITHOUT_RECORD becomes the set as made
# before the integrity record: SETUP.EXE with the table alone appended, its configuration
# block not saying that the set has a record.
set -euo pipefail
set_dir=$1
out=$2
plain=$3
export LC_ALL=C
rm -rf "$out"
mkdir -p "$out"/{start,middle,last,other,record}

# invert FILE OFFSET COUNT
invert() {
  local format="" byte
  for byte in $(od -An -tx1 -v -j "$2" -N "$3" "$1"); do
    format+=$(printf '\\x%02x' $((0xff ^ 0x$byte)))
  done
  printf "$format" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

for disk in 1 2; do
  volume="$set_dir/disk$disk/Pictavor.00$disk"
  size=$(stat -c %s "$volume")
  for wear in start middle last other; do
    copy="$out/$wear/Pictavor.00$disk"
    case $wear in
      start) cp "$volume" "$copy"; invert "$copy" 0 20 ;;
      middle) cp "$volume" "$copy"; invert "$copy" $((size / 2)) 20 ;;
      last) cp "$volume" "$copy"; invert "$copy" $((size - 1)) 1 ;;
      other) tr '\000-\377' '\001-\377\000' <"$volume" >"$copy" ;;
    esac
  done
done

# The table is the last 5 + 28 x N bytes; the record in front of it ends with its check, its
# length and an 8-byte signature.
table_size() {
  local size count
  size=$(stat -c %s "$1")
  count=$(od -An -tu1 -j $((size - 5)) -N 1 "$1" | tr -d ' ')
  echo $((5 + 28 * count))
}

setup="$set_dir/disk1/SETUP.EXE"
worn_setup="$out/record/SETUP.EXE"
cp "$setup" "$worn_setup"
invert "$worn_setup" $(($(stat -c %s "$setup") - $(table_size "$setup") - 16)) 16

rm -rf "$plain"
cp -r "$set_dir" "$plain"
setup="$plain/disk1/SETUP.EXE"
size=$(stat -c %s "$setup")
table=$(table_size "$setup")
record=$(od -An -tu4 -j $((size - table - 12)) -N 4 "$setup" | tr -d ' ')
{ head -c $((size - table - record)) "$setup"; tail -c "$table" "$setup"; } >"$setup.new"
mv "$setup.new" "$setup"
# The configuration block (behind its signature: the version, the disk count, the expected
# archive size, the code page, then the flags) says nothing of a record.
for at in $(grep -obUa 'Pictavorn-Setup' "$setup" | cut -d: -f1); do
  [ "$(od -An -tu4 -j $((at + 16)) -N 4 "$setup" | tr -d ' ')" = 2 ] || continue
  printf '\x00\x00\x00\x00' | dd of="$setup" bs=1 seek=$((at + 32)) conv=notrunc status=none
done
