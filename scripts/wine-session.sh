#!/usr/bin/env bash
# The one way into Wine for lq_setup: a session is a Wine prefix fit for the
# tool (32-bit Windows, or 64-bit Windows where the 32-bit tool runs under
# WOW64; Japanese locale and dialog font, captions drawn without a window
# manager, nothing ever offered for download), a display, and Wine's
# services running. The run command, the screenshot, the unit tests under
# Wine, the end-to-end tests and the benchmark all go through it.
#
#   wine-session.sh start STATE [--arch win32|win64] [--prefix DIR] [--display]
#       Makes the session and writes STATE, a shell file that exports its
#       environment (DISPLAY, WINEPREFIX, WINEARCH, LC_ALL, WINEDEBUG,
#       WINEDLLOVERRIDES) for `. STATE`. Without --prefix the prefix is a
#       fresh one in a temporary folder, removed at stop; with it, DIR is
#       used (and made, if it holds no prefix yet) and kept. Without
#       --display a virtual X server of its own is started; with it, the
#       caller's DISPLAY is used. A start that fails half way leaves nothing
#       behind: no X server, no wineserver, no temporary folder.
#   wine-session.sh run STATE PROGRAM [ARG...]
#       Runs a Windows program in the session and waits for it. Unix paths
#       among the arguments become Z: paths; its output, in the ANSI code
#       page 932, comes out as UTF-8. Exits with the program's code.
#   wine-session.sh stop STATE
#       Ends the session: Wine's processes, the X server, the temporary
#       folder and STATE.
set -euo pipefail
action=${1:?usage: $0 start|run|stop STATE ...}
state=${2:?usage: $0 $action STATE ...}
shift 2

# The environment of every Wine process of a session. mscoree and mshtml
# switched off: Wine never offers to download Mono or Gecko.
session_env() {
  export LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

# Wine keeps an existing prefix's architecture whatever WINEARCH says.
check_arch() {
  grep -qx "#arch=$WINEARCH" "$WINEPREFIX/system.reg" || {
    echo "$0: $WINEPREFIX is not a $WINEARCH prefix ($(grep -m1 '^#arch=' "$WINEPREFIX/system.reg" || echo 'no #arch line'))" >&2
    return 1
  }
}

# Makes the prefix in $WINEPREFIX for $WINEARCH. Output goes to a file:
# services started here must not hold a caller's pipe open.
make_prefix() {
  local log=$WINEPREFIX/setup.log reg=$WINEPREFIX/lq_setup.reg
  mkdir -p "$WINEPREFIX"
  wineboot -i >"$log" 2>&1
  wineserver -w
  check_arch

  # Debian's 32-bit Wine does not find the fonts of its own data folder:
  # without Marlett the caption's close box shows a letter "r". The 32-bit
  # tool draws with the 32-bit Wine in a 64-bit prefix too; both look in
  # windows/Fonts.
  if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  fi

  # regedit takes Japanese value names safely from a UTF-16LE file.
  {
    printf '\xff\xfe'
    iconv -f UTF-8 -t UTF-16LE <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
"Decorated"="Y"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"ＭＳ Ｐゴシック"="IPAPGothic"
"ＭＳ ゴシック"="IPAGothic"
"MS UI Gothic"="IPAPGothic"
"MS Shell Dlg"="IPAPGothic"
"MS Shell Dlg 2"="IPAPGothic"
REG
  } >"$reg"
  # `wine` is the 32-bit loader, so this regedit is the 32-bit one and
  # writes the view the 32-bit tool reads. In a 64-bit prefix Wine links the
  # FontSubstitutes key of that view (Wow6432Node) to the 64-bit one;
  # importing into the 64-bit view as well keeps both right should that
  # ever change.
  wine regedit /S "$reg" >>"$log" 2>&1
  if [ "$WINEARCH" = win64 ]; then
    wine reg import "$reg" /reg:64 >>"$log" 2>&1
  fi
  wineserver -w
}

# Ends what the state file's session started; safe on a half-made one.
end_session() {
  local dir=$1
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  # Wine's processes first: the X server going first breaks their connection.
  if [ -f "$dir/xvfb.pid" ]; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
  fi
  # A kept prefix lives outside the session's folder.
  rm -rf "$dir"
}

case $action in
start)
  arch=win32 prefix= use_display=0
  while [ $# -gt 0 ]; do
    case $1 in
      --arch) arch=${2:?--arch win32 or win64}; shift 2 ;;
      --prefix) prefix=${2:?--prefix DIR}; shift 2 ;;
      --display) use_display=1; shift ;;
      *) echo "$0 start: unknown option $1" >&2; exit 2 ;;
    esac
  done
  case $arch in win32|win64) ;; *) echo "$0: unknown architecture $arch (win32 or win64)" >&2; exit 2 ;; esac
  if [ $use_display = 1 ] && [ -z "${DISPLAY:-}" ]; then
    echo "$0: --display, but DISPLAY is not set" >&2; exit 2
  fi
  # A session an interrupted run left behind goes first.
  [ -s "$state" ] && "$0" stop "$state"

  dir=$(mktemp -d "${TMPDIR:-/tmp}/lq_wine.XXXXXX")
  if [ -n "$prefix" ]; then
    mkdir -p "$prefix"
    prefix=$(cd "$prefix" && pwd)
  else
    prefix=$dir/prefix
  fi
  export WINEPREFIX=$prefix WINEARCH=$arch
  session_env

  # Half a session is no session: a failed start takes down what it began,
  # and a prefix it was making.
  started=0 made_prefix=0
  cleanup() {
    [ $started = 1 ] && return
    end_session "$dir"
    if [ $made_prefix = 1 ]; then rm -rf "$WINEPREFIX"; fi
    echo "$0: the Wine session did not start" >&2
  }
  trap cleanup EXIT
  trap 'echo "$0: line $LINENO failed: $BASH_COMMAND" >&2' ERR

  if [ $use_display = 0 ]; then
    # Xvfb names its display on fd 3 once it accepts clients.
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 </dev/null &
    echo $! >"$dir/xvfb.pid"
    for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
    [ -s "$dir/display" ] || { echo "$0: Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
    export DISPLAY=:$(cat "$dir/display")
  fi
  # The display must answer, not just exist.
  xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "$0: display $DISPLAY does not answer" >&2; exit 1; }

  if [ -f "$WINEPREFIX/system.reg" ]; then
    check_arch
  else
    made_prefix=1
    make_prefix
  fi
  # A persistent wineserver with Wine's services running, started with
  # output to files, so that no test's output pipe is inherited and held open.
  setsid wineserver -p >"$dir/wineserver.log" 2>&1 </dev/null
  wine wineboot >"$dir/wineboot.log" 2>&1 </dev/null

  {
    printf 'session_dir=%q\n' "$dir"
    printf 'export DISPLAY=%q WINEPREFIX=%q WINEARCH=%q\n' "$DISPLAY" "$WINEPREFIX" "$WINEARCH"
    printf 'export LC_ALL=%q WINEDEBUG=%q WINEDLLOVERRIDES=%q\n' "$LC_ALL" "$WINEDEBUG" "$WINEDLLOVERRIDES"
  } >"$state"
  started=1
  echo "Wine session: $arch prefix $WINEPREFIX, display $DISPLAY"
  ;;
run)
  [ -s "$state" ] || { echo "no Wine session ($state); start one first" >&2; exit 1; }
  . "$state"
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
  # No state, or an empty file the caller made for it: no session.
  [ -s "$state" ] || { rm -f "$state"; exit 0; }
  . "$state"
  end_session "$session_dir"
  rm -f "$state"
  ;;
*)
  echo "$0: unknown action $action (start, run or stop)" >&2; exit 2 ;;
esac
