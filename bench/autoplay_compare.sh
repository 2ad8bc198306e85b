#!/usr/bin/env bash
# The bot's speed of several builds side by side: each build plays LEVELS levels (default 20)
# headless from fresh preferences, the builds in turn, ROUNDS times (default 5), so that the
# load of a shared machine falls on all of them alike. Prints every run, then per build the
# range and median of the wall time, the CPU time (user + system) and the simulated seconds
# per wall second, and the load average before and after.
# Usage: bench/autoplay_compare.sh NAME=APP [NAME=APP ...]
#   e.g. bench/autoplay_compare.sh head=build/release/app/egg-boutique main=/work/main-ref/build/release/app/egg-boutique
set -euo pipefail
levels=${LEVELS:-20}
rounds=${ROUNDS:-5}
[[ $# -ge 1 ]] || { echo "usage: $0 NAME=APP [NAME=APP ...]" >&2; exit 2; }
names=() apps=()
for pair in "$@"; do
  names+=("${pair%%=*}")
  apps+=("${pair#*=}")
done
results=$(mktemp)
trap 'rm -f "$results"' EXIT
echo "before: $(uptime | sed 's/.*load average/load average/')"
TIMEFORMAT='%R %U %S'
for ((round = 1; round <= rounds; ++round)); do
  for i in "${!apps[@]}"; do
    table=$(mktemp)
    times=$({ time "${apps[$i]}" --headless --fresh --autoplay "$levels" >"$table" 2>/dev/null; } 2>&1)
    simulated=$(tail -n 1 "$table" | sed -E 's/.* ([0-9.]+) simulated seconds/\1/')
    rm -f "$table"
    read -r wall user sys <<<"$times"
    printf '%-10s round %d: %6.3f s wall, %6.3f s CPU, %.1f simulated s\n' "${names[$i]}" "$round" "$wall" \
      "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" "$simulated"
    echo "${names[$i]} $wall $user $sys $simulated" >>"$results"
  done
done
echo "after: $(uptime | sed 's/.*load average/load average/')"
printf '\n%-10s %-22s %-22s %-26s\n' "build" "wall s (min-max, med)" "CPU s (min-max, med)" "x real time (min-max, med)"
for name in "${names[@]}"; do
  awk -v n="$name" '
    $1 == n { w[++k] = $2; c[k] = $3 + $4; r[k] = $5 / $2 }
    function sort(a, m,   i, j, t) { for (i = 1; i <= m; ++i) for (j = i + 1; j <= m; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t } }
    function med(a, m) { return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2 }
    END {
      sort(w, k); sort(c, k); sort(r, k)
      printf "%-10s %5.3f-%5.3f, %5.3f    %5.3f-%5.3f, %5.3f    %4.0f-%4.0f, %4.0f\n", n, w[1], w[k], med(w, k), c[1], c[k], med(c, k), r[1], r[k], med(r, k)
    }' "$results"
done
