#!/usr/bin/env bash
# Makes docs/screenshot.png: the dialog as the headless run shows it under
# Wine with a Japanese font, its three boxes ticked, from a fresh Wine prefix
# so that no earlier state shows.
set -euo pipefail
usage="usage: scripts/screenshot.sh

Remakes docs/screenshot.png, the README's picture of the dialog: runs
scripts/run.sh without a display in a fresh Wine prefix (about 30 s), which
ticks the three boxes and saves the picture before it presses 設定する."
. "$(dirname "$0")/lib.sh"
lq_no_arguments "$@"
root=$(cd "$(dirname "$0")/.." && pwd)

LQ_HEADLESS=1 LQ_FRESH_PREFIX=1 LQ_SCREENSHOT=$root/docs/screenshot.png \
  lq_run bash "$root/scripts/run.sh"
