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
[ "$have_key" -eq 1 ] || usage
exec bash "$here/../packaging/qz-driver-settings" --create "${args[@]}"
