#!/usr/bin/env bash
# Runs random_input.py (arguments passed on) on a virtual X display of its own, with the
# sanitizer options the real program needs on X (as tests/smoke/smoke.sh sets them).
#
#   run_random.sh --program PROGRAM --demo DEMO_TOOL --ping X_PING [--seeds 1,2] [--seconds 30] [--log FILE]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xdotool python3; do
  command -v "$tool" > /dev/null || { echo "run_random: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every report ends the program that made it, so the driver sees it; libxkbcommon-x11's strndup
# names and a few blocks of the X client libraries that live to the end of the process are not
# the program's (see tests/smoke).
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}:strict_string_checks=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
suppressions=$(printf '%s' "${LSAN_OPTIONS:-}" | tr ':' '\n' | sed -n 's/^suppressions=//p' | tail -n 1)
{
  [ -n "$suppressions" ] && [ -f "$suppressions" ] && cat "$suppressions"
  cat "$here/../../scripts/lsan.supp" "$here/../smoke/lsan.supp"
} > "$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"

# -noreset: the server would otherwise reset each time the program, its last client, exits, and
# the next run's program, started at once, can find the display refusing connections.
exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" python3 "$here/random_input.py" --work "$work" "$@"
