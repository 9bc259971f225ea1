#!/usr/bin/env bash
# Builds the Debian packages (qzdriver, and qzdriver-dialog once the dialog is built) into
# build-package/ and checks them with lintian; fails on any lintian error or warning.
#
#   package.sh [--build-dir DIR]     DIR: the CMake build to package (default build-package/;
#                                    the tests pass their own build so nothing compiles twice)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build-package"
build="$out"
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) [ $# -ge 2 ] || { echo "usage: $0 [--build-dir DIR]" >&2; exit 2; }
      build=$(realpath -m -- "$2"); shift 2 ;;
    *) echo "usage: $0 [--build-dir DIR]" >&2; exit 2 ;;
  esac
done
bash "$top/scripts/setup.sh"

# Through ccache as scripts/test.sh does, so a build made there is taken as it is.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
echo "== build ($build)"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"

echo "== packages ($out)"
mkdir -p "$out"
rm -f "$out"/*.deb
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; exit 1; }
rm -rf "$out/_CPack_Packages"
ls -1 "$out"/*.deb

echo "== lintian"
# Tags we accept are overridden, each with its reason, in packaging/debian/*.lintian-overrides.
lintian --fail-on error,warning --tag-display-limit 0 "$out"/*.deb
echo "lintian: no errors or warnings"
