#!/usr/bin/env bash
# Installs the build into a fresh prefix and uses it as a new user would: the files are where the
# desktop looks for them, the desktop entry is valid, and the program starts from the entry's Exec
# line on a virtual X display, finds its folder through the link in bin/ and closes from its File
# menu. An ordinary user, who cannot write that folder, starts and closes it just the same, and
# finds the settings in their own config folder.
#
#   install_check.sh BUILD_DIR LSAN_SUPPRESSIONS
set -euo pipefail

fail() { echo "install_check: $*" >&2; exit 1; }

# Runs on the virtual display: starts the command, closes it through its File menu, exits with its
# status.
if [ "${1:-}" = "--run" ]; then
  shift
  unset QT_QPA_PLATFORM
  "$@" > /dev/null 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 1 150); do
    window=$(xdotool search --name '^Sonabind$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$window" ] || { kill "$pid" 2>/dev/null || true; echo "no window titled Sonabind" >&2; exit 90; }
  sleep 1
  xdotool mousemove --window "$window" 200 200
  sleep 0.2
  xdotool key alt+f
  sleep 0.5
  xdotool key x
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && { kill "$pid"; echo "still running after exit" >&2; exit 91; }
  status=0
  wait "$pid" || status=$?
  exit "$status"
fi

[ $# -eq 2 ] || fail "usage: install_check.sh BUILD_DIR LSAN_SUPPRESSIONS"
build=$1
for tool in xvfb-run xdotool identify groff; do
  command -v "$tool" > /dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > /dev/null || fail "cmake --install failed"

for f in bin/sonabind bin/sonabind-render lib/sonabind/sonabind lib/sonabind/readme.txt \
         share/applications/sonabind.desktop share/man/man1/sonabind-render.1; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
[ "$(readlink -f "$prefix/bin/sonabind")" = "$(readlink -f "$prefix/lib/sonabind/sonabind")" ] ||
  fail "bin/sonabind does not lead to lib/sonabind/sonabind"
for size in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/sonabind.png
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%w %h' "$icon")" = "$size $size" ] || fail "the ${size}x${size} icon has another size"
done

# The manual page formats without a warning.
warnings=$(groff -man -ww -z "$prefix/share/man/man1/sonabind-render.1" 2>&1)
[ -z "$warnings" ] || fail "the manual page: $warnings"
"$prefix/bin/sonabind-render" --help > /dev/null || fail "the installed sonabind-render does not run"

entry=$prefix/share/applications/sonabind.desktop
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
fi
grep -qx 'Icon=sonabind' "$entry" || fail "the desktop entry names another icon"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "$prefix/bin/sonabind" ] || fail "Exec is \"$exec_line\", not the installed launcher"

# As in the smoke test: the X client libraries run under a sanitizer build too.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
suppressions=$(printf '%s' "${LSAN_OPTIONS:-}" | tr ':' '\n' | sed -n 's/^suppressions=//p' | tail -n 1)
{
  [ -n "$suppressions" ] && [ -f "$suppressions" ] && cat "$suppressions"
  cat "$2"
} > "$work/lsan.supp"
chmod 644 "$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"

settings=$prefix/lib/sonabind/sonabind.ini
mkdir -p "$work/elsewhere"
chmod 755 "$work/elsewhere"

# An ordinary user: the folder is root's, so the settings go to the user's config folder.
if [ "$(id -u)" -eq 0 ] && id nobody > /dev/null 2>&1 && command -v setpriv > /dev/null; then
  home=$work/home
  mkdir -p "$home"
  chown nobody "$home"
  status=0
  (cd "$work/elsewhere" && timeout 90 xvfb-run -a -s "-ac -screen 0 1024x768x24" \
     setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
     env -u XDG_CONFIG_HOME HOME="$home" XAUTHORITY= "$0" --run $exec_line) || status=$?
  [ "$status" -eq 0 ] || fail "started by an ordinary user, the program ended with status $status"
  [ ! -e "$settings" ] || fail "a settings file appeared in a folder the user cannot write"
  grep -qx 'w=682' "$home/.config/sonabind/sonabind.ini" ||
    fail "no settings file in the ordinary user's ~/.config/sonabind"
fi

# The owner of the folder: the settings file lands beside the real program, not beside the link
# or in the folder the program was started from.
status=0
(cd "$work/elsewhere" && timeout 90 xvfb-run -a -s "-screen 0 1024x768x24" "$0" --run $exec_line) || status=$?
[ "$status" -eq 0 ] || fail "started from the desktop entry, the program ended with status $status"
[ -f "$settings" ] || fail "no settings file beside the installed program"
grep -qx 'w=682' "$settings" || fail "the settings file holds no window width of two thirds of the screen"
[ ! -e "$work/elsewhere/sonabind.ini" ] && [ ! -e "$prefix/bin/sonabind.ini" ] ||
  fail "a settings file was written outside the program's folder"
echo "install_check: installed into a fresh prefix, started from the desktop entry and closed"
