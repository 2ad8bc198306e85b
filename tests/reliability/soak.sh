#!/usr/bin/env bash
# Soak: the bot plays 100 and then 1,000 levels in one process each (release build); the
# peak resident memory at 1,000 levels must stay within 10 % of the peak at 100, so nothing
# grows with play. Prints the figures (bench/soak_memory.sh records them).
# Usage: soak.sh path/to/egg-boutique path/to/peak_rss [LEVELS]
set -euo pipefail
app=$1
peak=$2
levels=${3:-1000}
work=$(mktemp -d "${TMPDIR:-/tmp}/egg-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT

run() {
  local n=$1 start end
  start=$(date +%s%N)
  if ! "$peak" "$app" --headless --fresh --autoplay "$n" >"$work/out-$n" 2>"$work/err-$n"; then
    echo "soak: the bot failed in $n levels: $(grep -v '^peak_rss_kb' "$work/err-$n" | tail -1)" >&2
    echo "0 passed, 1 failed"
    exit 1
  fi
  end=$(date +%s%N)
  kb=$(awk '/^peak_rss_kb/ {print $2}' "$work/err-$n")
  echo "$kb $(((end - start) / 1000000))"
}

read -r small small_ms < <(run 100)
read -r large large_ms < <(run "$levels")
played=$(grep -c '^level' "$work/out-$levels")
ratio=$(awk -v a="$large" -v b="$small" 'BEGIN { printf "%.3f", a / b }')
echo "soak: peak RSS $small KB at 100 levels (${small_ms} ms), $large KB at $played levels (${large_ms} ms): ratio $ratio"
if [[ $played -ne $levels ]]; then
  echo "soak: FINDING: $played of $levels levels were played"
  echo "0 passed, 1 failed"
  exit 1
fi
if ! awk -v r="$ratio" 'BEGIN { exit !(r <= 1.10) }'; then
  echo "soak: FINDING: memory grew by more than 10 % from 100 to $levels levels"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "soak: no findings"
