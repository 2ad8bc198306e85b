#!/usr/bin/env bash
# Peak resident memory of the bot's run at 10, 100 and 1,000 levels (release, fresh
# preferences), side by side with a reference build when one is given. The soak test checks
# the bound (1,000 within 10 % of 100); this records the figures for docs/PERFORMANCE.md.
# Usage: bench/soak_memory.sh [APP [REFERENCE_APP]]   (peak_rss from build/release/tests)
set -euo pipefail
app=${1:-build/release/app/egg-boutique}
reference=${2:-}
peak=${PEAK_RSS:-$(dirname "$app")/../tests/peak_rss}
measure() {
  local binary=$1 levels=$2 start end kb
  start=$(date +%s%N)
  kb=$("$peak" "$binary" --headless --fresh --autoplay "$levels" 2>&1 >/dev/null | awk '/^peak_rss_kb/ {print $2}')
  end=$(date +%s%N)
  printf '%s %s\n' "$kb" "$(((end - start) / 1000000))"
}
printf '%-10s %8s %14s %10s' "build" "levels" "peak RSS (KB)" "real ms"
echo
for levels in 10 100 1000; do
  for which in app reference; do
    binary=$app
    [[ $which == reference ]] && binary=$reference
    [[ -z $binary ]] && continue
    read -r kb ms < <(measure "$binary" "$levels")
    printf '%-10s %8d %14d %10d\n' "$which" "$levels" "$kb" "$ms"
  done
done
echo "load: $(uptime | sed 's/.*load average/load average/')"
