#!/usr/bin/env bash
# Set-up, build and every test; then every test again in a second build made with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/, or $BUILD_DIR-asan).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen

"$top/scripts/build.sh"
(cd "$build" && ctest --output-on-failure -j "$(nproc)")

# Any sanitizer report ends the test that made it, leaks included; options already in the
# environment come last and so win.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Debug information keeps the sanitizers' reports readable.
BUILD_TYPE=RelWithDebInfo BUILD_DIR="$build-asan" "$top/scripts/build.sh" -DSONABIND_SANITIZE=ON
(cd "$build-asan" && ctest --output-on-failure -j "$(nproc)")
