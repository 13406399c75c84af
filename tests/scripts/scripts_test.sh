#!/usr/bin/env bash
# The scripts as a user meets them, run from a copy of scripts/ and samples/
# so that the checkout's dist/ and .wine/ stay as they are, with a TMPDIR of
# their own that must be empty again afterwards.
# usage: tests/scripts/scripts_test.sh GROUP LQ_SETUP_EXE
#   usage         --help, an unknown argument, no argument
#   tools_named   a command missing from PATH is named
#   interrupt     SIGINT and SIGTERM at each stage, the first wineboot among
#                 them, leave nothing running or half made; a half-made
#                 prefix is made again
#   headless_run  run.sh without a display ticks the boxes, presses 設定する
#                 and lists the two keys, the shortcut and path.js
set -euo pipefail
group=${1:?usage: scripts_test.sh GROUP LQ_SETUP_EXE}
exe=$(realpath "${2:?usage: scripts_test.sh GROUP LQ_SETUP_EXE}")
checkout=$(cd "$(dirname "$0")/../.." && pwd)

work=$(realpath -m "${LQ_TEST_WORK:-$PWD/scripts_test_$group}")
rm -rf "$work"
mkdir -p "$work/tmp"
copy=$work/checkout
mkdir -p "$copy"
cp -r "$checkout/scripts" "$checkout/samples" "$copy/"
mkdir -p "$copy/bench"
cp "$checkout/bench/run.sh" "$copy/bench/"
export TMPDIR=$work/tmp
unset DISPLAY LQ_E2E_KEEP LQ_WINEPREFIX LQ_EXE LQ_SCREENSHOT LQ_SCREENSHOT_MESSAGE
# Every script of ours.
scripts=(scripts/install-deps.sh scripts/release.sh scripts/run.sh scripts/screenshot.sh
         scripts/test.sh scripts/wine-session.sh bench/run.sh)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
trap 'on_exit' EXIT
on_exit() {
  # Whatever a failed case left running goes, and the work folder with it.
  local p
  for p in $(processes_of "$work"); do kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$work"
}

# The processes whose environment names a Wine prefix under $1: Wine's own
# and the X server a session started for it.
processes_of() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -q "^WINEPREFIX=$1" && echo "${p#/proc/}"
  done 2>/dev/null || true
}
# Whether the process runs (a zombie has ended).
alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}
describe() { local p; for p; do echo "  $p: $(tr '\0' ' ' 2>/dev/null <"/proc/$p/cmdline")"; done; }

# Nothing of the case runs any more, and TMPDIR holds nothing but what is
# allowed to stay ($2, a pattern of names; Wine's server folder of a kept
# prefix, say).
expect_clean() {
  local case=$1 allowed=${2:-} left
  sleep 1
  left=$(processes_of "$work")
  if [ -n "$left" ]; then
    fail "$case: still running:"
    describe $left
  fi
  left=$(cd "$TMPDIR" && ls -A | grep -v -x -e "${allowed:-^$}" || true)
  [ -z "$left" ] || fail "$case: left in TMPDIR: $left"
}

if [ "$group" = usage ]; then
  for script in "${scripts[@]}"; do
    rc=0
    bash "$copy/$script" --help >"$work/out" 2>"$work/err" || rc=$?
    [ $rc = 0 ] || fail "$script --help: exit $rc"
    head -1 "$work/out" | grep -q '^usage: ' || fail "$script --help: no usage on stdout: $(head -1 "$work/out")"
    [ ! -s "$work/err" ] || fail "$script --help wrote to stderr: $(cat "$work/err")"

    start=$SECONDS rc=0
    bash "$copy/$script" --no-such-option >"$work/out" 2>"$work/err" || rc=$?
    [ $rc = 2 ] || fail "$script --no-such-option: exit $rc, expected 2"
    grep -q 'usage: ' "$work/err" || fail "$script --no-such-option: no usage on stderr"
    [ ! -s "$work/out" ] || fail "$script --no-such-option did work: $(head -3 "$work/out")"
    [ $((SECONDS - start)) -le 2 ] || fail "$script --no-such-option took $((SECONDS - start)) s"
  done
  # Argument mistakes of their own kind.
  while IFS='|' read -r script args; do
    rc=0
    # shellcheck disable=SC2086  # the table's arguments, word by word
    bash "$copy/$script" $args >"$work/out" 2>"$work/err" || rc=$?
    [ $rc = 2 ] || fail "$script $args: exit $rc, expected 2"
    grep -q 'usage: ' "$work/err" || fail "$script $args: no usage on stderr: $(cat "$work/err")"
    if grep -q -e 'unbound variable' -e 'parameter null or not set' "$work/err"; then
      fail "$script $args: a bash error line instead of a message: $(cat "$work/err")"
    fi
  done <<'CASES'
scripts/wine-session.sh|
scripts/wine-session.sh|start
scripts/wine-session.sh|start state --arch
scripts/wine-session.sh|start state --arch win16
scripts/wine-session.sh|run
scripts/wine-session.sh|run state
scripts/wine-session.sh|stop state extra
bench/run.sh|0
bench/run.sh|many
bench/run.sh|3 4
scripts/run.sh|--help extra
CASES
  expect_clean usage
fi

if [ "$group" = tools_named ]; then
  # A PATH with everything but one command.
  bin=$work/bin
  mkdir -p "$bin"
  for f in /usr/local/bin/* /usr/bin/*; do
    [ -e "$bin/${f##*/}" ] || ln -s "$f" "$bin/${f##*/}"
  done
  while IFS='|' read -r command script args; do
    mv "$bin/$command" "$work/taken-away"
    rc=0
    # shellcheck disable=SC2086
    PATH=$bin LQ_HEADLESS=1 LQ_EXE=$exe LQ_WINEPREFIX=$work/prefix \
      bash "$copy/$script" $args >"$work/out" 2>"$work/err" </dev/null || rc=$?
    [ $rc != 0 ] || fail "$script without $command: exit 0"
    grep -q "$command.*missing\|missing.*$command" "$work/err" ||
      fail "without $command, $script does not name it: $(cat "$work/err")"
    mv "$work/taken-away" "$bin/$command"
    rm -rf "$work/prefix"
    expect_clean "$script without $command"
  done <<CASES
xdotool|scripts/wine-session.sh|start $work/state
Xvfb|scripts/wine-session.sh|start $work/state
xdotool|scripts/run.sh|
lnkinfo|scripts/run.sh|
clang|scripts/install-deps.sh|
osslsigncode|scripts/install-deps.sh|
CASES
fi

# Starts a command with SIGINT and SIGTERM heard, as a user's shell starts
# it (a background command of a script would ignore SIGINT); waits until a process of the prefix $4 runs whose
# command line matches $3, $5 seconds more, then sends $2 and expects the
# command to end within 10 s with exit code $6.
interrupt() {
  local case=$1 signal=$2 pattern=$3 prefix=$4 settle=$5 expected_rc=$6
  shift 6
  env --default-signal=INT,TERM "$@" >"$work/out" 2>&1 </dev/null &
  local pid=$! i p seen=0
  for i in $(seq 600); do
    for p in $(processes_of "$prefix"); do
      if tr '\0' ' ' 2>/dev/null <"/proc/$p/cmdline" | grep -qi -- "$pattern"; then seen=1; break; fi
    done
    [ $seen = 1 ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ $seen = 1 ] || { fail "$case: never saw $pattern running"; cat "$work/out"; }
  sleep "$settle"
  local start=$SECONDS rc=0
  kill "-$signal" "$pid" 2>/dev/null || true
  # One that does not listen is stopped after 30 s.
  for i in $(seq 300); do alive "$pid" || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" || rc=$?
  [ $rc = "$expected_rc" ] || fail "$case: exit $rc after SIG$signal, expected $expected_rc"
  [ $((SECONDS - start)) -le 10 ] || fail "$case: took $((SECONDS - start)) s to stop after SIG$signal"
  sed 's/^/  | /' "$work/out"
}

# Whether $1 is a whole prefix (made to its end, nothing else in it).
expect_whole_prefix() {
  local case=$1 prefix=$2
  [ -f "$prefix/system.reg" ] || fail "$case: no system.reg in $prefix"
  [ ! -e "$prefix/lq-prefix-incomplete" ] || fail "$case: $prefix is still marked half made"
}

if [ "$group" = interrupt ]; then
  prefix=$work/prefix

  echo "- wine-session.sh start, SIGINT while wineboot makes a fresh prefix"
  interrupt "start/wineboot" INT wineboot "$TMPDIR" 2 130 \
    bash "$copy/scripts/wine-session.sh" start "$work/state"
  [ ! -s "$work/state" ] || fail "start/wineboot: the state file was written"
  expect_clean "start/wineboot"

  echo "- run.sh, SIGTERM while wineboot makes its first prefix"
  interrupt "run.sh/wineboot" TERM wineboot "$prefix" 2 143 \
    env LQ_HEADLESS=1 LQ_EXE="$exe" LQ_WINEPREFIX="$prefix" bash "$copy/scripts/run.sh"
  [ ! -e "$prefix" ] || fail "run.sh/wineboot: the half-made prefix is still there: $(ls -A "$prefix")"
  expect_clean "run.sh/wineboot"

  echo "- wine-session.sh start --prefix on a prefix a killed start left half made"
  mkdir -p "$prefix/drive_c"
  : >"$prefix/lq-prefix-incomplete"
  : >"$prefix/system.reg"
  bash "$copy/scripts/wine-session.sh" start "$work/state" --prefix "$prefix" >"$work/out" 2>&1 ||
    fail "start on a half-made prefix: exit $?"
  sed 's/^/  | /' "$work/out"
  grep -q 'half made' "$work/out" || fail "start on a half-made prefix does not say it makes it again"
  expect_whole_prefix "start on a half-made prefix" "$prefix"
  grep -q '^#arch=win32' "$prefix/system.reg" || fail "start on a half-made prefix: system.reg was not made again"
  bash "$copy/scripts/wine-session.sh" stop "$work/state"
  # The kept prefix keeps Wine's server folder in TMPDIR.
  server=$(cat "$prefix/wineserver" 2>/dev/null || echo none)
  expect_clean "start on a half-made prefix" "$server"

  echo "- run.sh, SIGINT while the dialog is open"
  interrupt "run.sh/dialog" INT lq_setup.exe "$prefix" 0.5 130 \
    env LQ_HEADLESS=1 LQ_EXE="$exe" LQ_WINEPREFIX="$prefix" bash "$copy/scripts/run.sh"
  ! grep -q '設定する:' "$work/out" || fail "run.sh/dialog: the signal came after the dialog had closed"
  expect_whole_prefix "run.sh/dialog" "$prefix"
  expect_clean "run.sh/dialog" "$server"
fi

# The folder $2 where $1 is that folder with some names in their 8.3 form
# (an alias like SCRI~BAW under Wine, SCRIPT~1 on Windows); $1 otherwise.
long_form() {
  local listed long i a b
  IFS='\' read -ra listed <<<"$1"
  IFS='\' read -ra long <<<"$2"
  if [ ${#listed[@]} = ${#long[@]} ]; then
    for i in "${!listed[@]}"; do
      a=${listed[i]^^} b=${long[i]^^}
      b=${b//[^A-Z0-9_~]/}
      [ "$a" = "${long[i]^^}" ] && continue
      case $a in *~*) [ "${b#"${a%%~*}"}" != "$b" ] && continue ;; esac
      echo "$1"
      return
    done
    echo "$2"
  else
    echo "$1"
  fi
}

if [ "$group" = headless_run ]; then
  prefix=$work/prefix
  rc=0
  LQ_HEADLESS=1 LQ_EXE=$exe LQ_WINEPREFIX=$prefix bash "$copy/scripts/run.sh" >"$work/out" 2>&1 || rc=$?
  sed 's/^/  | /' "$work/out"
  [ $rc = 0 ] || fail "run.sh: exit $rc"
  grep -q 'Making the win32 Wine prefix in .*(about 20 s, once)' "$work/out" ||
    fail "run.sh does not say that it makes the prefix and how long that takes"
  # What the three ticked boxes and 設定する write, as the listing shows it
  # (blanks squeezed, headings cut short).
  expected=$(cat <<'EXPECTED'
== Context-menu
HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\MenuExt\Lorvi-Qで画像を見る
(既定) REG_SZ @STAGE@\lorviq.htm
contexts REG_BINARY 32
HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\MenuExt\Lorvi-Qで画像一覧表示
(既定) REG_SZ @STAGE@\lorviq2.htm
contexts REG_BINARY 7F
== Send To
C:\users\@USER@\AppData\Roaming\Microsoft\Windows\SendTo\Lorvi-Q.LNK
Local path : @STAGE@\LORVIQ3.WSF
Description : フォルダ内の画像一覧表示
== path.js
var datpath = "C:\\users\\@USER@\\AppData\\Roaming\\lorviq\\filter.dat";
EXPECTED
)
  stage='Z:'$(printf '%s' "$copy/dist/lorviq" | tr / '\\')
  expected=${expected//@STAGE@/"$stage"}
  expected=${expected//@USER@/"$(id -un)"}
  got=$(sed -n '/^== Context-menu/,$p' "$work/out" | sed -E '/^$/d; s/^== (Context-menu|Send To|path\.js).*/== \1/' |
        tr -s ' \t' ' ' | sed 's/^ //' |
        while IFS= read -r line; do
          # The pages are registered by the folder's 8.3 path.
          case $line in
            *' REG_SZ '*) folder=${line#* REG_SZ }; page=${folder##*\\}; folder=${folder%\\*}
                          line="${line%% REG_SZ *} REG_SZ $(long_form "$folder" "$stage")\\$page" ;;
          esac
          printf '%s\n' "$line"
        done)
  [ "$got" = "$expected" ] || {
    fail "the listing is not what the three boxes and 設定する write:"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") | sed 's/^/  /' || true
  }
  # Both pictures as a user sees the windows: the caption drawn active, in
  # colour, not in the grey of an inactive one (sampled right of the title).
  for png in screenshot.png message.png; do
    pixel=$(convert "$copy/dist/$png" -format '%[pixel:p{w-60,8}]' info: 2>/dev/null) || pixel=
    case $pixel in
      '') fail "no picture $png" ;;
      srgb\(*\))
        IFS=, read -r r g b <<<"${pixel//[srgb() ]/}"
        [ "$r" != "$g" ] || [ "$g" != "$b" ] || fail "$png: the caption is drawn inactive ($pixel)" ;;
      *) fail "$png: the caption is drawn inactive ($pixel)" ;;
    esac
  done
  server=$(cat "$prefix/wineserver" 2>/dev/null || echo none)
  expect_clean "run.sh" "$server"
fi

case $group in usage|tools_named|interrupt|headless_run) ;; *) fail "no group $group" ;; esac
if [ $failures -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all passed"
