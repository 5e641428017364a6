#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR), optimised (Release) unless BUILD_TYPE says
# otherwise; extra arguments go to cmake.
#
#   scripts/build.sh [--programs] [CMAKE_ARGUMENTS...]
#
# --programs builds only the window program and the renderer, which is all a first start needs,
# and the icons, so that `cmake --install` works straight after;
# without it everything is built: tests, benchmarks and tools too.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
targets=()
if [ "${1:-}" = "--programs" ]; then
  shift
  targets=(--target sonabind sonabind-render desktop_icons)
fi
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
