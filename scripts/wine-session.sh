#!/usr/bin/env bash
# The one way into Wine for lq_setup: a session is a Wine prefix fit for the
# tool (32-bit Windows, or 64-bit Windows where the 32-bit tool runs under
# WOW64; Japanese locale, or one whose programs get code page 1252, and
# dialog font, captions drawn without a window manager, nothing ever offered
# for download), a display, and Wine's
# services running. The run command, the screenshot, the unit tests under
# Wine, the end-to-end tests and the benchmark all go through it.
set -euo pipefail
usage="usage: wine-session.sh start STATE [--arch win32|win64] [--code-page 932|1252] [--prefix DIR] [--display]
       wine-session.sh run STATE PROGRAM [ARG...]
       wine-session.sh stop STATE

start  Makes the session and writes STATE, a shell file that exports its
       environment (DISPLAY, WINEPREFIX, WINEARCH, LC_ALL, WINEDEBUG,
       WINEDLLOVERRIDES, and TMPDIR, where Wine keeps its server's socket)
       for \`. STATE\`. Without --prefix the prefix is a
       fresh one in a temporary folder, removed at stop; with it, DIR is used
       (and made, if it holds no prefix yet) and kept. Without --display a
       virtual X server of its own is started; with it, the caller's DISPLAY
       is used. With --code-page 1252 the session's programs get code
       page 1252, as on a Windows of a Western European locale, save those
       whose manifest asks for another (default: 932, Japanese). A start
       that fails or is interrupted half way leaves nothing behind: no X
       server, no wineserver, no temporary folder, no half-made prefix (one
       that a killed start left is made again next time).
run    Runs a Windows program in the session and waits for it. An argument
       that begins with / and names a file or folder that exists becomes
       its Z: path; any other stays as it is, so that a Windows switch
       (cmd /c) reaches the program as written (one that is also the name
       of a folder, such as /tmp, goes in capitals: /TMP). Its output and
       messages, in the ANSI code page 932 (the session's, or the program's
       own by its manifest), come out as UTF-8. Exits with the program's
       code.
stop   Ends the session: Wine's processes, the X server, the temporary folder
       and STATE.

LQ_E2E_KEEP=1 at start keeps a fresh prefix for a look: it is made beside
STATE (STATE without .env, plus .prefix), and stop leaves it and says where."
. "$(dirname "$0")/lib.sh"

case ${1-} in
  -h|--help) [ $# -eq 1 ] || lq_bad_usage "unexpected argument: $2"; lq_usage ;;
  start|run|stop) ;;
  '') lq_bad_usage "no action given" ;;
  *) lq_bad_usage "unknown action: $1" ;;
esac
action=$1
[ $# -ge 2 ] || lq_bad_usage "$action: no STATE file given"
state=$2
shift 2

# Written into a prefix before Wine makes it and removed once it is whole:
# a start that was killed half way leaves it behind.
incomplete_mark=lq-prefix-incomplete

# The environment of every Wine process of a session. mscoree and mshtml
# switched off: Wine never offers to download Mono or Gecko. winemenubuilder
# switched off: Wine's shell starts it for every link it saves, and it opens
# the link to make a desktop menu entry of it, so that a test deleting the
# link meets a sharing violation (error 32); nothing here wants the entries.
# Under Wine each process takes its ANSI code page from the locale it is
# started with: ja_JP gives 932, C gives 1252.
session_env() {
  export LC_ALL=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# Wine keeps an existing prefix's architecture whatever WINEARCH says.
check_arch() {
  grep -qx "#arch=$WINEARCH" "$WINEPREFIX/system.reg" || {
    echo "$lq_script: $WINEPREFIX is not a $WINEARCH prefix ($(grep -m1 '^#arch=' "$WINEPREFIX/system.reg" || echo 'no #arch line'))" >&2
    return 1
  }
}

# Makes the prefix in $WINEPREFIX for $WINEARCH. Output goes to a file:
# services started here must not hold a caller's pipe open.
make_prefix() {
  local log=$WINEPREFIX/setup.log reg=$WINEPREFIX/lq_setup.reg
  mkdir -p "$WINEPREFIX"
  : >"$WINEPREFIX/$incomplete_mark"
  lq_run --log "$log" wineboot -i
  lq_run wineserver -w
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
  lq_run --append --log "$log" wine regedit /S "$reg"
  if [ "$WINEARCH" = win64 ]; then
    lq_run --append --log "$log" wine reg import "$reg" /reg:64
  fi
  lq_run wineserver -w
  rm "$WINEPREFIX/$incomplete_mark"
}

# Removes a prefix this session was making; the mark goes last, so that a
# removal cut short still leaves a prefix the next start makes again.
remove_prefix() {
  [ -d "$1" ] || return 0
  find "$1" -mindepth 1 -maxdepth 1 ! -name "$incomplete_mark" -exec rm -rf {} +
  rm -rf "$1"
}

# Wine's processes of this session's prefix: those whose environment names
# this WINEPREFIX and whose program is Wine's (a Windows path, or Wine's
# loader or server); the scripts that started the session name it too.
prefix_processes() { lq_processes_with "WINEPREFIX=$WINEPREFIX" '^[A-Za-z]:\\|wine'; }

# Ends what the state file's session started; safe on a half-made one.
# With "drop" the prefix goes too, with the folder Wine keeps for it in TMPDIR.
end_session() {
  local dir=$1 drop=${2:-keep} left
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    timeout 60 wineserver -w 2>/dev/null || true
    # A service that Wine was starting as the server went may have started
    # a server of its own: whatever still runs in the prefix goes too (up
    # to 60 s on a busy machine).
    for _ in $(seq 600); do
      left=$(prefix_processes)
      [ -n "$left" ] || break
      wineserver -k 2>/dev/null || true
      kill -KILL $left 2>/dev/null || true
      sleep 0.1
    done
  fi
  # Wine's processes first: the X server going first breaks their connection.
  if [ -f "$dir/xvfb.pid" ]; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
  fi
  if [ "$drop" = drop ] && [ -n "${WINEPREFIX:-}" ]; then
    # Debian's Wine keeps its server's socket in a folder of TMPDIR that
    # the prefix's file "wineserver" names.
    local server_dir
    server_dir=$(cat "$WINEPREFIX/wineserver" 2>/dev/null) || server_dir=
    case $server_dir in wine-??????) rm -rf "${TMPDIR:-/tmp}/$server_dir" ;; esac
    remove_prefix "$WINEPREFIX"
  fi
  # A kept prefix lives outside the session's folder.
  rm -rf "$dir"
}

case $action in
start)
  arch=win32 prefix= use_display=0 code_page=932
  while [ $# -gt 0 ]; do
    case $1 in
      --arch) [ $# -ge 2 ] || lq_bad_usage "--arch needs win32 or win64"; arch=$2; shift 2 ;;
      --code-page) [ $# -ge 2 ] || lq_bad_usage "--code-page needs 932 or 1252"; code_page=$2; shift 2 ;;
      --prefix) [ $# -ge 2 ] || lq_bad_usage "--prefix needs a folder"; prefix=$2; shift 2 ;;
      --display) use_display=1; shift ;;
      *) lq_bad_usage "start: unknown option $1" ;;
    esac
  done
  case $arch in win32|win64) ;; *) lq_bad_usage "unknown architecture $arch (win32 or win64)" ;; esac
  case $code_page in
    932) locale=ja_JP.UTF-8 ;;
    1252) locale=C.UTF-8 ;;
    *) lq_bad_usage "unknown code page $code_page (932 or 1252)" ;;
  esac
  if [ $use_display = 1 ] && [ -z "${DISPLAY:-}" ]; then
    echo "$lq_script: --display, but DISPLAY is not set" >&2; exit 2
  fi
  lq_need wine wineboot wineserver xdotool iconv setsid timeout
  [ $use_display = 1 ] || lq_need Xvfb
  # A session an interrupted run left behind goes first.
  if [ -s "$state" ]; then "$0" stop "$state"; fi

  dir=$(mktemp -d "${TMPDIR:-/tmp}/lq_wine.XXXXXX")
  kept_for_a_look=0 given_prefix=0
  if [ -n "$prefix" ]; then
    given_prefix=1
    mkdir -p "$prefix"
    prefix=$(cd "$prefix" && pwd)
  elif [ "${LQ_E2E_KEEP:-0}" = 1 ]; then
    # Fresh, but where the stop leaves it for a look.
    prefix=${state%.env}.prefix
    kept_for_a_look=1
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    prefix=$(cd "$(dirname "$prefix")" && pwd)/${prefix##*/}
  else
    prefix=$dir/prefix
  fi
  export WINEPREFIX=$prefix WINEARCH=$arch
  session_env "$locale"

  # Half a session is no session: a failed or interrupted start takes down
  # what it began, and a prefix it was making.
  started=0 made_prefix=0
  cleanup() {
    [ $started = 1 ] && return
    if [ $made_prefix = 1 ] || [ "$WINEPREFIX" = "$dir/prefix" ]; then
      end_session "$dir" drop
    else
      end_session "$dir"
    fi
    echo "$lq_script: the Wine session did not start" >&2
  }
  lq_at_exit cleanup
  trap 'echo "$lq_script: line $LINENO failed: $BASH_COMMAND" >&2' ERR

  if [ $use_display = 0 ]; then
    # Xvfb names its display on fd 3 once it accepts clients: given up to
    # 60 s, for a busy machine, unless it ends first.
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 </dev/null &
    echo $! >"$dir/xvfb.pid"
    for _ in $(seq 600); do
      [ -s "$dir/display" ] || ! lq_alive "$(cat "$dir/xvfb.pid")" && break
      sleep 0.1
    done
    [ -s "$dir/display" ] || { echo "$lq_script: Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
    export DISPLAY=:$(cat "$dir/display")
  fi
  # The display must answer, not just exist.
  xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "$lq_script: display $DISPLAY does not answer" >&2; exit 1; }

  shown=${WINEPREFIX#"$PWD"/}
  if [ $arch = win64 ]; then takes="about 30 s"; else takes="about 20 s"; fi
  if [ -f "$WINEPREFIX/$incomplete_mark" ]; then
    echo "The Wine prefix in $shown/ was left half made by an interrupted run: making it again ($takes, once)"
    remove_prefix "$WINEPREFIX"
    made_prefix=1
    make_prefix
  elif [ -f "$WINEPREFIX/system.reg" ]; then
    check_arch
  elif [ -d "$WINEPREFIX" ] && [ -n "$(ls -A "$WINEPREFIX")" ]; then
    echo "$lq_script: $WINEPREFIX holds files but no Wine prefix; it is left as it is (give an empty or new folder)" >&2
    exit 1
  else
    if [ $given_prefix = 1 ]; then
      echo "Making the $arch Wine prefix in $shown/ ($takes, once)"
    else
      echo "Making a fresh $arch Wine prefix ($takes)"
    fi
    made_prefix=1
    make_prefix
  fi
  # A persistent wineserver with Wine's services running, started with
  # output to files, so that no test's output pipe is inherited and held open.
  setsid wineserver -p >"$dir/wineserver.log" 2>&1 </dev/null
  lq_run --log "$dir/wineboot.log" wine wineboot

  {
    printf 'session_dir=%q\n' "$dir"
    printf 'session_kept_for_a_look=%q\n' "$kept_for_a_look"
    printf 'export DISPLAY=%q WINEPREFIX=%q WINEARCH=%q\n' "$DISPLAY" "$WINEPREFIX" "$WINEARCH"
    printf 'export LC_ALL=%q WINEDEBUG=%q WINEDLLOVERRIDES=%q\n' "$LC_ALL" "$WINEDEBUG" "$WINEDLLOVERRIDES"
    # Wine finds the session's server through TMPDIR: a run or a stop from
    # a caller with another TMPDIR would not find it.
    printf 'export TMPDIR=%q\n' "${TMPDIR:-/tmp}"
  } >"$state"
  started=1
  echo "Wine session: $arch prefix $WINEPREFIX, code page $code_page, display $DISPLAY"
  ;;
run)
  [ $# -ge 1 ] || lq_bad_usage "run: no PROGRAM given"
  [ -s "$state" ] || { echo "$lq_script: no Wine session ($state); start one first" >&2; exit 1; }
  . "$state"
  # Unix paths that exist among the arguments become Z: paths; Windows
  # switches (/c) stay.
  args=()
  for a in "$@"; do
    if [[ $a == /* ]] && [ -e "$a" ]; then args+=("Z:${a//\//\\}"); else args+=("$a"); fi
  done
  out=$(mktemp "$session_dir/run.XXXXXX")
  lq_at_exit 'rm -f "$out" "$out.err"'
  rc=0
  lq_run --out "$out" --err "$out.err" wine "${args[@]}" || rc=$?
  # The programs write the ANSI code page, 932, on stdout and stderr alike.
  iconv -c -f CP932 -t UTF-8 <"$out"
  iconv -c -f CP932 -t UTF-8 <"$out.err" | grep -v -e 'Read access denied for device' -e '^$' >&2 || true
  exit $rc
  ;;
stop)
  [ $# -eq 0 ] || lq_bad_usage "stop: unexpected argument $1"
  # Runs to its end: half a stop would leave the session half running.
  trap '' INT TERM HUP
  # No state, or an empty file the caller made for it: no session.
  [ -s "$state" ] || { rm -f "$state"; exit 0; }
  session_kept_for_a_look=0
  . "$state"
  if [ "$WINEPREFIX" = "$session_dir/prefix" ]; then
    end_session "$session_dir" drop
  else
    end_session "$session_dir"
  fi
  rm -f "$state"
  if [ "$session_kept_for_a_look" = 1 ]; then
    echo "LQ_E2E_KEEP=1: the Wine prefix stays for a look in $WINEPREFIX"
    echo "  (WINEPREFIX=$WINEPREFIX wine regedit, or its drive_c/; remove it when done)"
  fi
  ;;
esac
