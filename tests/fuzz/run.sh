#!/usr/bin/env bash
# Runs each fuzz target for SECONDS from the seed corpus in tests/fuzz/corpus/<target> (kept
# in the repository) and the corpus it grew before in BUILD/corpus/<target>. A finding stops
# the run with the input saved as BUILD/findings/<target>-crash-... and a non-zero exit.
# Usage: tests/fuzz/run.sh BUILD SECONDS
set -euo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$build/findings"
for target in prefs catalogue; do
  mkdir -p "$build/corpus/$target"
  dict=()
  [[ -f $here/$target.dict ]] && dict=(-dict="$here/$target.dict")
  echo "fuzz: $target for $seconds s"
  if ! "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "${dict[@]}" -artifact_prefix="$build/findings/$target-" \
      "$build/corpus/$target" "$here/corpus/$target" >"$build/fuzz-$target.log" 2>&1; then
    tail -40 "$build/fuzz-$target.log" >&2
    echo "fuzz: FINDING in $target (the input is in $build/findings/; log: $build/fuzz-$target.log)" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz-$target.log" | tail -1
done
