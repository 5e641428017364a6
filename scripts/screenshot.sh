#!/usr/bin/env bash
# Refreshes docs/screenshot.png: the program holding a small arrangement, on a virtual X display.
#
#   scripts/screenshot.sh [OUTPUT.png]        (default docs/screenshot.png)
#
# Builds what is needed into build/ (or $BUILD_DIR), writes two short WAV sources and a project
# with the demo tool, starts the real program from a fresh folder (so that no settings file of
# yours changes the picture), opens the project through File > Open as a user would, takes a
# picture of the frame window and closes the program from its File menu.
#
#   SCREENSHOT_SCALE   Qt's scale factor for the picture (default 1; 2 shows a high-density screen)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
output=${1:-$top/docs/screenshot.png}
case $output in /*) ;; *) output=$PWD/$output ;; esac

fail() { echo "screenshot: $*" >&2; exit 1; }

if [ "${1:-}" = "--on-display" ]; then
  work=$2
  output=$3
  unset QT_QPA_PLATFORM
  # Recovery copies of the user's own sessions must not greet this start, and the demo's peak
  # summaries are not kept in the user's cache.
  export XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache"
  cd "$work/program"
  ./sonabind > "$work/program.log" 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true' EXIT

  find_window() {
    local name=$1 w=""
    for _ in $(seq 1 100); do
      w=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1 || true)
      [ -n "$w" ] && { echo "$w"; return 0; }
      kill -0 "$pid" 2>/dev/null || { cat "$work/program.log" >&2; fail "the program ended early"; }
      sleep 0.1
    done
    return 1
  }

  frame=$(find_window '^Sonabind$') || fail "no window titled Sonabind appeared"
  sleep 1
  # Without a window manager the keyboard follows the pointer.
  xdotool mousemove --window "$frame" 200 200
  sleep 0.2
  # File menu, then its open item by its mnemonic O.
  xdotool key alt+f
  sleep 0.5
  xdotool key o
  # The chooser starts with its file name field focused; the whole path goes there.
  sleep 1.5
  chooser=$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -v "^$frame\$" | tail -n 1 || true)
  [ -n "$chooser" ] || fail "the file chooser did not open"
  xdotool mousemove --window "$chooser" 20 20
  sleep 0.2
  xdotool type --delay 20 "$work/demo/demo.sbp"
  xdotool key Return

  # The title carries the project's path once it is open.
  titled=$(find_window " - Sonabind\$") || fail "the project did not open (the title did not change)"
  sleep 1.5
  import -window "$titled" "$work/shot.png"
  # The window's own picture, without the empty screen around it; written only when complete.
  mv "$work/shot.png" "$output"

  xdotool mousemove --window "$titled" 200 200
  sleep 0.2
  xdotool key alt+f
  sleep 0.5
  xdotool key x
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program was still running after its exit item was chosen"
  trap - EXIT
  exit 0
fi

for tool in xvfb-run xdotool import; do
  command -v "$tool" > /dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
[ -x "$build/src/app/sonabind" ] && [ -x "$build/desktop/sonabind-demo-project" ] || {
  "$top/scripts/setup.sh"
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} > /dev/null
}
cmake --build "$build" -j "$(nproc)" --target sonabind sonabind-demo-project > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/demo" "$work/program" "$(dirname "$output")"
"$build/desktop/sonabind-demo-project" "$work/demo" > /dev/null
cp "$build/src/app/sonabind" "$work/program/"

export QT_SCALE_FACTOR=${SCREENSHOT_SCALE:-1}
timeout 120 xvfb-run -a -s "-screen 0 1600x1200x24" "$0" --on-display "$work" "$output"
echo "screenshot: $output"
