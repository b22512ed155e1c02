#!/usr/bin/env bash
# One end-to-end row, inside the Wine bench:
#   run-row.sh DISK_SET ROBOT SHOT_DIR STEP...
# Drive A: becomes a fresh copy of the set's disk 1, the robot's clean.txt removes what
# earlier runs installed, then each STEP runs: a scenario file for the robot, or
# `list-uninstallers`, which checks that Wine's uninstaller lists Pictavorn, or
# `installed-equal`, which compares every installed file with the product's byte for byte, or
# `win95`, `win98`, `me`, `nt40` (before the scenarios), with which Wine reports that Windows
# version until the row ends, or `wininit-names-copy`, which checks that WININIT.INI has the
# uninstaller's copy deleted at the next start, by its short name.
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

# How the uninstaller's copy goes at the next start (uninstall.txt reads its report): through
# WININIT.INI on Windows 95, 98 and ME, by the system's own list elsewhere.
export PV_COPY_GOES="on the system's list of files to remove then"
wine_key='HKCU\Software\Wine'
version_before=
restore_version() {
  if [ -n "$version_before" ]; then
    "$PV_WINE" reg add "$wine_key" /v Version /d "$version_before" /f >/dev/null 2>&1
  else
    "$PV_WINE" reg delete "$wine_key" /v Version /f >/dev/null 2>&1 || true
  fi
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
    */win95 | */win98 | */me | */nt40)
      version=$(basename "$step")
      # The value winecfg -v writes; the rows after this one see Wine's own again.
      version_before=$("$PV_WINE" reg query "$wine_key" /v Version 2>/dev/null |
        tr -d '\r' | awk '$1 == "Version" {print $3}') || true
      trap restore_version EXIT
      "$PV_WINE" reg add "$wine_key" /v Version /d "$version" /f >/dev/null
      echo "Wine reports Windows $version"
      [ "$version" = nt40 ] || PV_COPY_GOES="named in the [rename] section of WININIT.INI"
      ;;
    */wininit-names-copy)
      ini=$(find "$WINEPREFIX/drive_c/windows" -maxdepth 1 -iname wininit.ini)
      [ -n "$ini" ] || { echo "no WININIT.INI in the Windows folder"; exit 1; }
      echo "$ini:"
      sed 's/^/  /' "$ini"
      # The [rename] section's NUL= lines: one names the copy, PVU*.TMP in the temporary
      # folder, in 8.3 names, and the copy is there.
      named=$(tr -d '\r' <"$ini" | awk '/^\[/ {in_rename = tolower($0) == "[rename]"}
        in_rename && toupper(substr($0, 1, 4)) == "NUL=" {print substr($0, 5)}' |
        grep -i '\\PVU[0-9A-F]*\.TMP$' | tail -1)
      [ -n "$named" ] || { echo "no NUL= line names the uninstaller's copy"; exit 1; }
      long=0
      IFS='\' read -ra parts <<<"${named#?:\\}"
      for part in "${parts[@]}"; do
        [[ $part =~ ^[^.\ ]{1,8}(\.[^.\ ]{1,3})?$ ]] || long=1
      done
      [ $long = 0 ] || { echo "$named is not a short name"; exit 1; }
      copy=$("$PV_WINE" winepath -u "$named" 2>/dev/null | tr -d '\r')
      [ -f "$copy" ] || { echo "$named names no file"; exit 1; }
      echo "WININIT.INI deletes the uninstaller's copy $named at the next start"
      rm -f "$ini" "$copy"
      ;;
    *) robot_run "$step" ;;
  esac
done
