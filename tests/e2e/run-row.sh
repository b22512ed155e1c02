#!/usr/bin/env bash
# One end-to-end row, inside the Wine bench:
#   run-row.sh DISK_SET ROBOT SHOT_DIR STEP...
# Drive A: becomes a fresh copy of the set's disk 1, the robot's clean.txt removes what
# earlier runs installed, then each STEP runs: a scenario file for the robot, or
# `list-uninstallers`, which checks that Wine's uninstaller lists Pictavorn, or
# `installed-equal`, which compares every installed file with the product's byte for byte.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
set_dir=$(readlink -f "$1")
robot=$2
shots=$3
shift 3
. "$here/../../scripts/wine-loader.sh"
: "${WINEPREFIX:?run inside scripts/winebench.sh}"

winpath() { echo "Z:${1//\//\\}"; }

# The drive is a folder of its own, so that a scenario can change the disk in it.
drive=$(dirname "$set_dir")/drive-a
rm -rf "$drive"
cp -r "$set_dir/disk1" "$drive"
ln -sfn "$drive" "$WINEPREFIX/dosdevices/a:"
export PV_DISKS=$(winpath "$set_dir")
# The folder of all sets: worn copies (worn-disks.sh) and the set without a record.
export PV_SETS=$(winpath "$(dirname "$set_dir")")

robot_run() {
  bash "$here/../robot/serve-shots.sh" "$shots" "$here/../../scripts/wine-run" "$robot" "$1"
}

robot_run "$here/clean.txt"
for step in "$@"; do
  case "$step" in
    */list-uninstallers)
      listed=$("$PV_WINE" uninstaller --list 2>/dev/null | tr -d '\r')
      echo "wine uninstaller --list:"
      echo "$listed" | sed 's/^/  /'
      grep -q '|||Pictavorn$' <<<"$listed" || { echo "Pictavorn is not listed"; exit 1; }
      ;;
    */installed-equal)
      # The main program under the setup's name, help files in the Windows Help folder.
      product=$(dirname "$set_dir")/product
      dest=$(find "$WINEPREFIX/drive_c/Program Files" -maxdepth 1 -iname pictavorn)
      help=$(find "$WINEPREFIX/drive_c/windows" -maxdepth 1 -iname help)
      first=1
      while read -r line; do
        case "$line" in ''|'#'*) continue ;; esac
        name=$(basename "$line")
        if [ $first = 1 ]; then
          installed=$(find "$dest" -maxdepth 1 -iname Pictavorn.Exe)
          first=0
        elif [[ ${name^^} == *.HLP ]]; then
          installed="$help/$name"
        else
          installed="$dest/$name"
        fi
        cmp "$product/$line" "$installed" || { echo "$name is not installed as made"; exit 1; }
      done <"$product/product.txt"
      echo "every file of the product installed byte for byte"
      ;;
    *) robot_run "$step" ;;
  esac
done
