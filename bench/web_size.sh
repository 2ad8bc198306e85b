#!/usr/bin/env bash
# The web build's download, as a phone fetches it: every file of the site folder with the
# .gz and .br copies `make web` wrote beside it (what app/web/serve.mjs sends), one line per
# file and the totals, against the targets (whole page under 450 KB brotli, 600 KB gzip).
# The icons are fetched only when the browser considers installing the page: totalled apart.
# Usage: bench/web_size.sh [SITE_FOLDER]   (default build/web/site)
set -euo pipefail
site="${1:-$(dirname "$0")/../build/web/site}"
if [[ ! -f "$site/index.html" ]]; then
  echo "error: no web build in $site (run make web)" >&2
  exit 1
fi
total_raw=0 total_gz=0 total_br=0 icons_br=0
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
  esac
  total_raw=$((total_raw + raw)) total_gz=$((total_gz + gz)) total_br=$((total_br + br))
done
printf '%-40s %10d %10d %10d\n' "page (without sw.js and icons)" "$total_raw" "$total_gz" "$total_br"
verdict() { [[ $1 -le $(($2 * 1024)) ]] && echo within || echo OVER; }
printf 'page: %d KB brotli (target 450 KB: %s), %d KB gzip -9 (target 600 KB: %s); icons %d KB brotli\n' \
  $((total_br / 1024)) "$(verdict $total_br 450)" $((total_gz / 1024)) "$(verdict $total_gz 600)" $((icons_br / 1024))
