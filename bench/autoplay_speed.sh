#!/usr/bin/env bash
# Simulated seconds per real second of the autoplay bot: the whole process, headless, playing
# LEVELS levels (default 20) from fresh preferences. Prints the bot's table and the ratio.
set -euo pipefail
app=${1:-build/release/app/egg-boutique}
levels=${LEVELS:-20}
start=$(date +%s.%N)
summary=$("$app" --headless --fresh --autoplay "$levels" 2>/dev/null | tee /dev/stderr | tail -n 1)
end=$(date +%s.%N)
simulated=$(sed -E 's/.* ([0-9.]+) simulated seconds/\1/' <<<"$summary")
awk -v s="$simulated" -v a="$start" -v b="$end" \
  'BEGIN { r = b - a; printf "autoplay: %.1f simulated s in %.3f real s: %.0fx real time\n", s, r, s / r }'
