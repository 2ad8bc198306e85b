#!/usr/bin/env bash
# Peak resident memory of the desktop window with the bot playing 1 level and LEVELS levels
# (default 20) from fresh preferences, each run its own process on a private Xvfb (Mesa's
# software renderer), ROUNDS runs of each (default 1), and the ratio of the two peaks.
# Usage: bench/window_memory.sh [APP [WINDOW_SIZE]]   (peak_rss from build/release/tests)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
app=${1:-build/release/app/egg-boutique}
size=${2:-360x640}
levels=${LEVELS:-20}
rounds=${ROUNDS:-1}
peak=${PEAK_RSS:-$(dirname "$app")/../tests/peak_rss}
display() { env -u DISPLAY -u WAYLAND_DISPLAY "$here/../tests/render/with_display.sh" "$@"; }
measure() {
  local n=$1 out err start end kb
  out=$(mktemp)
  err=$(mktemp)
  start=$(date +%s%N)
  display "$peak" "$app" --window "$size" --fresh --autoplay "$n" >"$out" 2>"$err" || true
  end=$(date +%s%N)
  kb=$(awk '/^peak_rss_kb/ {print $2}' "$err")
  if ! grep -q "^autoplay: $n levels" "$out"; then
    echo "window_memory: the bot did not finish $n level(s):" >&2
    grep -v '^info:' "$err" | tail -n 5 >&2
    rm -f "$out" "$err"
    return 1
  fi
  rm -f "$out" "$err"
  printf '%s %s' "$kb" "$(((end - start) / 1000000))"
}
echo "before: $(uptime | sed 's/.*load average/load average/')"
printf '%-8s %14s %10s\n' "levels" "peak RSS (KB)" "real ms"
first=0 last=0
for ((round = 1; round <= rounds; ++round)); do
  for n in 1 "$levels"; do
    result=$(measure "$n")
    read -r kb ms <<<"$result"
    printf '%-8s %14d %10d\n' "$n" "$kb" "$ms"
    if [[ $n == 1 ]]; then first=$kb; else last=$kb; fi
  done
  awk -v a="$first" -v b="$last" -v n="$levels" 'BEGIN { printf "level %d against level 1: %+.1f %%\n", n, (b / a - 1) * 100 }'
done
echo "after: $(uptime | sed 's/.*load average/load average/')"
