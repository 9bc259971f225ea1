#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing. Idempotent.
#   setup.sh [SET ...]   sets of scripts/packages.txt (demo, dialog, test); none: every set
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t known < <(sed -n 's/^\[\(.*\)\]$/\1/p' "$here/packages.txt")
sets=("$@")
[ ${#sets[@]} -gt 0 ] || sets=("${known[@]}")
for s in "${sets[@]}"; do
  printf '%s\n' "${known[@]}" | grep -qx "$s" || { echo "setup: no package set '$s'" >&2; exit 2; }
done
wanted=()
for s in "${sets[@]}"; do
  mapfile -t -O "${#wanted[@]}" wanted < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$here/packages.txt" |
    awk -v want="[$s]" '/^\[/ { on = ($0 == want); next } on')
done
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi
echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
