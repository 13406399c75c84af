#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs every
# test layer side by side, and ends with a summary of the layers.
set -euo pipefail
usage="usage: scripts/test.sh

Installs what the machine lacks (scripts/install-deps.sh), then builds and
runs the test layers side by side, each a CMake preset run by CTest: host,
sanitize, fuzz, wine-tests, windows (about 2.5 minutes in all on 15 cores,
most of it the end-to-end scenarios of windows; see the README for what it
needs of the machine). Each layer's output goes to build/test-logs/; that
of a layer that fails to configure, build or pass is shown when it ends.
Every layer runs to its end, and the command ends with one line per
layer: passed or failed, tests passed of all, time; its exit code is 0
only when every layer passed.

  LQ_JOBS=N   build and test jobs of each layer (default: the number of CPUs)"
. "$(dirname "$0")/lib.sh"
lq_no_arguments "$@"
cd "$(dirname "$0")/.."
root=$PWD

jobs=${LQ_JOBS:-$(nproc 2>/dev/null || echo 2)}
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
declare -A result tests took pid_of
started=$SECONDS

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
}

# One layer, run in a process of its own beside the others: configure,
# build, CTest, each step's output to a log. Writes LOG.result: the
# result, CTest's count and the time, a line each.
run_layer() {
  local name=$1 log=$logs/$1 layer_started=$SECONDS outcome count= counted=
  if ! lq_run --log "$log-configure.log" cmake --preset "$name"; then
    outcome="failed to configure"
  elif ! lq_run --log "$log-build.log" cmake --build --preset "$name" -j "$jobs"; then
    outcome="failed to build"
  else
    local rc=0
    lq_run --out /dev/null ctest --preset "$name" -j "$jobs" --output-log "$log-ctest.log" || rc=$?
    # CTest's own count: "95% tests passed, 3 tests failed out of 64",
    # coloured when it writes to a terminal.
    count=$(sed -e 's/\x1b\[[0-9;]*m//g' \
                -n -e 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' \
                "$log-ctest.log" | tail -1)
    if [ -n "$count" ]; then
      counted="$((${count#* } - ${count% *})) of ${count#* } tests"
    fi
    if [ $rc = 0 ]; then outcome=passed; else outcome=failed; fi
  fi
  printf '%s\n%s\n%s\n' "$outcome" "$counted" "$(duration $((SECONDS - layer_started)))" >"$log.result"
}

# A layer that has ended: its result, and the output of the step that
# failed.
layer_ended() {
  local name=$1 log=$logs/$1
  { read -r result[$name]; read -r tests[$name]; read -r took[$name]; } <"$log.result"
  echo "== $name ${result[$name]}${tests[$name]:+, ${tests[$name]}}, in ${took[$name]}"
  case ${result[$name]} in
    "failed to configure") cat "$log-configure.log" ;;
    "failed to build") cat "$log-build.log" ;;
    failed) cat "$log-ctest.log" ;;
  esac
}

# What the test command leaves behind when it is cut short: the layers
# still running are interrupted, and the Wine sessions their fixtures had
# started, which their stop would have ended, are stopped.
interrupted() {
  local row name state tmp
  for row in "${layers[@]}"; do
    name=${row%%|*}
    [ -z "${result[$name]:-}" ] || continue
    result[$name]=interrupted
    took[$name]=$(duration $((SECONDS - started)))
  done
  # CTest writes its log under a temporary name (LOG.tmpXXXXX) until it
  # ends: what it wrote keeps the log's own name.
  for tmp in "$logs"/*.tmp*; do
    [ -e "$tmp" ] && mv -f "$tmp" "${tmp%.tmp*}"
  done
  for state in build/wine-tests/tests/wine_session.env build/windows/tests/e2e/wine_session_*.env; do
    [ -s "$state" ] && scripts/wine-session.sh stop "$state"
  done
  summary
}

running=0
lq_at_exit 'if [ $running = 1 ]; then interrupted; fi'
lq_run bash scripts/install-deps.sh
running=1
# Each layer runs in a bash of its own, in a session of its own (lq_start),
# given these functions and variables.
layer_code="$(declare -p logs jobs); $(declare -f duration run_layer)"
for row in "${layers[@]}"; do
  IFS='|' read -r name what <<<"$row"
  echo "== $name: $what"
  rm -f "$logs/$name.result"
  lq_start bash -c "set -euo pipefail; . scripts/lib.sh; $layer_code; run_layer \"\$@\"" \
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
summary
for row in "${layers[@]}"; do
  [ "${result[${row%%|*}]}" = passed ] || exit 1
done
