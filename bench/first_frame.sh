#!/usr/bin/env bash
# Time to first frame of the desktop window: from process start to the first frame swapped to
# the screen, as the app logs it ("first frame shown after N ms": the loading card, where the
# app shows one), and to the game's first frame ("the game's first frame on screen after N
# ms"; an app without the card logs none: its first frame is the game's). Needs a display; run it
# under a virtual one:
#   xvfb-run -a -s "-screen 0 1280x2048x24" bench/first_frame.sh [APP]
# RUNS (default 7) cold starts with fresh preferences; prints each figure, the median and the
# range. Mesa keeps the shaders it compiled in its disk cache (~/.cache/mesa_shader_cache), so
# by default one untimed start fills it first, as any earlier start on a player's machine has;
# CACHE=cold gives every run an empty cache instead: the first start after installing.
# PAUSE (default 1) seconds between starts: an X server still tearing down the previous window
# makes the next start wait for it (about 25 ms more under Xvfb).
# Each start stays open 1.2 s, long enough for the app's "longest frame in the first second"
# line (the reference pictures are drawn one a frame after the first), printed with it.
# bench/render_frame.sh breaks the time down step by step.
set -euo pipefail
app=${1:-build/release/app/egg-boutique}
runs=${RUNS:-7}
cache=${CACHE:-warm}
pause=${PAUSE:-1}
if [[ -z "${DISPLAY:-}" ]]; then
  echo "first_frame: no DISPLAY; run under xvfb-run -a -s \"-screen 0 1280x2048x24\" $0" >&2
  exit 2
fi
if [[ ! -x "$app" ]]; then
  echo "first_frame: $app is not built" >&2
  exit 2
fi
if [[ "$cache" != warm && "$cache" != cold ]]; then
  echo "first_frame: CACHE is warm or cold, not '$cache'" >&2
  exit 2
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Prints the run's log; fails when the app fails.
start_once() {
  local env=()
  if [[ "$cache" == cold ]]; then
    env=(MESA_SHADER_CACHE_DIR="$scratch/cache-$1")
  fi
  env "${env[@]}" "$app" --fresh --quit-after 1.2 2>&1 >/dev/null
}

if [[ "$cache" == warm ]]; then
  start_once warmup >/dev/null || true
fi
figures=()
games=()
longests=()
for ((i = 1; i <= runs; i++)); do
  sleep "$pause"
  log=$(start_once "$i") || {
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
  game=$(sed -nE "s/.*the game's first frame on screen after ([0-9]+) ms.*/\1/p" <<<"$log" | head -n 1)
  games+=("${game:-$ms}")
  longest=$(sed -nE 's/.*longest frame in the first second after the first: ([0-9]+) ms.*/\1/p' <<<"$log" | head -n 1)
  if [[ -n "$longest" ]]; then
    longests+=("$longest")
    echo "run $i: first frame shown after $ms ms; the game's after ${game:-$ms} ms; longest frame in the second after the game's first $longest ms"
  else
    echo "run $i: first frame shown after $ms ms; the game's after ${game:-$ms} ms"
  fi
done
printf '%s\n' "${figures[@]}" | sort -n | awk -v n="$runs" -v cache="$cache" -v load="$(cut -d' ' -f1 /proc/loadavg)" '
  { v[NR] = $1 }
  END {
    printf "first frame: median %d ms over %d runs (fastest %d, slowest %d); %s shader cache, load average %s\n",
      v[int((n + 1) / 2)], n, v[1], v[n], cache, load
  }'
printf '%s\n' "${games[@]}" | sort -n | awk '
  { v[NR] = $1 }
  END { printf "the game'"'"'s first frame: median %d ms (fastest %d, slowest %d)\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
if ((${#longests[@]} > 0)); then
  printf '%s\n' "${longests[@]}" | sort -n | awk '
    { v[NR] = $1 }
    END { printf "longest frame in the second after the game'"'"'s first: median %d ms (fastest %d, slowest %d)\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
fi
