#!/usr/bin/env bash
# One Wine session for a run of the end-to-end tests: a virtual X server and
# a fresh Wine prefix in a temporary folder, started once and shared by the
# scenarios (each scenario resets what the tool touches).
#   wine_session.sh start STATE [ARCH]   make the session, note it in STATE;
#                                        ARCH win32 (the default) or win64,
#                                        where 32-bit programs run under WOW64
#   wine_session.sh run STATE CMD...     run a Windows program in it
#   wine_session.sh stop STATE           end it and remove the prefix
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
action=${1:?start, run or stop}
state=${2:?state file}
shift 2

case $action in
start)
  arch=${1:-win32}
  case $arch in win32|win64) ;; *) echo "unknown architecture $arch (win32 or win64)" >&2; exit 2 ;; esac
  # A session an interrupted run left behind goes first.
  [ -f "$state" ] && "$0" stop "$state"
  dir=$(mktemp -d "${TMPDIR:-/tmp}/lq_e2e.XXXXXX")
  # Half a session is no session: a failed start takes down what it began.
  started=0
  cleanup() {
    [ $started = 1 ] && return
    WINEPREFIX=$dir/prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$dir/prefix wineserver -w 2>/dev/null || true
    [ -f "$dir/xvfb.pid" ] && kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
    rm -rf "$dir"
  }
  trap cleanup EXIT
  # Xvfb names its display on fd 3 once it accepts clients.
  setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 </dev/null &
  echo $! >"$dir/xvfb.pid"
  for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
  [ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
  display=:$(cat "$dir/display")
  DISPLAY=$display "$root/scripts/wine-prefix.sh" "$dir/prefix" "$arch"
  # A persistent wineserver with Wine's services running, started with output
  # to files, so that no test's output pipe is inherited and held open.
  ( export WINEPREFIX=$dir/prefix WINEARCH=$arch DISPLAY=$display
    setsid wineserver -p >"$dir/wineserver.log" 2>&1 </dev/null
    LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot >"$dir/wineboot.log" 2>&1 </dev/null )
  printf 'session_dir=%q\nexport DISPLAY=%q WINEPREFIX=%q WINEARCH=%q\n' "$dir" "$display" "$dir/prefix" "$arch" >"$state"
  started=1
  echo "Wine session: $arch prefix $dir/prefix, display $display"
  ;;
run)
  [ -f "$state" ] || { echo "no Wine session ($state); run the start step first" >&2; exit 1; }
  . "$state"
  export LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Unix paths among the arguments become Z: paths.
  args=()
  for a in "$@"; do
    case $a in /*) args+=("Z:${a//\//\\}") ;; *) args+=("$a") ;; esac
  done
  out=$(mktemp "$session_dir/run.XXXXXX")
  rc=0
  wine "${args[@]}" >"$out" 2>"$out.err" </dev/null || rc=$?
  # The programs write the ANSI code page, 932.
  iconv -c -f CP932 -t UTF-8 <"$out"
  grep -v -e 'Read access denied for device' -e '^$' "$out.err" >&2 || true
  rm -f "$out" "$out.err"
  exit $rc
  ;;
stop)
  [ -f "$state" ] || exit 0
  . "$state"
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ -f "$session_dir/xvfb.pid" ] && kill "$(cat "$session_dir/xvfb.pid")" 2>/dev/null || true
  rm -rf "$session_dir" "$state"
  ;;
*)
  echo "unknown action $action" >&2; exit 2 ;;
esac
