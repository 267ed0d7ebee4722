#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds, then runs the program or the tests.
#   scripts/build.sh run        build and open the window
#   scripts/build.sh test       build and run the whole test suite
#   scripts/build.sh sanitize   build with AddressSanitizer + UBSan and run the suite (less the
#                               whole-domain check of every output)
#   scripts/build.sh package    build build/tagprint_<version>_amd64.deb
#   scripts/build.sh web        build the web page into build/web and serve it on
#                               http://localhost:8080
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/install-missing.sh
mode=${1:-run}
if [ "$mode" = web ]; then
  exec scripts/build-web.sh serve
fi

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins libgl-dev
  libcups2-dev libgtest-dev googletest libbenchmark-dev
  cups cups-client cups-bsd cups-filters printer-driver-cups-pdf ghostscript
  poppler-utils xvfb xauth openbox xdotool fonts-wine fonts-dejavu-core strace valgrind
  libdxflib-dev librsvg2-bin python3-ezdxf libqpdf-dev qpdf mupdf-tools libelf-dev libcsv-dev
  ccache
)
# Making the .deb and checking it (scripts/check-package.sh).
if [ "$mode" = package ]; then
  packages+=(dpkg-dev file lintian desktop-file-utils appstream man-db)
fi
# The web page's tests drive Debian's chromium.
if [ "$mode" = test ]; then
  packages+=(chromium)
fi
install_missing "${packages[@]}"

build=build
flags=()
if [ "$mode" = sanitize ]; then
  build=build-sanitize
  flags=(-DTAGPRINT_SANITIZE=ON -DTAGPRINT_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
fi
# Objects that another build of this tree (the sanitizers', the one-program shape) or an earlier
# run already compiled are taken from ccache's store; paths are taken relative to the tree so
# that its build folders share them.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# The test suite also holds the web page (built into build/web) against the program.
if [ "$mode" = test ]; then
  scripts/build-web.sh
  flags+=(-DTAGPRINT_WEB_PAGE="$PWD/build/web" -DTAGPRINT_WEB_MODULES="$PWD/build/web-npm/node_modules")
fi
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "${flags[@]}"
cmake --build "$build" -j"$(nproc)"

case "$mode" in
  run) exec "$build/tagprint" ;;
  test)
    cd "$build"
    exec ctest --output-on-failure -j"$(nproc)"
    ;;
  sanitize)
    # The whole-domain check of every output (every size of every kind, twice) is minutes of
    # plain arithmetic, several times that under the sanitizers; the drawing code it holds to
    # the calls runs here in the print, cut-file and sampled-sheet tests.
    # The spooler's answers about a driver of 12,000 papers are timed against its limit: a
    # check of the spooler's own pace, which the first run holds, and which a sanitized test
    # beside it on two cores can push past the limit without any fault of the program.
    # Leaks inside fontconfig's own configuration are the library's, and left to it.
    # The argument fuzz (thousands of runs of the program) and the writing area's check at every
    # size are the first run's too, and take a quarter of an hour more under the sanitizers,
    # which the suite's own runs of the same code already exercise.
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    cd "$build"
    exec ctest --output-on-failure -j"$(nproc)" \
      -E 'EveryOutput\.|DriverWithTwelveThousandPapers|^argument_fuzz$|AtEverySize'
    ;;
  package) cd "$build" && exec cpack -G DEB ;;
  *) echo "usage: $0 [run|test|sanitize|package|web]" >&2; exit 2 ;;
esac
