#!/usr/bin/env bash
# Builds lq_setup.exe and runs it under Wine beside the sample pages, in the
# project's own Wine prefix (.wine/), then shows what the tool wrote.
set -euo pipefail
usage="usage: scripts/run.sh

Builds lq_setup.exe, copies it with the sample pages of samples/ to
dist/lorviq/ and starts it from there under Wine, in the project's own
prefix .wine/ (made on the first run, about 20 s). With a display the dialog
is yours to use. Without one, or with LQ_HEADLESS=1, it runs on a virtual X
server: the run ticks the three boxes, presses 設定する, saves a screenshot of
the dialog and one of the message, and closes the message. Either way it
then lists what the tool wrote: the two context-menu keys, the Send To
shortcut and path.js.

  LQ_HEADLESS=1              the virtual X server even with a display
  LQ_WINEPREFIX=DIR          the Wine prefix to use (default: .wine)
  LQ_FRESH_PREFIX=1          a fresh prefix instead, removed at the end
  LQ_EXE=FILE                run this lq_setup.exe instead of building one
  LQ_SCREENSHOT=FILE         the dialog's picture (default: dist/screenshot.png)
  LQ_SCREENSHOT_MESSAGE=FILE the message's picture (default: dist/message.png)"
. "$(dirname "$0")/lib.sh"
lq_no_arguments "$@"

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

headless=1
if [ -n "${DISPLAY:-}" ] && [ "${LQ_HEADLESS:-0}" != 1 ]; then headless=0; fi

lq_run bash scripts/install-deps.sh
# A first run's install-deps makes the Japanese locale after this shell has
# read the machine's locales: the session's LC_ALL would meet "cannot change
# locale" here. Started again, the shell reads them anew (once).
if [ -n "$( (LC_ALL=ja_JP.UTF-8) 2>&1)" ] && [ "${LQ_RUN_RESTARTED:-0}" != 1 ]; then
  exec env LQ_RUN_RESTARTED=1 bash "$root/scripts/run.sh"
fi
lq_need wine winepath iconv lnkinfo
if [ $headless = 1 ]; then
  lq_need xdotool import
fi

# The run's own files; the Wine session's state among them.
work=$root/build/run
mkdir -p "$work"
state=$work/session.env
log=$work/wine.log
lq_at_exit '"$root/scripts/wine-session.sh" stop "$state"; rm -f "$log" "$log".*'

if [ -n "${LQ_EXE:-}" ]; then
  exe=$(realpath "$LQ_EXE")
else
  lq_need cmake i686-w64-mingw32-g++-win32
  echo "Building lq_setup.exe in build/windows (a few seconds; about 10 s the first time)"
  if ! lq_run --log "$work/build.log" cmake --preset windows ||
     ! lq_run --append --log "$work/build.log" cmake --build --preset windows --target lq_setup; then
    cat "$work/build.log" >&2
    echo "run: the build failed" >&2
    exit 1
  fi
  exe=$root/build/windows/ui/lq_setup.exe
fi

# The tool looks for the pages beside itself and points the shortcut at
# LORVIQ3.WSF in the current directory: it runs from a folder holding both.
stage=$root/dist/lorviq
mkdir -p "$stage"
cp "$exe" "$stage/lq_setup.exe"
cp samples/lorviq.htm samples/lorviq2.htm samples/lorviq3.wsf "$stage/"

# A Wine session on the project's own prefix (made on first use, then kept),
# on this display or, without one, on a virtual X server.
options=(--prefix "${LQ_WINEPREFIX:-$root/.wine}")
[ "${LQ_FRESH_PREFIX:-0}" = 1 ] && options=()
[ $headless = 0 ] && options+=(--display)
lq_run scripts/wine-session.sh start "$state" "${options[@]}"
. "$state"

# What the tool writes, as Wine's console tools show it; they take their
# arguments in the Unix locale (UTF-8) and write the ANSI code page, 932.
entries=('Lorvi-Qで画像を見る' 'Lorvi-Qで画像一覧表示')
menu_key() { printf 'HKCU\\Software\\Microsoft\\Internet Explorer\\MenuExt\\%s' "$1"; }
query() { wine reg query "$@" 2>/dev/null | iconv -c -f CP932 -t UTF-8 | tr -d '\r' | sed '/^ *$/d'; }
# The Send To shortcut: $lnk_windows and, on this side, $lnk.
find_shortcut() {
  local sendto
  sendto=$(query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v SendTo |
           sed -n 's/.*REG_SZ *//p')
  lnk_windows="$sendto\\Lorvi-Q.LNK"
  lnk=$(winepath -u "$lnk_windows" 2>/dev/null) || lnk=
}

# --- the headless run's steps ---

# Waits up to 60 s for a visible window of the tool other than $1 and puts
# it in $window. Short polls: Ctrl-C is heard between them.
wait_for_window() {
  local other=$1 w i
  window=
  for i in $(seq 600); do
    for w in $(xdotool search --onlyvisible --class lq_setup.exe 2>/dev/null); do
      [ "$w" = "$other" ] || { window=$w; return 0; }
    done
    lq_alive "$tool" || { echo "run: the tool ended before its window came up; Wine said:" >&2; cat "$log" >&2; exit 1; }
    sleep 0.1
  done
  echo "run: no window of the tool came up in 60 s; Wine said:" >&2
  cat "$log" >&2
  exit 1
}

# Wine without a window manager draws the caption of a program's first
# window inactive, though the window is in the foreground (its own Notepad
# does the same), and takes no activation from X. A window of another
# program that opens and closes hands the activation back through Wine's own
# path and the caption is redrawn active: Wine's About box serves. Return
# goes only to the box once it has the keyboard.
activate() {
  local dialog=$1 about i box= focus
  lq_start --log "$log.winver" wine winver
  about=$lq_last
  for i in $(seq 600); do
    box=$(xdotool search --onlyvisible --class winver.exe 2>/dev/null | head -1) || box=
    focus=$(xdotool getwindowfocus 2>/dev/null) || focus=
    [ -n "$box" ] && [ "$focus" = "$box" ] && break
    box=
    sleep 0.1
  done
  if [ -n "$box" ]; then
    xdotool key Return
    for i in $(seq 600); do lq_alive "$about" || break; sleep 0.1; done
  else
    echo "run: Wine's About box did not take the keyboard; the caption may show inactive" >&2
  fi
  kill "$about" 2>/dev/null || true
  wait "$about" 2>/dev/null || true
  lq_forget "$about"
  # Keys go where X has its focus.
  xdotool windowfocus --sync "$dialog"
}

# Saves the picture of a window as it is on the screen.
shoot() {
  local w=$1 file=$2 X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$w")"
  mkdir -p "$(dirname "$file")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$file"
}

# The boxes as the dialog will open: a box is ticked where its integration
# is in place (the pages and LORVIQ3.WSF are beside the tool).
ticked=()
if [ $headless = 1 ]; then
  for entry in "${entries[@]}"; do
    if wine reg query "$(menu_key "$entry")" >/dev/null 2>&1; then ticked+=(1); else ticked+=(0); fi
  done
  find_shortcut
  if [ -n "$lnk" ] && [ -f "$lnk" ]; then ticked+=(1); else ticked+=(0); fi
fi

echo "Running $stage/lq_setup.exe under Wine (prefix $WINEPREFIX)"
cd "$stage"
if [ $headless = 0 ]; then
  lq_run wine lq_setup.exe || true
  cd "$root"
else
  shot=${LQ_SCREENSHOT:-$root/dist/screenshot.png}
  shot_message=${LQ_SCREENSHOT_MESSAGE:-$root/dist/message.png}
  lq_start --log "$log" wine lq_setup.exe
  tool=$lq_last
  cd "$root"
  wait_for_window ""
  dialog=$window
  # The pointer out of the way, so that no control is drawn hot.
  xdotool mousemove 0 0
  activate "$dialog"

  # The keyboard, as a user without a mouse: focus starts on the first box,
  # Space ticks the box in focus, Tab goes on to the next box and from the
  # last to 設定する.
  for t in "${ticked[@]}"; do
    [ "$t" = 1 ] || xdotool key space
    xdotool key Tab
  done
  sleep 1  # let Wine finish painting
  shoot "$dialog" "$shot"
  echo "The dialog with the three boxes ticked: $shot"

  xdotool key Return
  wait_for_window "$dialog"
  message=$window
  sleep 1
  shoot "$message" "$shot_message"
  echo "Its message after 設定する: $shot_message"
  xdotool windowfocus --sync "$message" key Return
  for _ in $(seq 600); do lq_alive "$tool" || break; sleep 0.1; done
  if lq_alive "$tool"; then
    echo "run: the tool did not close after its message; the session's end stops it" >&2
  fi
fi

# What the tool wrote.
missing=0
echo
echo "== Context-menu entries (HKCU\\Software\\Microsoft\\Internet Explorer\\MenuExt) =="
for entry in "${entries[@]}"; do
  if out=$(query "$(menu_key "$entry")") && [ -n "$out" ]; then
    printf '%s\n' "$out"
  else
    echo "(no entry $entry)"
    missing=1
  fi
done

echo
echo "== Send To shortcut =="
find_shortcut
if [ -n "$lnk" ] && [ -f "$lnk" ]; then
  echo "$lnk_windows"
  lnkinfo -c windows-932 "$lnk" | grep -E '^\s*(Local path|Relative path|Working directory|Description)' || true
else
  echo "(none)"
  missing=1
fi

echo
echo "== path.js (beside the tool, $stage) =="
if [ -f "$stage/path.js" ]; then
  iconv -c -f CP932 -t UTF-8 <"$stage/path.js" | tr -d '\r'
else
  echo "(not written: it is written when 設定する is pressed)"
  missing=1
fi

# The headless run ticked everything: all of it must be there.
if [ $headless = 1 ] && [ $missing = 1 ]; then
  echo "run: the tool did not write everything the three boxes ask for" >&2
  exit 1
fi
