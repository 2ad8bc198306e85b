#!/usr/bin/env bash
# Runs a command that needs an X display: on the developer's own display when there is one,
# otherwise inside a private Xvfb server (Mesa's software renderer draws there). Without
# either, the command runs as it is and the tests that need a display skip themselves.
set -euo pipefail
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$@"
fi
if command -v xvfb-run >/dev/null 2>&1; then
  # A tall screen so that a 1080×1920 portrait window fits.
  exec xvfb-run -a -s "-screen 0 1280x2048x24" "$@"
fi
echo "with_display: no DISPLAY and no xvfb-run (scripts/install-deps desktop): display tests will skip" >&2
exec "$@"
