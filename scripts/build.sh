#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR), optimised (Release) unless BUILD_TYPE says
# otherwise; extra arguments go to cmake.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
