#!/usr/bin/env bash
# Starts the real program on a virtual X display, takes a screenshot, closes it as a user would
# (the File menu opened with Alt+F, then its exit item's mnemonic X), and checks the exit code and
# the settings file the program wrote beside itself at shutdown. Also checks that without any
# display the program says how to run it instead of failing inside the toolkit.
#
#   smoke.sh PROGRAM SHOT_DIR
#
# The program is copied into a fresh folder first, so that its settings file lands there.
# SHOT_DIR keeps smoke.png (the started window) and smoke-menu.png (the open File menu).
set -euo pipefail

fail() { echo "smoke: $*" >&2; exit 1; }

if [ "${1:-}" = "--on-display" ]; then
  work=$2
  shots=$3
  # The test environment asks Qt for its offscreen platform; the point here is the real one.
  unset QT_QPA_PLATFORM
  # Recovery copies left by the user's own sessions must not greet this start.
  export XDG_STATE_HOME="$work/state"
  cd "$work"
  ./sonabind > "$work/out.log" 2>&1 &
  pid=$!

  window=""
  for _ in $(seq 1 100); do
    window=$(xdotool search --name '^Sonabind$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/out.log" >&2; fail "the program ended before its window appeared"; }
    sleep 0.1
  done
  [ -n "$window" ] || { kill "$pid"; fail "no window titled Sonabind appeared"; }

  # Let the first paint reach the screen before the picture is taken.
  sleep 1
  import -window root "$shots/smoke.png"

  # Without a window manager the keyboard follows the pointer.
  xdotool mousemove --window "$window" 200 200
  sleep 0.2
  xdotool key alt+f
  sleep 0.5
  import -window root "$shots/smoke-menu.png"
  xdotool key x

  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    fail "the program was still running after its exit item was chosen"
  fi
  status=0
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$work/out.log" >&2
    fail "exit code $status, expected 0"
  fi
  exit 0
fi

[ $# -eq 2 ] || fail "usage: smoke.sh PROGRAM SHOT_DIR"
program=$1
shots=$2
for tool in xvfb-run xdotool import; do
  command -v "$tool" > /dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/sonabind"

# A build with AddressSanitizer runs the X11 client libraries under it too. libxkbcommon-x11
# hands strndup names that are not NUL-terminated, which strndup allows and strict string
# checks refuse; and a few blocks of others live to the end of the process (lsan.supp beside
# this script). Options given later win, so these go last.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
suppressions=$(printf '%s' "${LSAN_OPTIONS:-}" | tr ':' '\n' | sed -n 's/^suppressions=//p' | tail -n 1)
{
  [ -n "$suppressions" ] && [ -f "$suppressions" ] && cat "$suppressions"
  cat "$(dirname "$0")/lsan.supp"
} > "$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"

# No display: a plain message and exit status 1, nothing started.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/sonabind" > /dev/null 2> "$work/no-display.txt" || status=$?
[ "$status" -eq 1 ] || fail "without a display the exit code was $status, expected 1"
grep -q "xvfb-run -a build/src/app/sonabind" "$work/no-display.txt" || fail "the no-display message does not show xvfb-run"
grep -q "sonabind-render" "$work/no-display.txt" || fail "the no-display message does not name sonabind-render"
[ ! -e "$work/sonabind.ini" ] || fail "a settings file was written without a display"

timeout 90 xvfb-run -a -s "-screen 0 1024x768x24" "$0" --on-display "$work" "$shots"

settings="$work/sonabind.ini"
[ -f "$settings" ] || fail "no settings file beside the program"
# Every key is new, so each write appended it: the file shows the order of the shutdown.
keys=$(grep -o '^[a-z0-9_]*=' "$settings" | tr -d '=' | tr '\n' ' ')
[ "$keys" = "x y w h f1 cur div mg1 mg2 " ] || fail "settings keys \"$keys\", expected \"x y w h f1 cur div mg1 mg2 \""
# Two thirds of the 1024-pixel screen: the first start's width.
grep -qx 'w=682' "$settings" || fail "w is not two thirds of the screen's 1024"
grep -qx 'h=512' "$settings" || fail "h is not two thirds of the screen's 768"
grep -qx 'f1=0' "$settings" || fail "f1 is not 0"
grep -qx "cur=$(cd "$work" && pwd -P)" "$settings" || fail "cur is not the folder the program ran in"
grep -qx 'div=50' "$settings" || fail "div is not 50"
grep -qx 'mg1=0.050000' "$settings" || fail "mg1 is not 0.050000"
grep -qx 'mg2=0.050000' "$settings" || fail "mg2 is not 0.050000"
echo "smoke: the program started, was closed from its File menu and wrote its settings; screenshots in $shots"
