#!/usr/bin/env bash
# Builds the web page into one folder: the static page, its worker, and the analysis compiled
# to WebAssembly with Debian's emscripten.
#   tools/build-web.sh [SITE-FOLDER [BUILD-FOLDER]]
# defaults build/web (the site) and build/wasm (em++'s build tree); DURNIX_WEB_JOBS sets the
# number of compiling jobs (default 4).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=${1:-$root/build/web}
build=${2:-$root/build/wasm}
jobs=${DURNIX_WEB_JOBS:-4}
# emcc's own scripts need Debian's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if ! command -v emcmake >/dev/null; then
  echo "build-web.sh: emscripten is not installed (tools/install-deps.sh installs it)" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
fi
cmake --build "$build" -j "$jobs"
mkdir -p "$site"
cp "$root"/web/*.html "$root"/web/*.css "$root"/web/*.js "$site"/
cp "$build"/src/web/durnix-web.js "$build"/src/web/durnix-web.wasm "$build"/src/web/durnix-web-inline.js "$site"/
echo "build-web.sh: the site is in $site"
