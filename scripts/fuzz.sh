#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer, writes
# fresh seeds with the program's own writers, and runs each target for a bounded time.
#
#   scripts/fuzz.sh [TARGET...]     targets: wave_info wave_frames wave_stream project render
#                                   (default all)
#
#   FUZZ_SECONDS  seconds per target (default 60)
#   FUZZ_DIR      work folder (default build-fuzz/): build/, seeds/, corpus/<target>/ (kept
#                 between runs, so the corpus grows) and artifacts/<target>/
#   FUZZ_JOBS     parallel fuzzing processes per target (default 1)
#
# Inputs that crash, hang, leak, run out of memory or break a property the target checks are
# kept under artifacts/<target>/; the script then lists this run's and exits 1.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
work=${FUZZ_DIR:-$top/build-fuzz}
mkdir -p "$work"
work=$(cd "$work" && pwd)

all_targets=(wave_info wave_frames wave_stream project render)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  case " ${all_targets[*]} " in
    *" $t "*) ;;
    *) echo "unknown fuzz target: $t (one of: ${all_targets[*]})" >&2; exit 2 ;;
  esac
done

# clang with its fuzzer runtime; the test build needs neither, so scripts/setup.sh leaves them out.
need=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
"$top/scripts/setup.sh"
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${need[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

build=$work/build
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DSONABIND_FUZZ=ON -DSONABIND_SANITIZE=ON -DSONABIND_GUI=OFF >/dev/null
build_targets=(fuzz_seeds)
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$build" -j "$(nproc)" --target "${build_targets[@]}"

seeds=$work/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
"$build/fuzz/fuzz_seeds" "$seeds"

export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

failed=()
started=$work/.started
touch "$started"
for t in "${targets[@]}"; do
  corpus=$work/corpus/$t
  artifacts=$work/artifacts/$t
  mkdir -p "$corpus" "$artifacts"
  case $t in
    project | render) seed_dir=$seeds/project; max_len=16384 ;;
    *) seed_dir=$seeds/wave; max_len=4096 ;;
  esac
  echo "== fuzz_$t for ${seconds} s"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len"
        -artifact_prefix="$artifacts/" -print_final_stats=1)
  [ "$jobs" -gt 1 ] && args+=(-fork="$jobs")
  # Run from the work folder: fork mode leaves its logs in the current folder.
  if ! (cd "$work" && "$build/fuzz/fuzz_$t" "${args[@]}" "$corpus" "$seed_dir" 2>"$work/fuzz_$t.log"); then
    failed+=("$t")
  fi
  # The last status line: executions, coverage, corpus; and the totals where libFuzzer prints them.
  grep -E '^#[0-9]+' "$work/fuzz_$t.log" | tail -n 1 || true
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work/fuzz_$t.log" || true
  # Inputs kept by earlier runs stay where they are; only this run's count.
  if [ -n "$(find "$artifacts" -type f -newer "$started" -print -quit)" ]; then
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: $(printf '%s\n' "${failed[@]}" | sort -u | tr '\n' ' ')" >&2
  for t in $(printf '%s\n' "${failed[@]}" | sort -u); do
    echo "  log: $work/fuzz_$t.log" >&2
    find "$work/artifacts/$t" -type f -newer "$started" | sed 's|^|  kept: |' >&2
  done
  exit 1
fi
echo "fuzzing found nothing in: ${targets[*]}"
