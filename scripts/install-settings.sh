#!/usr/bin/env bash
# Creates the driver settings file that the filter and both plug-ins read: fresh random key
# material for stored passwords and the device key given by the installer.
#
#   install-settings.sh --device-key ABCD [--file PATH]     (PATH defaults to /etc/qz/qzdriver.conf)
#
# An existing file is never replaced: passwords stored with its seeds could not be opened
# with new ones. Nothing secret is printed. The installed driver does the same with
# qz-driver-settings (packaging/), which this runs from the source tree.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

args=()
have_key=0
usage() {
  echo "usage: $0 --device-key ABCD [--file PATH]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case $1 in
    --device-key) [ $# -ge 2 ] || usage; args+=(--device-key "$2"); have_key=1; shift 2 ;;
    --file) [ $# -ge 2 ] || usage; args+=(--file "$2"); shift 2 ;;
    *) usage ;;
  esac
done
<<<<<<< HEAD
if ! [[ $device_key =~ ^[A-Za-z]{4}$ ]]; then
  echo "$0: the device key must be 4 ASCII letters, equal to the printer's" >&2
  exit 2
fi
[ -n "$file" ] || usage

if [ -e "$file" ] || [ -L "$file" ]; then
  echo "driver settings file $file exists; left unchanged"
  exit 0
fi

umask 022
dir=$(dirname -- "$file")
mkdir -p -- "$dir"

random_hex() {
  local bytes=$1 value
  value=$(openssl rand -hex "$bytes")
  if ! [[ $value =~ ^[0-9a-f]+$ ]] || [ ${#value} -ne $((2 * bytes)) ]; then
    echo "$0: openssl rand gave no key material" >&2
    exit 1
  fi
  printf '%s' "$value"
}

seed1=$(random_hex 32)
seed2=$(random_hex 32)
seed3=$(random_hex 16)

tmp=$(mktemp -- "$dir/.qzdriver.conf.XXXXXX")
trap 'rm -f -- "$tmp"' EXIT
{
  echo "# Driver settings, shared by the filter and the print dialog plug-ins."
  echo "# Made by install-settings.sh. Keep the seeds: passwords stored with them"
  echo "# cannot be opened with others."
  echo "seed1 = $seed1"
  echo "seed2 = $seed2"
  echo "seed3 = $seed3"
  echo "xspkey = $device_key"
  echo "# jobcopy-marker = /Library/Printers/TAMSOLIN/qzjobcopy"
  echo "# Members of this group (and root) may store settings for all users."
  echo "# admin-group = lpadmin"
} >"$tmp"
chmod 0644 -- "$tmp"
# A hard link fails when the name exists, so a file that appeared meanwhile is kept too.
if ! ln -- "$tmp" "$file" 2>/dev/null; then
  if [ -e "$file" ]; then
    echo "driver settings file $file exists; left unchanged"
    exit 0
  fi
  echo "$0: cannot create $file" >&2
  exit 1
fi
echo "driver settings file $file created"
=======
[ "$have_key" -eq 1 ] || usage
exec bash "$here/../packaging/qz-driver-settings" --create "${args[@]}"
>>>>>>> package
