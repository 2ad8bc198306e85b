#!/usr/bin/env bash
# The web build's download, as a phone fetches it: every file of the site folder compressed
# with gzip -9 (what a server sends with compression on), one line per file and the total,
# against the 1.5 MB target. Usage: bench/web_size.sh [SITE_FOLDER]   (default build/web/site)
set -euo pipefail
site="${1:-$(dirname "$0")/../build/web/site}"
if [[ ! -f "$site/index.html" ]]; then
  echo "error: no web build in $site (run make web)" >&2
  exit 1
fi
target=$((1536 * 1024))
total_raw=0
total_gz=0
printf '%-28s %12s %12s\n' file bytes gzip-9
for file in "$site"/*; do
  [[ -f "$file" ]] || continue
  raw=$(stat -c %s "$file")
  gz=$(gzip -9 -c "$file" | wc -c)
  total_raw=$((total_raw + raw))
  total_gz=$((total_gz + gz))
  printf '%-28s %12d %12d\n' "$(basename "$file")" "$raw" "$gz"
done
printf '%-28s %12d %12d\n' total "$total_raw" "$total_gz"
printf 'download: %.2f MB gzip -9 (target under 1.50 MB): %s\n' "$(echo "$total_gz / 1048576" | bc -l)" \
  "$([[ $total_gz -lt $target ]] && echo within || echo OVER)"
