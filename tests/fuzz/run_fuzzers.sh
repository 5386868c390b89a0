#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UBSan) in their own build
# folder and runs each for a number of seconds:
#   tests/fuzz/run_fuzzers.sh [seconds per target, default 60] [target ...]
# Targets: update demo map settings dispatch session config (default: all).
# BUILD_DIR overrides the build folder (default build-fuzz in the repository).
# Crashes land in <build>/crashes/<target>/; the run stops with a non-zero status
# when any target found one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(update demo map settings dispatch session config)
build=${BUILD_DIR:-$repo/build-fuzz}
jobs=${JOBS:-2}

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCORVANE_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_seeds $(printf 'fuzz_%s ' "${targets[@]}")

# Seed corpus: the committed seeds, the shipped files, and what the program's own
# encoders make. The corpus folders keep growing from run to run.
generated=$build/generated-seeds
rm -rf "$generated"
"$build/fuzz_seeds" "$generated"
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/crashes/$t"
  [ -d "$here/seeds/$t" ] && cp -n "$here/seeds/$t"/* "$build/corpus/$t/" 2>/dev/null || true
  [ -d "$generated/$t" ] && cp "$generated/$t"/* "$build/corpus/$t/"
done
case " ${targets[*]} " in *" map "*) cp "$repo"/data/maps/*.krvm "$build/corpus/map/" ;; esac
case " ${targets[*]} " in *" settings "*) cp "$repo/data/rooms.cfg" "$build/corpus/settings/" ;; esac

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null
status=0
for t in "${targets[@]}"; do
  echo "== fuzz_$t: $seconds s"
  log=$build/fuzz_$t.log
  # A fresh working folder per target: the shipped maps (the settings target scans
  # them) and room for what the decoders may write (maps saved from demos, demos).
  work=$build/work/$t
  rm -rf "$work"
  mkdir -p "$work/maps" "$work/demos"
  cp "$repo"/data/maps/*.krvm "$work/maps/"
  if (cd "$work" && "$build/fuzz_$t" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/crashes/$t/" \
        "$build/corpus/$t") >"$log" 2>&1; then
    grep -E "^#[0-9]+ *DONE|stat::number_of_executed_units|stat::average_exec_per_sec" "$log" || true
  else
    status=1
    echo "fuzz_$t FAILED: see $log and $build/crashes/$t/"
    grep -E "ERROR|runtime error|SUMMARY" "$log" | head -5 || true
  fi
done
exit $status
