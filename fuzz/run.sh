#!/usr/bin/env bash
# Runs the fuzz targets, each for SECONDS, from its seeds in fuzz/corpus/<name>/. What a
# run finds goes into BUILD/fuzz/corpus/<name>/ (kept for the next run, never into the
# repository); a crash is saved as BUILD/fuzz/crash/<name>-* and fails the script.
#
#   fuzz/run.sh BUILD SECONDS [name...]    e.g. fuzz/run.sh build-fuzz 600 chat_record
#
# BUILD is a clang build with -DGABBLER_FUZZ=ON and the target gabbler_fuzzers built
# (see fuzz/README.md). Prints the executions of each target.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?build directory}
seconds=${2:?seconds per target}
shift 2
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do names+=("$(basename "$f" _fuzz.cpp)"); done
fi
failed=0
for name in "${names[@]}"; do
  binary="$build/fuzz/fuzz_$name"
  if [ ! -x "$binary" ]; then echo "fuzz: $name not built ($binary)"; failed=1; continue; fi
  work="$build/fuzz/corpus/$name"
  mkdir -p "$work" "$build/fuzz/crash"
  log="$build/fuzz/$name.log"
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/crash/$name-" "$work" "fuzz/corpus/$name" >"$log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  if [ $status -ne 0 ]; then
    echo "fuzz: $name FAILED after ${runs:-?} executions (see $log)"
    grep -m5 -E 'ERROR|SUMMARY|runtime error' "$log"
    failed=1
  else
    echo "fuzz: $name ${runs:-?} executions in ${seconds}s, no crash"
  fi
done
exit $failed
