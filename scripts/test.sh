#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs every
# test layer side by side, and ends with a summary of the layers and the
# count of tests passed and failed over all.
set -euo pipefail
usage="usage: scripts/test.sh

Installs what the machine lacks (scripts/install-deps.sh), then builds and
runs the test layers side by side, each a CMake preset run by CTest: host,
sanitize, fuzz, wine-tests, windows (most of the time is the end-to-end
scenarios and the scripts' tests of windows; the README says how long it
takes and what it needs of the machine). Each layer's output goes to
build/test-logs/; a layer that fails to configure or build shows that
step's output when it ends, one whose tests fail names them and the
command that runs each alone. Every layer runs to its end, and the command
ends with one line per layer (passed or failed, tests passed of all,
time), then one line with the tests passed and failed over all layers (a
layer that could not configure, build or run counts as one failed); its
exit code is 0 only when every layer passed. Ctrl-C, or the terminal
closed, stops every layer with its tests and Wine sessions within seconds,
and leaves nothing in TMPDIR or the build folder but the logs.

  LQ_JOBS=N   the build jobs of each layer, and the tests each runs at once
              (default: the CPUs shared between the layers, at least 2;
              the windows layer's tests, which mostly wait for Wine and
              are held to their sessions, as many as there are CPUs)"
. "$(dirname "$0")/lib.sh"
lq_no_arguments "$@"
cd "$(dirname "$0")/.."
root=$PWD

logs=$root/build/test-logs
mkdir -p "$logs"

# The layers, in the summary's order: the test presets of CMakePresets.json
# as it lists them, each with what it runs (its displayName).
lq_need python3
mapfile -t layers < <(python3 -c '
import json
for preset in json.load(open("CMakePresets.json"))["testPresets"]:
    if not preset.get("hidden"):
        print(preset["name"] + "|" + preset.get("displayName", ""))
')
[ ${#layers[@]} -gt 0 ] || { echo "$lq_script: no test presets in CMakePresets.json" >&2; exit 1; }
declare -A result tests took counts pid_of
started=$SECONDS

# The layers build at once, each with its share of the CPUs.
cpus=$(nproc 2>/dev/null || echo 2)
jobs=$(((cpus + ${#layers[@]} - 1) / ${#layers[@]}))
[ "$jobs" -ge 2 ] || jobs=2
jobs=${LQ_JOBS:-$jobs}
windows_test_jobs=${LQ_JOBS:-$cpus}

duration() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

summary() {
  local row name failed=0
  echo
  echo "== summary"
  for row in "${layers[@]}"; do
    name=${row%%|*}
    printf '  %-11s %-20s %-16s %s\n' "$name" "${result[$name]}" "${tests[$name]:-}" "${took[$name]}"
    [ "${result[$name]}" = passed ] || failed=1
  done
  printf '  %-11s %-20s %-16s %s\n' total "" "" "$(duration $((SECONDS - started)))"
  case " ${result[*]} " in
    *" interrupted "*) echo "test: interrupted" >&2 ;;
    *) [ $failed = 0 ] || echo "test: a layer failed; see its output above, or build/test-logs/" >&2 ;;
  esac
  # The count over all layers, as test runners end: a layer that did not
  # come to its tests counts as one failed.
  local passed_all=0 failed_all=0 count
  for row in "${layers[@]}"; do
    count=${counts[${row%%|*}]:-0 1}
    passed_all=$((passed_all + ${count% *})) failed_all=$((failed_all + ${count#* }))
  done
  echo "$passed_all passed, $failed_all failed"
}

# One layer, run in a process of its own beside the others: configure,
# build, CTest, each step's output to a log. Writes LOG.result: the
# result, CTest's count, the time, and the tests passed and failed, a line
# each.
run_layer() {
  local name=$1 log=$logs/$1 layer_started=$SECONDS outcome count= counted= numbers="0 1"
  local test_jobs=$jobs
  [ "$name" != windows ] || test_jobs=$windows_test_jobs
  if ! lq_run --log "$log-configure.log" cmake --preset "$name"; then
    outcome="failed to configure"
  elif ! lq_run --log "$log-build.log" cmake --build --preset "$name" -j "$jobs"; then
    outcome="failed to build"
  else
    local rc=0
    lq_run --out /dev/null ctest --preset "$name" -j "$test_jobs" --output-log "$log-ctest.log" || rc=$?
    # CTest's own count: "95% tests passed, 3 tests failed out of 64",
    # coloured when it writes to a terminal.
    count=$(sed -e 's/\x1b\[[0-9;]*m//g' \
                -n -e 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' \
                "$log-ctest.log" | tail -1)
    if [ -n "$count" ]; then
      counted="$((${count#* } - ${count% *})) of ${count#* } tests"
      numbers="$((${count#* } - ${count% *})) ${count% *}"
    fi
    if [ $rc = 0 ]; then outcome=passed; else outcome=failed; fi
  fi
  printf '%s\n%s\n%s\n%s\n' "$outcome" "$counted" "$(duration $((SECONDS - layer_started)))" "$numbers" \
    >"$log.result"
}

# A layer that has ended: its result, and the output of the step that
# failed, or the tests that failed, each with the command that runs it
# alone (its output is in the log).
layer_ended() {
  local name=$1 log=$logs/$1 failed_tests
  { read -r result[$name]; read -r tests[$name]; read -r took[$name]; read -r counts[$name]; } <"$log.result"
  echo "== $name ${result[$name]}${tests[$name]:+, ${tests[$name]}}, in ${took[$name]}"
  case ${result[$name]} in
    "failed to configure") cat "$log-configure.log" ;;
    "failed to build") cat "$log-build.log" ;;
    failed)
      # CTest's list: "  45 - scripts.interrupt (Failed)".
      failed_tests=$(sed -n '/^The following tests FAILED:/,/^[^ \t]/s/^[ \t]*[0-9]* - \([^ ]*\) \((.*)\)$/\1 \2/p' \
                     "$log-ctest.log")
      if [ -n "$failed_tests" ]; then
        echo "  the tests that failed, each with the command that runs it alone (their output: ${log#"$root"/}-ctest.log):"
        while read -r test why; do
          printf '    %-50s %s\n' "$test $why" "ctest --preset $name -R '^$(sed 's/[.[\*^$()+?{|]/\\&/g' <<<"$test")\$'"
        done <<<"$failed_tests"
      else
        tail -n 20 "$log-ctest.log"
      fi ;;
  esac
}

# The run's own TMPDIR, inside the caller's, where the tests make their
# Wine prefixes and folders, and a mark in the environment that each of
# its processes inherits wherever it goes (Wine's servers and the X servers
# leave the process tree): at the end, and at once on Ctrl-C, whatever
# still carries it is stopped and the folder goes. The mark of a run that
# a test started is below its starter's.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/lq_test.XXXXXX")
export TMPDIR=$run_tmp LQ_TEST_RUN=${LQ_TEST_RUN:+$LQ_TEST_RUN/}${run_tmp##*/}

# Every process of the run: SIGTERM, up to 2 s to end, then SIGKILL until
# none is left (what a test would undo is in the run's folder, or a Wine
# session's); then the Wine sessions' state files, side by side, and the
# folder.
stop_run() {
  local left state i p
  for p in "${lq_children[@]}"; do kill -TERM -- "-$p" 2>/dev/null || true; done
  for i in $(seq 600); do
    left=$(lq_processes_with "LQ_TEST_RUN=$LQ_TEST_RUN")
    [ -n "$left" ] || break
    if [ "$i" = 1 ] && [ "${1:-}" = ended ]; then
      echo "$lq_script: stopping what the tests left running:" >&2
      for p in $left; do echo "  $p: $(tr '\0' ' ' 2>/dev/null <"/proc/$p/cmdline")" >&2; done
    fi
    if [ "$i" = 1 ]; then kill -TERM $left 2>/dev/null; elif [ "$i" -gt 20 ]; then kill -KILL $left 2>/dev/null; fi
    sleep 0.1
  done
  for p in "${lq_children[@]}"; do wait "$p" 2>/dev/null; done
  lq_children=()
  # Their processes are gone: a stop only removes their files (and says
  # where a prefix kept with LQ_E2E_KEEP=1 stays).
  for state in build/wine-tests/tests/wine_session.env build/windows/tests/e2e/wine_session_*.env; do
    [ ! -s "$state" ] || scripts/wine-session.sh stop "$state" &
  done
  wait
  rm -rf "$run_tmp"
}

# The test command cut short: the layers still running are interrupted,
# what they wrote is kept in their logs, and the summary says so.
interrupted() {
  local row name tmp
  for row in "${layers[@]}"; do
    name=${row%%|*}
    [ -z "${result[$name]:-}" ] || continue
    result[$name]=interrupted
    took[$name]=$(duration $((SECONDS - started)))
  done
  # CTest writes its log under a temporary name (LOG.tmpXXXXX) until it
  # ends: what it wrote keeps the log's own name.
  for tmp in "$logs"/*.tmp* build/*/Testing/Temporary/LastTest.log.tmp; do
    [ -e "$tmp" ] && mv -f "$tmp" "${tmp%.tmp*}"
  done
  summary
}

# Ctrl-C, kill or the terminal closed: said once, here; the layers and
# their tests are stopped without a word of their own.
on_signal() {
  trap '' INT TERM HUP PIPE
  set +e
  echo "$lq_script: interrupted: stopping every layer, its tests and Wine sessions (a few seconds)" >&2 2>/dev/null
  exit "$1"
}
trap 'on_signal 130' INT
trap 'on_signal 143' TERM
trap 'on_signal 129' HUP

running=0
lq_at_exit 'stop_run; if [ $running = 1 ]; then interrupted; fi'
lq_run bash scripts/install-deps.sh
running=1
# Each layer runs in a bash of its own, in a session of its own (lq_start),
# given these functions and variables.
layer_code="$(declare -p logs jobs windows_test_jobs); $(declare -f duration run_layer)"
for row in "${layers[@]}"; do
  IFS='|' read -r name what <<<"$row"
  echo "== $name: $what"
  rm -f "$logs/$name.result"
  lq_start bash -c "set -euo pipefail; . scripts/lib.sh; trap - INT TERM HUP; $layer_code; run_layer \"\$@\"" \
    test.sh "$name"
  pid_of[$lq_last]=$name
done
while [ ${#lq_children[@]} -gt 0 ]; do
  ended=
  wait -n -p ended "${lq_children[@]}" || true
  [ -n "$ended" ] || continue
  lq_forget "$ended"
  name=${pid_of[$ended]}
  if [ -s "$logs/$name.result" ]; then
    layer_ended "$name"
  else
    result[$name]="failed to run" tests[$name]= took[$name]=$(duration $((SECONDS - started)))
    echo "== $name failed to run"
  fi
done
running=0
stop_run ended
summary
for row in "${layers[@]}"; do
  [ "${result[${row%%|*}]}" = passed ] || exit 1
done
