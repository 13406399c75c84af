#!/usr/bin/env bash
# The scripts as a user meets them, run from a copy of scripts/ and samples/
# in a folder whose name has a space and Japanese in it, as a user's own
# folder may, so that the checkout's dist/ and .wine/ stay as they are, with
# a TMPDIR of their own that must be empty again afterwards.
# The groups, and what each checks, are listed in tests/scripts/groups.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
checkout=$(cd "$here/../.." && pwd)
usage="usage: tests/scripts/scripts_test.sh GROUP LQ_SETUP_EXE
GROUP: $(sed -n 's/^\([a-z_]*\) .*/\1/p' "$here/groups" | tr '\n' ' ')(tests/scripts/groups says what each checks)"
# The checks, and the scripts' way with usage (lq_usage, lq_bad_usage).
. "$here/../support/check.sh"
case ${1:-} in
  -h|--help) [ $# = 1 ] || lq_bad_usage "unexpected argument: $2"; lq_usage ;;
  -*) lq_bad_usage "unknown argument: $1" ;;
esac
[ $# = 2 ] || lq_bad_usage "expected a group and the lq_setup.exe to run, got $# argument(s)"
group=$1
grep -q "^$group " "$here/groups" || lq_bad_usage "unknown group: $group"
[ -f "$2" ] || lq_bad_usage "no lq_setup.exe at $2"
exe=$(realpath "$2")

# In TMPDIR, where the test command's Ctrl-C finds what it holds.
work=$(realpath -m "${LQ_TEST_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/lq_scripts_test_$group.XXXXXX")}")
rm -rf "$work"
mkdir -p "$work/tmp"
copy="$work/my work/ツール/lq"
mkdir -p "$copy"
cp -r "$checkout/scripts" "$checkout/samples" "$checkout/.ci" "$checkout/CMakePresets.json" "$copy/"
mkdir -p "$copy/bench" "$copy/tests/support"
cp "$checkout/bench/run.sh" "$copy/bench/"
cp -r "$checkout/tests/scripts" "$copy/tests/"
cp "$checkout/tests/support/check.sh" "$copy/tests/support/"
export TMPDIR=$work/tmp
unset DISPLAY LQ_E2E_KEEP LQ_WINEPREFIX LQ_EXE LQ_SCREENSHOT LQ_SCREENSHOT_MESSAGE LQ_JOBS
# Every script of ours, and this one.
scripts=(scripts/install-deps.sh scripts/release.sh scripts/run.sh scripts/screenshot.sh
         scripts/test.sh scripts/wine-session.sh bench/run.sh tests/scripts/scripts_test.sh)

trap 'on_exit' EXIT
on_exit() {
  # Whatever a failed case left running goes, and the work folder with it.
  local p
  for p in $(processes_of "$work"); do kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$work"
}

# The processes of a Wine prefix at or under $1: Wine's own and the X
# server a session started for it.
processes_of() { processes_with "WINEPREFIX=$1"; }
describe() { local p; for p; do echo "  $p: $(tr '\0' ' ' 2>/dev/null <"/proc/$p/cmdline")"; done; }

# Nothing of the case runs any more, and TMPDIR holds nothing but what is
# allowed to stay ($2, a pattern of names; Wine's server folder of a kept
# prefix, say). What is ending is given up to 60 s, far more than a busy
# machine needs to end it.
expect_clean() {
  local case=$1 allowed=${2:-} running files
  for _ in $(seq 600); do
    running=$(processes_of "$work")
    files=$(cd "$TMPDIR" && ls -A | grep -v -x -e "${allowed:-^$}" || true)
    [ -n "$running$files" ] || return 0
    sleep 0.1
  done
  if [ -n "$running" ]; then
    fail "$case: still running:"
    describe $running
  fi
  [ -z "$files" ] || fail "$case: left in TMPDIR: $files"
}

# A table's arguments, word by word, into $words: @WORK@ stands for the
# work folder, whose name has a space in it.
split_words() {
  local w
  read -ra words <<<"$1"
  for w in "${!words[@]}"; do words[w]=${words[w]//@WORK@/"$work"}; done
}

group_usage() {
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
    split_words "$args"
    bash "$copy/$script" ${words[@]+"${words[@]}"} >"$work/out" 2>"$work/err" || rc=$?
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
scripts/wine-session.sh|start state --code-page
scripts/wine-session.sh|start state --code-page 437
scripts/wine-session.sh|run
scripts/wine-session.sh|run state
scripts/wine-session.sh|stop state extra
bench/run.sh|0
bench/run.sh|many
bench/run.sh|3 4
scripts/run.sh|--help extra
scripts/release.sh|-h extra
tests/scripts/scripts_test.sh|
tests/scripts/scripts_test.sh|usage
tests/scripts/scripts_test.sh|no_such_group @WORK@/missing.exe
tests/scripts/scripts_test.sh|usage @WORK@/missing.exe
tests/scripts/scripts_test.sh|--help extra
CASES
  # A refusal names what it refuses.
  for script in "${scripts[@]}"; do
    bash "$copy/$script" --no-such-option >/dev/null 2>"$work/err" || true
    grep -q -e '--no-such-option' "$work/err" ||
      fail "$script --no-such-option: the refusal does not name the argument: $(head -1 "$work/err")"
  done
  expect_clean usage
}

group_tools_named() {
  # A PATH with everything but one command.
  bin=$work/bin
  mkdir -p "$bin"
  for f in /usr/local/bin/* /usr/bin/*; do
    [ -e "$bin/${f##*/}" ] || ln -s "$f" "$bin/${f##*/}"
  done
  while IFS='|' read -r command script args; do
    mv "$bin/$command" "$work/taken-away"
    rc=0
    split_words "$args"
    PATH=$bin LQ_HEADLESS=1 LQ_EXE=$exe LQ_WINEPREFIX=$work/prefix \
      bash "$copy/$script" ${words[@]+"${words[@]}"} >"$work/out" 2>"$work/err" </dev/null || rc=$?
    [ $rc != 0 ] || fail "$script without $command: exit 0"
    grep -q "$command.*missing\|missing.*$command" "$work/err" ||
      fail "without $command, $script does not name it: $(cat "$work/err")"
    mv "$work/taken-away" "$bin/$command"
    rm -rf "$work/prefix"
    expect_clean "$script without $command"
  done <<'CASES'
xdotool|scripts/wine-session.sh|start @WORK@/state
Xvfb|scripts/wine-session.sh|start @WORK@/state
xdotool|scripts/run.sh|
lnkinfo|scripts/run.sh|
clang|scripts/install-deps.sh|
osslsigncode|scripts/install-deps.sh|
CASES
}

# Starts a command in a process group of its own with SIGINT, SIGTERM and
# SIGHUP heard, as a user's shell starts it in a terminal (a background
# command of a script would ignore SIGINT); waits until a process of the
# prefix $4 runs whose program matches $3 (a bash regular expression, any
# case), then until the point $5 (a command that succeeds once the command
# is there; a number: that many seconds more), then sends $2 to the group,
# as Ctrl-C and a closed terminal do, and expects the command to end within
# 10 s with exit code $6. A watch that never sees its program or its point
# fails the case in one line, stops what it started and returns 1, as the
# case's other checks would only repeat it.
interrupt() {
  local case=$1 signal=$2 pattern=$3 prefix=$4 point=$5 expected_rc=$6
  shift 6
  set -m
  env --default-signal=INT,TERM,HUP "$@" >"$work/out" 2>&1 </dev/null &
  local pid=$! i seen= waited=$SECONDS missed=
  set +m
  # Up to 300 s, as a busy machine may take minutes to come to it. The
  # program is read first, one short read of each process, and the
  # environment only of those it matches: reading every environment took
  # longer than a first wineboot on a busy machine.
  while [ -z "$seen" ] && [ $((SECONDS - waited)) -lt 300 ] && alive "$pid"; do
    seen=$(shopt -s nocasematch; processes_with "WINEPREFIX=$prefix" "$pattern")
    [ -n "$seen" ] || sleep 0.1
  done
  if [ -z "$seen" ]; then
    missed="never saw $pattern running"
  elif [[ $point =~ ^[0-9.]+$ ]]; then
    sleep "$point"
  else
    until "$point"; do
      alive "$pid" && [ $((SECONDS - waited)) -lt 300 ] || { missed="never came to the point $point"; break; }
      sleep 0.1
    done
  fi
  if [ -n "$missed" ]; then
    missed="$missed in $((SECONDS - waited)) s"
    alive "$pid" || missed="$missed (it ended first: $(tail -1 "$work/out"))"
    fail "$case: $missed; the case stops there"
    stop_case "$pid"
    return 1
  fi
  local start=$SECONDS rc=0
  kill "-$signal" -- "-$pid" 2>/dev/null || true
  # One that does not listen is stopped after 120 s.
  for i in $(seq 1200); do alive "$pid" || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" || rc=$?
  [ $rc = "$expected_rc" ] || fail "$case: exit $rc after SIG$signal, expected $expected_rc"
  # A busy machine may take many seconds; a step that did not hear the
  # signal would take the 60 s the scripts give it before they kill it.
  [ $((SECONDS - start)) -le 50 ] || fail "$case: took $((SECONDS - start)) s to stop after SIG$signal"
  sed 's/^/  | /' "$work/out"
}

# Kills what still runs in the work folder's prefixes (Wine's services may
# still be starting one another: up to 60 s).
kill_left() {
  local left
  for _ in $(seq 600); do
    left=$(processes_of "$work")
    [ -n "$left" ] || break
    kill -KILL $left 2>/dev/null || true
    sleep 0.1
  done
}

# Stops what a case started with its process group $1 (SIGTERM, then after
# 60 s SIGKILL), and whatever of it still runs in the work folder's
# prefixes, and empties TMPDIR and the state file, so that the next case
# starts from nothing.
stop_case() {
  kill -TERM -- "-$1" 2>/dev/null || true
  for _ in $(seq 600); do alive "$1" || break; sleep 0.1; done
  kill -KILL -- "-$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  kill_left
  rm -rf "${TMPDIR:?}"/* "$work/state"
  # A prefix the case was making goes too; a whole one stays for the next.
  if [ -e "$prefix/lq-prefix-incomplete" ]; then rm -rf "$prefix"; fi
}

# The points at which the cases send their signal: wineboot has begun to
# make the prefix (a fresh one in TMPDIR, or the run's), and run.sh's dialog
# is on its screen.
making_fresh_prefix() { compgen -G "$TMPDIR/lq_wine.*/prefix/drive_c/windows" >/dev/null; }
making_prefix() { [ -d "$prefix/drive_c/windows" ]; }
dialog_shown() {
  local state=$copy/build/run/session.env
  [ -s "$state" ] && (. "$state" && xdotool search --onlyvisible --class lq_setup.exe) >/dev/null 2>&1
}

# Whether $1 is a whole prefix (made to its end, nothing else in it).
expect_whole_prefix() {
  local case=$1 prefix=$2
  [ -f "$prefix/system.reg" ] || fail "$case: no system.reg in $prefix"
  [ ! -e "$prefix/lq-prefix-incomplete" ] || fail "$case: $prefix is still marked half made"
}

group_interrupt() {
  # The prefix where a user's run makes it: .wine in the checkout.
  prefix=$copy/.wine

  # Ctrl-C, and the terminal closed, while wineboot makes a fresh prefix.
  for row in "INT|130" "HUP|129"; do
    IFS='|' read -r signal status <<<"$row"
    echo "- wine-session.sh start, SIG$signal while wineboot makes a fresh prefix"
    interrupt "start/wineboot/SIG$signal" "$signal" wineboot "$TMPDIR" making_fresh_prefix "$status" \
      bash "$copy/scripts/wine-session.sh" start "$work/state" || continue
    [ ! -s "$work/state" ] || fail "start/wineboot/SIG$signal: the state file was written"
    expect_clean "start/wineboot/SIG$signal"
  done

  for row in "TERM|143" "HUP|129"; do
    IFS='|' read -r signal status <<<"$row"
    echo "- run.sh, SIG$signal to its process group while wineboot makes its first prefix"
    interrupt "run.sh/wineboot/SIG$signal" "$signal" wineboot "$prefix" making_prefix "$status" \
      env LQ_HEADLESS=1 LQ_EXE="$exe" LQ_WINEPREFIX="$prefix" bash "$copy/scripts/run.sh" || continue
    [ ! -e "$prefix" ] || fail "run.sh/wineboot/SIG$signal: the half-made prefix is still there: $(ls -A "$prefix")"
    expect_clean "run.sh/wineboot/SIG$signal"
  done

  echo "- wine-session.sh start --prefix, killed (SIGKILL, no trap runs) while wineboot makes the prefix"
  interrupt "start --prefix/wineboot/SIGKILL" KILL wineboot "$prefix" making_prefix 137 \
    bash "$copy/scripts/wine-session.sh" start "$work/state" --prefix "$prefix" || return
  # What a killed start leaves running goes, as a reboot would take it
  # (Wine's services may still be starting one another: up to 60 s).
  kill_left
  rm -rf "${TMPDIR:?}"/* "$work/state"
  [ -e "$prefix/lq-prefix-incomplete" ] || fail "the killed start left its prefix unmarked: $(ls -A "$prefix" 2>&1)"

  echo "- wine-session.sh start --prefix on the prefix the killed start left half made"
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
  interrupt "run.sh/dialog" INT 'lq_setup\.exe' "$prefix" dialog_shown 130 \
    env LQ_HEADLESS=1 LQ_EXE="$exe" LQ_WINEPREFIX="$prefix" bash "$copy/scripts/run.sh" || return
  ! grep -q '設定する:' "$work/out" || fail "run.sh/dialog: the signal came after the dialog had closed"
  expect_whole_prefix "run.sh/dialog" "$prefix"
  expect_clean "run.sh/dialog" "$server"
}

# wine-session.sh run's arguments as the program gets them: Windows
# switches as written, an existing Unix path (with a space and Japanese in
# it) as its Z: path, one that does not exist as written; and the session's
# own TMPDIR used by a run and a stop from a caller with another.
group_session_run() {
  local file="$copy/ある file.txt" elsewhere=$work/elsewhere args want got rc
  printf 'hello\r\n' >"$file"
  mkdir -p "$elsewhere"
  bash "$copy/scripts/wine-session.sh" start "$work/state" >"$work/out" 2>&1 ||
    { sed 's/^/  | /' "$work/out"; fail "no Wine session"; return; }
  # (the arguments, @FILE@ for the file; what the program prints)
  while IFS='|' read -r args want; do
    read -ra words <<<"$args"
    words=("${words[@]//@FILE@/$file}")
    rc=0
    got=$(TMPDIR=$elsewhere bash "$copy/scripts/wine-session.sh" run "$work/state" "${words[@]}" 2>"$work/err" |
          tr -d '\r') || rc=$?
    [ "$rc" = 0 ] || fail "run $args: exit $rc: $(cat "$work/err")"
    [ "$got" = "$want" ] || fail "run $args: the program printed \"$got\", expected \"$want\""
  done <<'CASES'
cmd /c echo x|x
cmd /C echo /no/such/folder /c|/no/such/folder /c
cmd /c type @FILE@|hello
CASES
  TMPDIR=$elsewhere bash "$copy/scripts/wine-session.sh" stop "$work/state" ||
    fail "stop from another TMPDIR: exit $?"
  [ -z "$(ls -A "$elsewhere")" ] || fail "run and stop from another TMPDIR left there: $(ls -A "$elsewhere")"
  rm -rf "$elsewhere" "$file"
  expect_clean "stop from another TMPDIR"
}

# The long form of a Windows path, as Wine itself maps it to this side
# (the registry holds a folder by its 8.3 alias, such as MY_W~2P3).
unix_form() {
  ( . "$work/state"; winepath -u "$1" 2>/dev/null ) || echo "(winepath failed on $1)"
}
group_headless_run() {
  # The README's command as it is, with the prefix where it makes it.
  prefix=$copy/.wine
  rc=0
  # Wine's menu builder must never run: it holds the links it reads open.
  # Every program of the run, looked at ten times a second.
  (
    while :; do
      for p in $(processes_of "$prefix"); do
        tr '\0' ' ' 2>/dev/null <"/proc/$p/cmdline" | grep -i winemenubuilder || true
      done
      sleep 0.1
    done
  ) >"$work/menubuilder" 2>/dev/null &
  watcher=$!
  LQ_HEADLESS=1 LQ_EXE=$exe bash "$copy/scripts/run.sh" >"$work/out" 2>&1 || rc=$?
  kill "$watcher" 2>/dev/null || fail "the watch for winemenubuilder stopped early"
  wait "$watcher" 2>/dev/null || true
  sed 's/^/  | /' "$work/out"
  [ $rc = 0 ] || fail "run.sh: exit $rc"
  [ ! -s "$work/menubuilder" ] || fail "winemenubuilder ran: $(sort -u "$work/menubuilder" | head -3)"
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
  # The pages are registered by the folder's 8.3 path, and so is the
  # shortcut's target where the folder's name is not ASCII: Wine, in a
  # session on the run's prefix, says which folder that is.
  bash "$copy/scripts/wine-session.sh" start "$work/state" --prefix "$prefix" >"$work/session.out" 2>&1 ||
    { cat "$work/session.out"; fail "no Wine session on the run's prefix"; }
  got=$(sed -n '/^== Context-menu/,$p' "$work/out" | sed -E '/^$/d; s/^== (Context-menu|Send To|path\.js).*/== \1/' |
        tr -s ' \t' ' ' | sed 's/^ //' |
        while IFS= read -r line; do
          case $line in
            *' REG_SZ '*) folder=${line#* REG_SZ }; page=${folder##*\\}; folder=${folder%\\*}
                          if [ "$(unix_form "$folder")" = "$copy/dist/lorviq" ]; then folder=$stage; fi
                          line="${line%% REG_SZ *} REG_SZ $folder\\$page" ;;
            'Local path : '*) folder=${line#Local path : }; page=${folder##*\\}; folder=${folder%\\*}
                              if [ "$(unix_form "$folder")" = "$copy/dist/lorviq" ]; then folder=$stage; fi
                              line="Local path : $folder\\$page" ;;
          esac
          printf '%s\n' "$line"
        done)
  bash "$copy/scripts/wine-session.sh" stop "$work/state"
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
}

# test.sh's verdict as .ci/run and a person read it: cmake and ctest are
# stand-ins on PATH that configure, build or pass each layer as the case
# says ($LQ_FAKE_STEP: LAYER:configure, LAYER:build, LAYER:tests fail; LAYER:hang
# hangs in that layer's tests), writing the log as CTest writes it, under a
# temporary name until it ends.
fake_tools() {
  local bin=$work/fake-bin
  mkdir -p "$bin"
  cat >"$bin/cmake" <<'FAKE'
#!/usr/bin/env bash
# cmake --preset NAME | cmake --build --preset NAME -j N
if [ "$1" = --build ]; then step=build preset=$3; else step=configure preset=$2; fi
echo "fake cmake: $step $preset"
[ "${LQ_FAKE_STEP:-}" != "$preset:$step" ] || { echo "fake cmake: $step of $preset failed"; exit 1; }
FAKE
  cat >"$bin/ctest" <<'FAKE'
#!/usr/bin/env bash
# ctest --preset NAME -j N --output-log FILE
preset=$2 log=$6
echo "Test project $preset" >"$log.tmp0a1b2"
if [ "${LQ_FAKE_STEP:-}" = "$preset:hang" ]; then
  echo "hanging" >>"$log.tmp0a1b2"
  sleep 300 & wait
fi
if [ "${LQ_FAKE_STEP:-}" = "$preset:sessions" ]; then
  # Real Wine sessions where the end-to-end tests keep theirs: one whole,
  # one still being made when the signal comes.
  mkdir -p build/windows/tests/e2e
  scripts/wine-session.sh start build/windows/tests/e2e/wine_session_win32_1.env >>"$log.tmp0a1b2" 2>&1
  scripts/wine-session.sh start build/windows/tests/e2e/wine_session_win32_2.env >>"$log.tmp0a1b2" 2>&1 &
  echo "hanging" >>"$log.tmp0a1b2"
  sleep 300 & wait
fi
if [ "${LQ_FAKE_STEP:-}" = "$preset:tests" ]; then
  printf '%s\n' "75% tests passed, 1 tests failed out of 4" "" "The following tests FAILED:" \
    "	  3 - $preset.some_group.case_2 (Failed)" "Errors while running CTest" >>"$log.tmp0a1b2"; rc=8
else
  # As CTest writes it to a terminal: coloured.
  printf '\033[0;32m100%% tests passed\033[0;0m, 0 tests failed out of 4\n' >>"$log.tmp0a1b2"; rc=0
fi
cat "$log.tmp0a1b2"
mv "$log.tmp0a1b2" "$log"
exit $rc
FAKE
  chmod +x "$bin/cmake" "$bin/ctest"
  fake_path=$bin:$PATH
}

group_test_summary() {
  fake_tools
  local step command want_rc want_summary want_err signal rc pid got want left
  # (the failing step, what runs, the signal sent, exit status, the summary
  # lines in order, a line on stderr, the last line)
  while IFS='|' read -r step command signal want_rc want_summary want_err want_count; do
    local case="$command, ${step:-nothing} failing${signal:+, SIG$signal}"
    echo "- $case"
    rm -rf "$copy/build"
    rc=0
    if [ -n "$signal" ]; then
      # Sent to the process group once the hanging layer's tests run.
      set -m
      PATH=$fake_path LQ_FAKE_STEP=$step env --default-signal=INT,TERM,HUP \
        bash "$copy/$command" >"$work/out" 2>"$work/err" </dev/null &
      pid=$!
      set +m
      # Once the hanging layer's tests run and the other layers have ended.
      for _ in $(seq 1200); do
        grep -qs hanging "$copy"/build/test-logs/*.tmp* &&
          [ "$(grep -c '^== [a-z-]* passed' "$work/out")" = 4 ] && break
        sleep 0.1
      done
      kill "-$signal" -- "-$pid"
      wait "$pid" || rc=$?
      [ "$rc" = "$want_rc" ] || fail "$case: exit $rc after SIG$signal, expected $want_rc"
    else
      PATH=$fake_path LQ_FAKE_STEP=$step bash "$copy/$command" >"$work/out" 2>"$work/err" </dev/null || rc=$?
      [ "$rc" = "$want_rc" ] || fail "$case: exit $rc, expected $want_rc"
    fi
    sed 's/^/  | /' "$work/out"
    # The summary's lines, blanks squeezed, times as TIME.
    got=$(sed -n '/^== summary/,$p' "$work/out" | tr -s ' ' | sed 's/^ //; s/ [0-9]*m[0-9][0-9]s$/ TIME/' |
          grep -v '^total \|^== summary\|^[0-9]* passed, [0-9]* failed$' || true)
    want=$(tr ';' '\n' <<<"$want_summary")
    [ "$got" = "$want" ] || {
      fail "$case: the summary is not what happened:"
      diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") | sed 's/^/  /' || true
    }
    grep -q '^total [0-9]*m[0-9][0-9]s$' <(sed -n '/^== summary/,$p' "$work/out" | tr -s ' ' | sed 's/^ //') ||
      fail "$case: no total time in the summary"
    if [ -n "$want_err" ]; then
      grep -qx -- "$want_err" "$work/err" || fail "$case: stderr does not say \"$want_err\": $(cat "$work/err")"
    else
      ! grep -q '^test: ' "$work/err" || fail "$case: a failure on stderr: $(grep '^test: ' "$work/err")"
    fi
    case $step in
      *:configure|*:build) grep -q "fake cmake: ${step#*:} of ${step%%:*} failed" "$work/out" ||
                             fail "$case: the failed step's output is not shown" ;;
      *:tests)
        # The failed test by its name, and the command that runs it alone;
        # not the whole log.
        grep -q "^ *${step%%:*}\.some_group\.case_2 (Failed) *ctest --preset ${step%%:*} -R '^${step%%:*}\\\.some_group\\\.case_2\$'$" \
          "$work/out" || fail "$case: the failed test and how to run it alone are not named"
        ! grep -q "^Test project" "$work/out" || fail "$case: the whole CTest log is shown" ;;
    esac
    # The last line: the count over all layers, as test runners end.
    [ "$(tail -1 "$work/out")" = "$want_count" ] ||
      fail "$case: the last line is \"$(tail -1 "$work/out")\", expected \"$want_count\""
    # A log that CTest was still writing keeps its name and what it holds.
    left=$(cd "$copy/build/test-logs" && ls | grep '\.tmp' || true)
    [ -z "$left" ] || fail "$case: left in build/test-logs: $left"
    if [ "$step" = windows:hang ]; then
      grep -q hanging "$copy/build/test-logs/windows-ctest.log" 2>/dev/null ||
        fail "$case: the interrupted layer's log is gone: $(ls "$copy/build/test-logs")"
    fi
  done <<'CASES'
|scripts/test.sh||0|host passed 4 of 4 tests TIME;sanitize passed 4 of 4 tests TIME;fuzz passed 4 of 4 tests TIME;wine-tests passed 4 of 4 tests TIME;windows passed 4 of 4 tests TIME||20 passed, 0 failed
sanitize:tests|scripts/test.sh||1|host passed 4 of 4 tests TIME;sanitize failed 3 of 4 tests TIME;fuzz passed 4 of 4 tests TIME;wine-tests passed 4 of 4 tests TIME;windows passed 4 of 4 tests TIME|test: a layer failed; see its output above, or build/test-logs/|19 passed, 1 failed
fuzz:configure|scripts/test.sh||1|host passed 4 of 4 tests TIME;sanitize passed 4 of 4 tests TIME;fuzz failed to configure TIME;wine-tests passed 4 of 4 tests TIME;windows passed 4 of 4 tests TIME|test: a layer failed; see its output above, or build/test-logs/|16 passed, 1 failed
wine-tests:build|.ci/run||1|host passed 4 of 4 tests TIME;sanitize passed 4 of 4 tests TIME;fuzz passed 4 of 4 tests TIME;wine-tests failed to build TIME;windows passed 4 of 4 tests TIME|test: a layer failed; see its output above, or build/test-logs/|16 passed, 1 failed
windows:hang|scripts/test.sh|INT|130|host passed 4 of 4 tests TIME;sanitize passed 4 of 4 tests TIME;fuzz passed 4 of 4 tests TIME;wine-tests passed 4 of 4 tests TIME;windows interrupted TIME|test: interrupted|16 passed, 1 failed
windows:hang|.ci/run|HUP|129|host passed 4 of 4 tests TIME;sanitize passed 4 of 4 tests TIME;fuzz passed 4 of 4 tests TIME;wine-tests passed 4 of 4 tests TIME;windows interrupted TIME|test: interrupted|16 passed, 1 failed
CASES
  expect_clean test_summary
}

# await CASE WHAT COMMAND...: waits for COMMAND to succeed, an event, not a
# time: up to 60 s, far more than a busy machine needs. If it never does,
# says so in one line and returns 1.
await() {
  local case=$1 what=$2
  shift 2
  for _ in $(seq 600); do
    "$@" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$case: never saw $what"
  return 1
}

# reap PID [SECONDS]: waits up to SECONDS (60) for PID to end, then kills
# the process group it leads; its exit code in $rc, and 1 returned if it
# had not ended.
reap() {
  local pid=$1 status=1
  for _ in $(seq $((${2:-60} * 10))); do alive "$pid" || { status=0; break; }; sleep 0.1; done
  kill -KILL -- "-$pid" 2>/dev/null || true
  rc=0
  wait "$pid" || rc=$?
  return $status
}

# A program put first on PATH as $work/held-bin/$1, in place of the one of
# that name: its first call with the arguments $2 (a bash pattern) writes
# the file $work/held and waits until the file $work/go is there, then
# every call runs the real program.
hold_program() {
  local real
  real=$(command -v "$1")
  mkdir -p "$work/held-bin"
  {
    printf '#!/usr/bin/env bash\nheld=%q go=%q real=%q\n' "$work/held" "$work/go" "$real"
    printf 'case "$*" in %s) held_here=1 ;; *) held_here=0 ;; esac\n' "$2"
    cat <<'HOLD'
if [ $held_here = 1 ] && [ ! -e "$held" ]; then
  : >"$held"
  while [ ! -e "$go" ]; do sleep 0.05; done
fi
exec "$real" "$@"
HOLD
  } >"$work/held-bin/$1"
  chmod +x "$work/held-bin/$1"
  rm -f "$work/held" "$work/go"
}

# A script of ours in miniature, on the copy's lib.sh: a step that does not
# hear SIGTERM and runs until the case lets it go, so that the clean-up
# after a signal waits for it, and an EXIT trap that waits the same way;
# each writes a file in the folder $1 when it gets there.
holding_script() {
  cat >"$work/holding.sh" <<'SCRIPT'
set -euo pipefail
dir=$1
. "$2/scripts/lib.sh"
at_exit() {
  : >"$dir/exit-began"
  while [ ! -e "$dir/go-exit" ]; do sleep 0.05; done
  : >"$dir/exit-done"
}
lq_at_exit at_exit
lq_run bash -c 'trap "" TERM; : >"$1/step-running"; while [ ! -e "$1/go-step" ]; do sleep 0.05; done' step "$dir"
SCRIPT
}

group_cleanup_signals() {
  holding_script
  local row first second want_rc want_said case dir pid said left
  # (the first signal, - for a script that ends by itself; the second, sent
  # while the clean-up after the first waits for the step and again while
  # the EXIT trap runs; the exit code, the first signal's)
  for row in "INT|HUP|130" "TERM|HUP|143" "HUP|INT|129" "HUP|TERM|129" "-|HUP|0" "-|INT|0" "-|TERM|0"; do
    IFS='|' read -r first second want_rc <<<"$row"
    if [ "$first" = - ]; then
      case="lib.sh, a script that ends, SIG$second in its EXIT trap" want_said=0
    else
      case="lib.sh, SIG$first, then SIG$second in its clean-up and in its EXIT trap" want_said=1
    fi
    echo "- $case"
    dir=$work/holding
    rm -rf "$dir"
    mkdir "$dir"
    set -m
    env --default-signal=INT,TERM,HUP LQ_HOLDING="$dir" bash "$work/holding.sh" "$dir" "$copy" \
      >"$dir/out" 2>&1 </dev/null &
    pid=$!
    set +m
    if await "$case" "its step running" test -e "$dir/step-running"; then
      if [ "$first" != - ]; then
        kill "-$first" "$pid" 2>/dev/null || true
        if await "$case" "its clean-up begin" grep -q 'interrupted, cleaning up' "$dir/out"; then
          kill "-$second" "$pid" 2>/dev/null || true
        fi
      fi
      : >"$dir/go-step"
      if await "$case" "its EXIT trap run" test -e "$dir/exit-began"; then
        kill "-$second" "$pid" 2>/dev/null || true
      fi
    fi
    : >"$dir/go-step"
    : >"$dir/go-exit"
    reap "$pid" || true
    sed 's/^/  | /' "$dir/out"
    [ "$rc" = "$want_rc" ] || fail "$case: exit $rc, expected $want_rc: the second signal cut the clean-up short"
    said=$(grep -c 'interrupted, cleaning up' "$dir/out" || true)
    [ "$said" = "$want_said" ] ||
      fail "$case: said \"interrupted, cleaning up\" $said times, expected $want_said: the second signal began a clean-up of its own"
    [ -e "$dir/exit-done" ] || fail "$case: its EXIT trap did not run to its end"
    left=$(processes_with "LQ_HOLDING=$dir")
    if [ -n "$left" ]; then
      fail "$case: still running:"
      describe $left
      kill -KILL $left 2>/dev/null || true
    fi
  done
  expect_clean cleanup_signals
}

# A session of the copy's scripts, with the state file $work/state.
start_session() {
  bash "$copy/scripts/wine-session.sh" start "$work/state" "${@:2}" >"$work/session.out" 2>&1 || {
    sed 's/^/  | /' "$work/session.out"
    fail "$1: the session did not start"
    return 1
  }
}

lingering_runs() { [ -n "$(processes_with "WINEPREFIX=$1" wine-lingering)" ]; }
group_session_stop() {
  local case pid signal start lingering prefix
  case="stop, SIGHUP, SIGINT and SIGTERM while it ends Wine's processes"
  echo "- wine-session.sh $case"
  if start_session "$case"; then
    # Held where it ends Wine's processes, with the stop waiting for it.
    hold_program wineserver '-k*'
    set -m
    PATH=$work/held-bin:$PATH env --default-signal=INT,TERM,HUP \
      bash "$copy/scripts/wine-session.sh" stop "$work/state" >"$work/out" 2>&1 </dev/null &
    pid=$!
    set +m
    if await "$case" "the stop run wineserver -k" test -e "$work/held"; then
      for signal in HUP INT TERM; do kill "-$signal" "$pid" 2>/dev/null || true; done
    fi
    : >"$work/go"
    reap "$pid" || true
    sed 's/^/  | /' "$work/out"
    [ "$rc" = 0 ] || fail "$case: exit $rc, expected 0: a signal cut the stop short"
    [ ! -e "$work/state" ] || fail "$case: the state file is still there"
    expect_clean "$case"
    # What a stop cut short left goes before the next case.
    kill_left
    rm -rf "${TMPDIR:?}"/* "$work/state"
  fi

  # A program of Wine's in the prefix that wineserver -k does not end, as a
  # service that started a server of its own as the first one went: here a
  # copy of sleep under a Wine name, in the session's environment.
  case="stop, a program of the prefix that outlives wineserver -k"
  echo "- wine-session.sh $case"
  if start_session "$case"; then
    lingering=$work/lingering/wine-lingering
    mkdir -p "${lingering%/*}"
    cp "$(command -v sleep)" "$lingering"
    prefix=$(. "$work/state"; echo "$WINEPREFIX")
    ( . "$work/state"; exec setsid -f "$lingering" 600 ) </dev/null >/dev/null 2>&1
    await "$case" "wine-lingering running" lingering_runs "$prefix" || true
    start=$SECONDS
    set -m
    bash "$copy/scripts/wine-session.sh" stop "$work/state" >"$work/out" 2>&1 </dev/null &
    pid=$!
    set +m
    # A stop that cannot end it tries for 60 s of its own scans, which on a
    # busy machine may be many minutes.
    reap "$pid" 120 || fail "$case: the stop did not end within 120 s"
    sed 's/^/  | /' "$work/out"
    [ "$rc" = 0 ] || fail "$case: exit $rc, expected 0"
    [ $((SECONDS - start)) -le 45 ] || fail "$case: the stop took $((SECONDS - start)) s"
    expect_clean "$case"
  fi
}

group_prefix_mark() {
  local case pid prefix=$copy/.wine server
  case="start --prefix, killed (SIGKILL, no trap runs) while regedit sets up the prefix's fonts"
  echo "- wine-session.sh $case"
  # Held where the fonts go into the registry, after wineboot made the prefix.
  hold_program wine 'regedit*'
  set -m
  PATH=$work/held-bin:$PATH bash "$copy/scripts/wine-session.sh" start "$work/state" --prefix "$prefix" \
    >"$work/out" 2>&1 </dev/null &
  pid=$!
  set +m
  await "$case" "regedit run after wineboot" test -e "$work/held" || sed 's/^/  | /' "$work/out"
  kill -KILL -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  kill_left
  rm -rf "${TMPDIR:?}"/* "$work/state"
  [ -e "$prefix/lq-prefix-incomplete" ] ||
    fail "$case: the prefix is not marked half made: the next start takes it for whole, without its fonts"

  case="start --prefix on the prefix killed while its fonts were set up"
  echo "- wine-session.sh $case"
  if start_session "$case" --prefix "$prefix"; then
    sed 's/^/  | /' "$work/session.out"
    grep -q 'half made' "$work/session.out" || fail "$case: it does not say it makes the prefix again"
    expect_whole_prefix "$case" "$prefix"
    grep -qF '"MS Shell Dlg"="IPAPGothic"' "$prefix/system.reg" ||
      fail "$case: the prefix has not the dialog font's substitute (MS Shell Dlg, IPAPGothic)"
    bash "$copy/scripts/wine-session.sh" stop "$work/state"
  fi
  # The kept prefix keeps Wine's server folder in TMPDIR.
  server=$(cat "$prefix/wineserver" 2>/dev/null || echo none)
  expect_clean "$case" "$server"
}

# test.sh stopped as a user stops it while Wine sessions of its layers run,
# one of them half made: the fake windows layer starts them where the
# end-to-end tests keep theirs.
group_test_interrupt() {
  fake_tools
  local signal want_rc pid rc start left sessions=$copy/build/windows/tests/e2e
  for row in "INT|130" "HUP|129"; do
    IFS='|' read -r signal want_rc <<<"$row"
    local case="test.sh, SIG$signal while its sessions run"
    echo "- $case"
    rm -rf "$copy/build"
    set -m
    PATH=$fake_path LQ_FAKE_STEP=windows:sessions env --default-signal=INT,TERM,HUP \
      bash "$copy/scripts/test.sh" >"$work/out" 2>"$work/err" </dev/null &
    pid=$!
    set +m
    # Up to 600 s for the first session to be whole and the second's prefix
    # begun (a busy machine takes minutes), and the other layers to end.
    start=$SECONDS
    until [ -s "$sessions/wine_session_win32_1.env" ] &&
          [ "$(compgen -G "$TMPDIR/lq_test.*/lq_wine.*/prefix/drive_c/windows" | wc -l)" -ge 2 ] &&
          [ "$(grep -c '^== [a-z-]* passed' "$work/out")" = 4 ]; do
      if ! alive "$pid" || [ $((SECONDS - start)) -gt 600 ]; then
        fail "$case: its sessions never ran in $((SECONDS - start)) s: $(tail -3 "$copy"/build/test-logs/windows-ctest.log* 2>&1)"
        break
      fi
      sleep 0.1
    done
    start=$SECONDS rc=0
    kill "-$signal" -- "-$pid" 2>/dev/null || true
    for _ in $(seq 1200); do alive "$pid" || break; sleep 0.1; done
    kill -KILL -- "-$pid" 2>/dev/null || true
    wait "$pid" || rc=$?
    sed 's/^/  | /' "$work/out" "$work/err"
    echo "  (stopped in $((SECONDS - start)) s)"
    [ "$rc" = "$want_rc" ] || fail "$case: exit $rc, expected $want_rc"
    # Seconds on an idle machine; a stop that waited for the tests to
    # clean up on a busy one took 83 s.
    [ $((SECONDS - start)) -le 30 ] || fail "$case: took $((SECONDS - start)) s to stop"
    [ "$(grep -c 'interrupted' "$work/err")" = 2 ] ||
      fail "$case: not said once what it does, and once at the summary: $(grep interrupted "$work/err")"
    grep -q '^test.sh: interrupted: stopping ' "$work/err" || fail "$case: it does not say what it is doing"
    # Nothing of the sessions runs (no Wine process, no X server), and the
    # build folder holds the logs alone.
    left=$(cd "$copy/build" && find . -type f ! -path './test-logs/*')
    [ -z "$left" ] || fail "$case: left in the build folder: $left"
    expect_clean "$case"
  done
}

declare -F "group_$group" >/dev/null || { echo "scripts_test.sh: group $group has no checks" >&2; exit 2; }
"group_$group"
finish "scripts $group"
