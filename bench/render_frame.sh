#!/usr/bin/env bash
# The renderer's figures for docs/PERFORMANCE.md: frames of level 1's spray stroke at 1080x1920
# (llvmpipe's threads as they come, then LP_NUM_THREADS=2 as on a two-core machine), the
# desktop window's start-up step by step (median of RUNS runs), then the app's own first-frame
# figure (bench/first_frame.sh). Needs a display; without one it runs itself under xvfb-run,
# and without that it says so and succeeds (so `make bench` still passes on a bare machine).
#   bash bench/render_frame.sh [BUILD]     BUILD: the build folder (default build/release)
#   FRAMES=300 RUNS=7 PER_DRAW=1 bash bench/render_frame.sh
# PER_DRAW=1 adds a table of every draw of a frame timed alone (LP_NUM_THREADS=1).
set -euo pipefail
build=${1:-build/release}
bin=$build/bench/render_frame
frames=${FRAMES:-300}
runs=${RUNS:-7}

if [[ ! -x "$bin" ]]; then
  echo "render_frame: $bin is not built (it needs the desktop packages: scripts/install-deps desktop)" >&2
  exit 2
fi
if [[ -z "${DISPLAY:-}" ]]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "render_frame: no DISPLAY and no xvfb-run; skipped" >&2
    exit 0
  fi
  exec xvfb-run -a -s "-screen 0 1280x2048x24" bash "$0" "$@"
fi

echo "== spray stroke, llvmpipe's threads as they come (LP_NUM_THREADS ${LP_NUM_THREADS:-unset})"
"$bin" --frames "$frames"
echo
echo "== spray stroke, LP_NUM_THREADS=2"
LP_NUM_THREADS=2 "$bin" --frames "$frames"
if [[ -n "${PER_DRAW:-}" ]]; then
  echo
  echo "== every draw timed alone, LP_NUM_THREADS=1"
  LP_NUM_THREADS=1 "$bin" --frames 10 --per-draw 5 | sed -n '/^per draw/,$p'
fi

echo
echo "== the desktop window's start-up, median of $runs runs (wall ms; fastest and slowest)"
outputs=()
for ((i = 1; i <= runs; i++)); do
  sleep 1  # as bench/first_frame.sh: let the X server finish with the previous window
  # The launch time is taken here, just before exec, so the table starts at the process.
  outputs+=("$(bash -c 'EGG_LAUNCH_REALTIME=$EPOCHREALTIME exec "$0" --boot' "$bin" 2>/dev/null)")
done
printf '%s\n' "${outputs[0]}" | sed -n '2,3p'
printf '%s\n' "${outputs[@]}" | awk -v runs="$runs" '
  function numeric(s) { return s ~ /^-?[0-9]+(\.[0-9]+)?$/ }
  /^  / && numeric($NF) {
    last = numeric($(NF - 1)) ? NF - 2 : NF - 1
    label = $1
    for (i = 2; i <= last; i++) label = label " " $i
    # "of which" rows belong to the step above them: keep them apart from those of other steps.
    if ($1 == "of") { label = parent SUBSEP label } else { parent = label }
    if (!(label in count)) order[++labels] = label
    values[label, ++count[label]] = $(last + 1)
  }
  function median(label,   n, i, j, t, v) {
    n = count[label]
    for (i = 1; i <= n; i++) v[i] = values[label, i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    low = v[1]; high = v[n]
    return v[int((n + 1) / 2)]
  }
  END {
    for (k = 1; k <= labels; k++) {
      m = median(order[k])
      shown = order[k]
      if (index(shown, SUBSEP) > 0) shown = "  " substr(shown, index(shown, SUBSEP) + 1)
      printf "  %-58s %8.1f  (%.1f-%.1f)\n", shown, m, low, high
    }
  }'

if [[ -x "$build/app/egg-boutique" ]]; then
  echo
  echo "== the app's own figure (bench/first_frame.sh)"
  RUNS=$runs bash "$(dirname "$0")/first_frame.sh" "$build/app/egg-boutique" | tail -n 1
fi
