#!/usr/bin/env bash
# The web build's download, as a phone fetches it: every file of the site folder with the
# .gz and .br copies `make web` wrote beside it (what app/web/serve.mjs sends), one line per
# file and the totals, against the targets (whole page under 450 KB brotli, 600 KB gzip).
# The icons are fetched only when the browser considers installing the page: totalled apart.
# The spoken thank-yous (egg-boutique-voices.*) come after the first frame: apart too, and
# in the whole page's total that the targets are for.
# Usage: bench/web_size.sh [SITE_FOLDER]   (default build/web/site)
set -euo pipefail
site="${1:-$(dirname "$0")/../build/web/site}"
if [[ ! -f "$site/index.html" ]]; then
  echo "error: no web build in $site (run make web)" >&2
  exit 1
fi
total_raw=0 total_gz=0 total_br=0 icons_br=0 voices_gz=0 voices_br=0
printf '%-40s %10s %10s %10s\n' file bytes gzip-9 brotli
for file in "$site"/*; do
  [[ -f "$file" && $file != *.br && $file != *.gz ]] || continue
  raw=$(stat -c %s "$file")
  gz=$raw br=$raw
  [[ -f "$file.gz" ]] && gz=$(stat -c %s "$file.gz")
  [[ -f "$file.br" ]] && br=$(stat -c %s "$file.br")
  ((gz > raw)) && gz=$raw
  ((br > raw)) && br=$raw
  printf '%-40s %10d %10d %10d\n' "$(basename "$file")" "$raw" "$gz" "$br"
  case "$(basename "$file")" in
    *.png) icons_br=$((icons_br + br)); continue ;;
    sw.js) continue ;;  # fetched after the first frame, by the service worker's registration
    egg-boutique-voices.*) voices_gz=$((voices_gz + gz)) voices_br=$((voices_br + br)); continue ;;
  esac
  total_raw=$((total_raw + raw)) total_gz=$((total_gz + gz)) total_br=$((total_br + br))
done
printf '%-40s %10d %10d %10d\n' "before the first frame (page, script, module)" "$total_raw" "$total_gz" "$total_br"
whole_gz=$((total_gz + voices_gz)) whole_br=$((total_br + voices_br))
kb() { awk -v bytes="$1" 'BEGIN { printf "%.1f", bytes / 1024 }'; }
verdict() { [[ $1 -le $(($2 * 1024)) ]] && echo within || echo OVER; }
printf 'page: %.1f KB brotli (target 450 KB: %s), %.1f KB gzip -9 (target 600 KB: %s), of it %.1f / %.1f KB before the first frame and the voices %.1f / %.1f KB after it; icons %d KB brotli\n' \
  "$(kb $whole_br)" "$(verdict $whole_br 450)" "$(kb $whole_gz)" \
  "$(verdict $whole_gz 600)" "$(kb $total_br)" "$(kb $total_gz)" \
  "$(kb $voices_br)" "$(kb $voices_gz)" $((icons_br / 1024))
