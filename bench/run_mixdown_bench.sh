#!/usr/bin/env bash
# Builds the mixdown benchmark with the project's release flags and runs it against
# sox -m -v 1 ... and the read-and-write floor. Fixtures (eight sources of the given length) are
# written by the benchmark with our own writer.
#   bench/run_mixdown_bench.sh [--seconds N] [--runs K] [--dir FOLDER]
# BUILD_DIR chooses the build folder (default: build/ beside the sources).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} >/dev/null
cmake --build "$build" -j "$(nproc)" --target mixdown_bench >/dev/null
command -v sox >/dev/null || echo "note: sox is not installed; only our timings will be shown"
dir=$(mktemp -d "${TMPDIR:-/tmp}/sonabind-bench-XXXXXX")
trap 'rm -rf "$dir"' EXIT
"$build/bench/mixdown_bench" --dir "$dir" "$@"
