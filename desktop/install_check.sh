#!/usr/bin/env bash
# Installs the build into a fresh prefix and uses it as a new user would: the files are where the
# desktop looks for them, the desktop entry is valid, a project file is known by its type and
# opened by the entry, the manual pages format, and the program starts from the entry's Exec line
# on a virtual X display, finds its folder through the link in bin/ and closes from its File
# menu. An ordinary user, who cannot write that folder, starts and closes it just the same, and
# finds the settings in their own config folder.
#
#   install_check.sh BUILD_DIR LSAN_SUPPRESSIONS
set -euo pipefail

fail() { echo "install_check: $*" >&2; exit 1; }

# Runs on the virtual display: starts the command, waits for a window whose title matches the
# pattern, closes it through its File menu, exits with the command's status.
#
#   install_check.sh --run TITLE_PATTERN COMMAND...
if [ "${1:-}" = "--run" ]; then
  title=$2
  shift 2
  unset QT_QPA_PLATFORM
  "$@" > /dev/null 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 1 150); do
    window=$(xdotool search --name "$title" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$window" ] || { kill "$pid" 2>/dev/null || true; echo "no window titled $title" >&2; exit 90; }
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
for tool in xvfb-run xdotool identify groff man desktop-file-validate xdg-mime mimetype update-mime-database \
            update-desktop-database; do
  command -v "$tool" > /dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

# True when every folder from / down to $1 lets other users pass through.
open_to_all() {
  local dir
  dir=$(cd "$1" 2>/dev/null && pwd -P) || return 1
  while :; do
    [ "$(( 0$(stat -c %a "$dir") & 1 ))" -eq 1 ] || return 1
    [ "$dir" = / ] && return 0
    dir=$(dirname "$dir")
  done
}

# The ordinary user below reaches nothing of the checkout or the build: the prefix, this script and
# whatever else it needs lie in a folder of their own under one anyone can enter, even when the
# checkout or TMPDIR sits in a home of mode 700.
base=${TMPDIR:-/tmp}
open_to_all "$base" || base=/tmp
work=$(mktemp -d "$base/sonabind-install.XXXXXX")
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
cp "$0" "$work/install_check.sh"
chmod 755 "$work/install_check.sh"
runner=$work/install_check.sh
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > /dev/null || fail "cmake --install failed"

for f in bin/sonabind bin/sonabind-render lib/sonabind/sonabind lib/sonabind/readme.txt \
         share/applications/sonabind.desktop share/man/man1/sonabind.1 share/man/man1/sonabind-render.1 \
         share/mime/packages/sonabind.xml; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
[ "$(readlink -f "$prefix/bin/sonabind")" = "$(readlink -f "$prefix/lib/sonabind/sonabind")" ] ||
  fail "bin/sonabind does not lead to lib/sonabind/sonabind"
for size in 16 32 48 64 128 256; do
  for icon in apps/sonabind.png mimetypes/application-x-sonabind-project.png; do
    file=$prefix/share/icons/hicolor/${size}x${size}/$icon
    [ -f "$file" ] || fail "no ${size}x${size} $icon"
    [ "$(identify -format '%w %h' "$file")" = "$size $size" ] || fail "the ${size}x${size} $icon has another size"
  done
done

# The manual pages format without a warning and read as pages of their own; both programs answer
# --help and --version without a display, and every place names the same version.
version=$(sed -n 's/^project(Sonabind VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"
for program in sonabind sonabind-render; do
  page=$prefix/share/man/man1/$program.1
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "the manual page $program.1: $warnings"
  MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^NAME" || fail "man -l cannot show $program.1"
  grep -q "^\.TH .* \"Sonabind $version\"" "$page" || fail "$program.1 does not name version $version"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --version) ||
    fail "$program --version failed"
  [ "$out" = "$program $version" ] || fail "$program --version says \"$out\", not $version"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --help | grep -q "^usage: $program" ||
    fail "$program --help shows no usage"
done

entry=$prefix/share/applications/sonabind.desktop
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
grep -qx 'Icon=sonabind' "$entry" || fail "the desktop entry names another icon"
grep -qx 'MimeType=application/x-sonabind-project;' "$entry" || fail "the desktop entry declares no project type"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "$prefix/bin/sonabind %f" ] || fail "Exec is \"$exec_line\", not the installed launcher with %f"
launcher=${exec_line% %f}

# A project file, to the desktop of this prefix alone: its type, and the entry that opens it.
mkdir -p "$work/demo" "$work/desktop-home"
"$build/desktop/sonabind-demo-project" "$work/demo" > /dev/null || fail "the demo project could not be written"
chmod -R a+rX "$work/demo"
project=$work/demo/demo.sbp
in_prefix() {
  env -i PATH="$PATH" HOME="$work/desktop-home" XDG_DATA_HOME="$work/desktop-home/data" \
    XDG_CONFIG_HOME="$work/desktop-home/config" XDG_DATA_DIRS="$prefix/share" "$@"
}
type=$(in_prefix xdg-mime query filetype "$project")
[ "$type" = application/x-sonabind-project ] || fail "xdg-mime takes demo.sbp for \"$type\""
handler=$(in_prefix xdg-mime query default application/x-sonabind-project)
[ "$handler" = sonabind.desktop ] || fail "xdg-mime opens the project type with \"$handler\""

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
# xvfb-run -a takes the first free display from 99 on, so checks started at the same moment on one
# machine can pick the same one; a random start makes that unlikely.
display_start() { echo $((100 + RANDOM % 800)); }
mkdir -p "$work/elsewhere"
chmod 755 "$work/elsewhere"

# An ordinary user: the folder is root's, so the settings go to the user's config folder. The
# entry's %f is the project the user opened from the file manager.
if [ "$(id -u)" -eq 0 ] && id nobody > /dev/null 2>&1 && command -v setpriv > /dev/null; then
  home=$work/home
  mkdir -p "$home"
  chown nobody "$home"
  status=0
  (cd "$work/elsewhere" && timeout 90 xvfb-run -a -n "$(display_start)" -s "-ac -screen 0 1024x768x24" \
     setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
     env -u XDG_CONFIG_HOME -u XDG_STATE_HOME HOME="$home" XAUTHORITY= "$runner" --run "^$project - Sonabind\$" "$launcher" "$project") ||
    status=$?
  [ "$status" -eq 0 ] || fail "started by an ordinary user with a project, the program ended with status $status"
  [ ! -e "$settings" ] || fail "a settings file appeared in a folder the user cannot write"
  grep -qx 'w=682' "$home/.config/sonabind/sonabind.ini" ||
    fail "no settings file in the ordinary user's ~/.config/sonabind"
fi

# The owner of the folder: the settings file lands beside the real program, not beside the link
# or in the folder the program was started from.
status=0
(cd "$work/elsewhere" && XDG_STATE_HOME="$work/state" timeout 90 xvfb-run -a -n "$(display_start)" -s "-screen 0 1024x768x24" "$runner" --run '^Sonabind$' "$launcher") ||
  status=$?
[ "$status" -eq 0 ] || fail "started from the desktop entry, the program ended with status $status"
[ -f "$settings" ] || fail "no settings file beside the installed program"
grep -qx 'w=682' "$settings" || fail "the settings file holds no window width of two thirds of the screen"
[ ! -e "$work/elsewhere/sonabind.ini" ] && [ ! -e "$prefix/bin/sonabind.ini" ] ||
  fail "a settings file was written outside the program's folder"
echo "install_check: installed into a fresh prefix, the project type known, started from the desktop entry and closed"
