#!/usr/bin/env bash
# The Qt-free core and its unit tests, cross-built for 64-bit Windows with MinGW-w64 and run
# under Wine. Installs what is missing (Debian 12), builds into build-windows and exits non-zero
# when a test fails. No display is needed: the tests are a console program.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/install-missing.sh

# googletest: its sources, built below with the cross compiler.
packages=(cmake make g++-mingw-w64-x86-64 wine wine64 googletest)
install_missing "${packages[@]}"

build=build-windows
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTAGPRINT_CORE_ONLY=ON
cmake --build "$build" -j"$(nproc)"

# CTest runs the tests under Wine, with a Wine prefix of their own in the build folder. They
# need less than 300 MB; the cap of 2 GB on their data makes a fault that allocates without end
# (a sheet walk that wraps and never stops) fail at once instead of filling the machine's memory
# before CTest's time limit.
ulimit -d 2000000
cd "$build"
exec ctest --output-on-failure
