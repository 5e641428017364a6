#!/usr/bin/env bash
# Builds the decoded-source benchmark with the project's release flags and runs it against
# flac -d and ffmpeg (each skipped, with a note, when not installed).
#   bench/run_decoded_source_bench.sh [--seconds N] [--runs K]
# BUILD_DIR chooses the build folder (default: build/ beside the sources).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} >/dev/null
cmake --build "$build" -j "$(nproc)" --target decoded_source_bench >/dev/null
command -v flac >/dev/null || echo "note: flac is not installed; no FLAC ratio"
command -v ffmpeg >/dev/null || echo "note: ffmpeg is not installed; no MP3 ratio"
dir=$(mktemp -d "${TMPDIR:-/tmp}/sonabind-bench-XXXXXX")
trap 'rm -rf "$dir"' EXIT
"$build/bench/decoded_source_bench" --dir "$dir" "$@"
