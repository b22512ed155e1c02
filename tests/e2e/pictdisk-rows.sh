#!/usr/bin/env bash
# The rows of pictdisk-rows.txt, inside the Wine bench:
#   pictdisk-rows.sh PICTDISK SETUP_EXE PRODUCT_TXT WORK_DIR ROBOT SHOT_DIR
# A refused row must print its message and leave no output; a row that installs is laid out,
# installed by the real setup through the robot (run-row.sh), and every installed file is
# compared with the product's.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
pictdisk=$1 setup=$2 product=$3 work=$4 robot=$5 shots=$6
: "${WINEPREFIX:?run inside scripts/winebench.sh}"
rm -rf "$work"
mkdir -p "$work"
status=0
fail() { echo "FAIL $name: $*"; status=1; }

# The product's files as the description lists them: the main program first.
mapfile -t files < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$product")
pdir=$(dirname "$product")
# A path of the prefix as Wine finds it: without regard to case.
in_prefix() { # DIR NAME
  find "$1" -maxdepth 1 -iname "$2" 2>/dev/null | head -n 1
}

check_installed() {
  local f name target dest helpdir
  dest=$(in_prefix "$(in_prefix "$WINEPREFIX/drive_c" "Program Files")" Pictavorn)
  helpdir=$(in_prefix "$(in_prefix "$WINEPREFIX/drive_c" windows)" Help)
  [ -n "$dest" ] || { fail "no C:\Program Files\Pictavorn"; return; }
  cmp -s "$pdir/${files[0]}" "$(in_prefix "$dest" Pictavorn.Exe)" ||
    fail "Pictavorn.Exe differs or is missing"
  for f in "${files[@]:1}"; do
    name=$(basename "$f")
    case "${name,,}" in *.hlp) target=$helpdir ;; *) target=$dest ;; esac
    cmp -s "$pdir/$f" "$(in_prefix "$target" "$name")" || fail "$name differs or is missing"
  done
  [ -z "$(in_prefix "$dest" Pictavor._MQ)" ] || fail "the archive is still there"
  echo "   installed: ${#files[@]} files byte-equal"
}

while IFS='|' read -r name options expect; do
  name=$(echo $name)
  [ -z "$name" ] || [ "${name:0:1}" = "#" ] && continue
  expect=$(echo $expect)
  out=$work/$name
  echo "== $name: pictdisk build ...$options"
  # shellcheck disable=SC2086
  if "$pictdisk" build "$product" --setup "$setup" --out "$out" $options >"$work/$name.log" 2>&1; then
    code=0
  else
    code=$?
  fi
  sed 's/^/   /' "$work/$name.log"
  case "$expect" in
    refused*)
      message=${expect#refused }
      [ $code = 1 ] || fail "exit code $code, not 1"
      grep -qF -- "$message" "$work/$name.log" || fail "no message '$message'"
      [ ! -e "$out" ] || fail "it wrote $out"
      ls -A "$work" | grep -q pictdisk && fail "it left its staging folder"
      continue
      ;;
  esac
  [ $code = 0 ] || { fail "exit code $code"; continue; }
  set_dir=$out
  if [ "$expect" = "installs from-images" ]; then
    # The set as the images carry it: each image's files taken out with mcopy.
    set_dir=$work/$name-from-images
    for img in "$out"/disk*.img; do
      d=$(basename "$img" .img)
      mkdir -p "$set_dir/$d"
      mcopy -i "$img" -n -m '::*' "$set_dir/$d/"
      echo "   $d.img: $(ls "$set_dir/$d" | tr '\n' ' ')"
    done
  fi
  if bash "$here/run-row.sh" "$set_dir" "$robot" "$shots" "$here/install-defaults.txt"; then
    check_installed
  else
    fail "the setup did not install the set"
  fi
done <"$here/pictdisk-rows.txt"
[ $status = 0 ] && echo "every row as expected"
exit $status
