#!/usr/bin/env bash
# Makes docs/screenshot.png: the dialog as the run command shows it under Wine
# with a Japanese font, from a fresh Wine prefix so that no earlier state shows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(mktemp -d "${TMPDIR:-/tmp}/lq_shot.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
LQ_HEADLESS=1 LQ_WINEPREFIX=$prefix/prefix LQ_SCREENSHOT=$root/docs/screenshot.png "$root/scripts/run.sh"
