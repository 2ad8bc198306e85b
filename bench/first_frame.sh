#!/usr/bin/env bash
# Time to first frame of the desktop window: from process start to the first frame swapped to
# the screen, as the app logs it ("first frame shown after N ms"). Needs a display; run it
# under a virtual one:
#   xvfb-run -a -s "-screen 0 1280x2048x24" bench/first_frame.sh [APP]
# RUNS (default 7) cold starts with fresh preferences; prints each figure and the median.
set -euo pipefail
app=${1:-build/release/app/egg-boutique}
runs=${RUNS:-7}
if [[ -z "${DISPLAY:-}" ]]; then
  echo "first_frame: no DISPLAY; run under xvfb-run -a -s \"-screen 0 1280x2048x24\" $0" >&2
  exit 2
fi
if [[ ! -x "$app" ]]; then
  echo "first_frame: $app is not built" >&2
  exit 2
fi

figures=()
for ((i = 1; i <= runs; i++)); do
  log=$("$app" --fresh --quit-after 0.2 2>&1 >/dev/null) || {
    echo "first_frame: run $i failed:" >&2
    echo "$log" >&2
    exit 1
  }
  ms=$(sed -nE 's/.*first frame shown after ([0-9]+) ms.*/\1/p' <<<"$log" | head -n 1)
  if [[ -z "$ms" ]]; then
    echo "first_frame: run $i logged no \"first frame shown\" line:" >&2
    echo "$log" >&2
    exit 1
  fi
  figures+=("$ms")
  echo "run $i: first frame shown after $ms ms"
done
printf '%s\n' "${figures[@]}" | sort -n | awk -v n="$runs" '
  { v[NR] = $1 }
  END { printf "first frame: median %d ms over %d runs (fastest %d, slowest %d)\n", v[int((n + 1) / 2)], n, v[1], v[n] }'
