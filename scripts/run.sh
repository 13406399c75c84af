#!/usr/bin/env bash
# Builds lq_setup.exe and runs it under Wine beside the sample pages, in the
# project's own Wine prefix (.wine/), then shows what the tool wrote.
# With a display the dialog is yours to use; without one (or LQ_HEADLESS=1)
# a virtual X server is used, a screenshot saved and the tool closed again.
#   LQ_WINEPREFIX   Wine prefix to use (default: .wine in the checkout)
#   LQ_SCREENSHOT   where the headless run saves its picture (default: dist/screenshot.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target lq_setup >/dev/null
exe=build/windows/ui/lq_setup.exe

# The tool looks for the pages beside itself and points the shortcut at the
# current directory: run it from a folder holding both.
stage=$root/dist/lorviq
mkdir -p "$stage"
cp "$exe" samples/lorviq.htm samples/lorviq2.htm samples/lorviq3.wsf "$stage/"

# A Wine session on the project's own prefix (made on first use, then kept),
# on this display or, without one, on a virtual X server.
headless=1
if [ -n "${DISPLAY:-}" ] && [ "${LQ_HEADLESS:-0}" != 1 ]; then headless=0; fi
state=$(mktemp "${TMPDIR:-/tmp}/lq_run.XXXXXX")
log=$state.wine
trap '"$root/scripts/wine-session.sh" stop "$state"; rm -f "$state" "$log"' EXIT
display_option=()
[ $headless = 0 ] && display_option=(--display)
scripts/wine-session.sh start "$state" --prefix "${LQ_WINEPREFIX:-$root/.wine}" "${display_option[@]}"
. "$state"
echo "Running $stage/lq_setup.exe under Wine (prefix $WINEPREFIX)"

cd "$stage"
if [ $headless = 0 ]; then
  wine lq_setup.exe || true
else
  shot=${LQ_SCREENSHOT:-$root/dist/screenshot.png}
  wine lq_setup.exe >"$log" 2>&1 </dev/null &
  tool=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --class lq_setup.exe | head -1) || true
  if [ -z "$window" ]; then
    echo "The dialog did not come up; Wine said:" >&2
    cat "$log" >&2
    exit 1
  fi
  # An active caption, as a user sees it, and the pointer out of the way so
  # that no control is drawn hot.
  xdotool windowfocus "$window" mousemove 0 0 || true
  sleep 1  # let Wine finish painting
  eval "$(xdotool getwindowgeometry --shell "$window")"
  mkdir -p "$(dirname "$shot")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shot"
  echo "No display here: the dialog ran on a virtual X server; screenshot saved to $shot"

  # Escape is the dialog's Cancel: nothing beyond the opening pass is written.
  xdotool windowfocus "$window" key Escape || true
  for _ in $(seq 100); do kill -0 $tool 2>/dev/null || break; sleep 0.1; done
  if kill -0 $tool 2>/dev/null; then
    echo "The tool did not close on Escape; the session's end stops it." >&2
  fi
fi
cd "$root"

# What the tool wrote. Wine's console tools speak the ANSI code page, 932.
echo
echo "== Context-menu entries (HKCU\\Software\\Microsoft\\Internet Explorer\\MenuExt) =="
found=0
for entry in 'Lorvi-Qで画像を見る' 'Lorvi-Qで画像一覧表示'; do
  key="HKCU\\Software\\Microsoft\\Internet Explorer\\MenuExt\\$entry"
  if out=$(wine reg query "$(printf '%s' "$key" | iconv -f UTF-8 -t CP932)" 2>/dev/null | iconv -c -f CP932 -t UTF-8); then
    printf '%s\n' "$out" | sed '/^\s*$/d'
    found=1
  fi
done
[ $found = 1 ] || echo "(none)"

echo
echo "== Send To shortcut =="
sendto=$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v SendTo 2>/dev/null |
         iconv -c -f CP932 -t UTF-8 | sed -n 's/.*REG_SZ *//p' | tr -d '\r')
lnk=$(winepath -u "$sendto\\Lorvi-Q.LNK" 2>/dev/null || true)
if [ -n "$lnk" ] && [ -f "$lnk" ]; then
  echo "$sendto\\Lorvi-Q.LNK"
  lnkinfo "$lnk" | grep -E 'Local path|Description' || true
else
  echo "(none)"
fi

echo
echo "== path.js (beside the tool, $stage) =="
if [ -f "$stage/path.js" ]; then
  iconv -c -f CP932 -t UTF-8 <"$stage/path.js"
else
  echo "(not written: it is written when 設定する is pressed)"
fi
