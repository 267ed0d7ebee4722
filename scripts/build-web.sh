#!/usr/bin/env bash
# Builds the web page into build/web: the core compiled to WebAssembly by Debian's emscripten,
# the page's own files, its npm libraries from the lock file and the font with its licence.
#   scripts/build-web.sh          build it
#   scripts/build-web.sh serve    build it and serve it on http://localhost:8080
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/install-missing.sh
packages=(emscripten fonts-dejavu-core python3 cmake make)
# A node that came with its own npm (not Debian's) keeps it.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
install_missing "${packages[@]}"

out=build/web
# emscripten's JS optimiser finds its node modules (acorn) only here on Debian.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
emcmake cmake -S . -B build/web-core -DCMAKE_BUILD_TYPE=Release -DTAGPRINT_TESTS=OFF \
  -DTAGPRINT_BENCH=OFF >/dev/null
cmake --build build/web-core -j"$(nproc)"

# The page's libraries, exactly as the lock file pins them, installed apart from the sources.
npm_dir=build/web-npm
mkdir -p "$npm_dir"
if ! cmp -s web/package-lock.json "$npm_dir/package-lock.json" || [ ! -d "$npm_dir/node_modules" ]; then
  cp web/package.json web/package-lock.json "$npm_dir/"
  (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi
modules=$npm_dir/node_modules

rm -rf "$out"
mkdir -p "$out/vendor" "$out/fonts"
cp web/index.html web/style.css web/icon.svg web/*.js "$out/"
cp build/web-core/src/web/tagprint-core.js build/web-core/src/web/tagprint-core.wasm "$out/"
cp "$modules/pdf-lib/dist/pdf-lib.min.js" "$out/vendor/"
cp "$modules/pdf-lib/LICENSE.md" "$out/vendor/LICENSE-pdf-lib.md"
cp "$modules/@pdf-lib/fontkit/dist/fontkit.umd.min.js" "$out/vendor/"
cp "$modules/@pdf-lib/fontkit/LICENSE" "$out/vendor/LICENSE-fontkit.txt" 2>/dev/null ||
  node -e 'const p=require(process.argv[1]);console.log(`${p.name} ${p.version}: ${p.license} licence`)' \
    "$PWD/$modules/@pdf-lib/fontkit/package.json" > "$out/vendor/LICENSE-fontkit.txt"
cp "$modules/@tarikjabiri/dxf/lib/index.mjs" "$out/vendor/dxf.mjs"
cp "$modules/@tarikjabiri/dxf/LICENSE" "$out/vendor/LICENSE-dxf.txt" 2>/dev/null ||
  node -e 'const p=require(process.argv[1]);console.log(`${p.name} ${p.version}: ${p.license} licence`)' \
    "$PWD/$modules/@tarikjabiri/dxf/package.json" > "$out/vendor/LICENSE-dxf.txt"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$out/fonts/"
cp /usr/share/doc/fonts-dejavu-core/copyright "$out/fonts/LICENSE-DejaVu.txt"
echo "The page is in $out."

if [ "${1:-}" = serve ]; then
  echo "Serving it on http://localhost:8080 (Ctrl+C stops)."
  exec python3 -m http.server 8080 --bind 127.0.0.1 --directory "$out"
fi
