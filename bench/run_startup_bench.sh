#!/usr/bin/env bash
# Start-up of the program against a bare Qt Widgets window of the same size on the same display:
# the time from process start to the first flush of the whole window (the first full frame), and
# how many whole-window flushes each makes in its first 1.5 s. Runs interleaved; medians.
# Times come from Qt's own paint log (qt.widgets.painting, stamped with %{time process}), the same
# for both, so the log's own cost is in both figures.
#   bench/run_startup_bench.sh [--runs K] [--display :N]
# Without --display, $DISPLAY is used; without either, a private Xvfb is started. BUILD_DIR chooses
# the build folder (default: build/ beside the sources).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
runs=15
display=${DISPLAY:-}
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --display) display=$2; shift 2 ;;
    *) echo "usage: $0 [--runs K] [--display :N]" >&2; exit 2 ;;
  esac
done
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} >/dev/null
cmake --build "$build" -j 4 --target sonabind bare_qt_window >/dev/null

dir=$(mktemp -d "${TMPDIR:-/tmp}/sonabind-startup-XXXXXX")
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
if [ -z "$display" ]; then
  for n in $(seq 200 260); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    display=":$n"
    sleep 1
    break
  done
fi
# A program of its own in the folder, so that its settings file is a fresh one beside it.
cp "$build/src/app/sonabind" "$dir/sonabind"

# Prints "first-full-flush-ms whole-window-flushes" for one run of the command.
measure() {
  (cd "$dir" && DISPLAY=$display XDG_RUNTIME_DIR=$dir QT_LOGGING_RULES="qt.widgets.painting=true" \
     QT_MESSAGE_PATTERN="%{time process} %{message}" timeout -s TERM 1.5 "$@" 2>&1 >/dev/null || true) |
    awk '/Flushing QRegion\(0,0 [0-9]+x[0-9]+\) of / {
           size = $4
           if (first == "") { first = $1; whole = size }
           if (size == whole) n++
         }
         END { printf "%.1f %d\n", first * 1000, n }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ours_t=() bare_t=() ours_n=() bare_n=()
for ((i = 0; i < runs; ++i)); do
  read -r t n < <(measure ./sonabind)
  ours_t+=("$t") ours_n+=("$n")
  read -r t n < <(measure "$build/bench/bare_qt_window" 1280 720)
  bare_t+=("$t") bare_n+=("$n")
done
ours=$(printf '%s\n' "${ours_t[@]}" | median)
bare=$(printf '%s\n' "${bare_t[@]}" | median)
ours_flushes=$(printf '%s\n' "${ours_n[@]}" | median)
bare_flushes=$(printf '%s\n' "${bare_n[@]}" | median)
echo "Start-up on display $display, $runs runs each, interleaved (medians):"
printf '  sonabind        first full frame %7.1f ms   whole-window flushes %s (goal: at most 2)\n' "$ours" "$ours_flushes"
printf '  bare Qt window  first full frame %7.1f ms   whole-window flushes %s\n' "$bare" "$bare_flushes"
awk -v a="$ours" -v b="$bare" 'BEGIN { printf "  ratio %.2f (goal: at most 1.15)\n", a / b }'
