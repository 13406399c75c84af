#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs every
# test layer, and ends with a summary of the layers.
set -euo pipefail
usage="usage: scripts/test.sh

Installs what the machine lacks (scripts/install-deps.sh), then builds and
runs each test layer, a CMake preset run by CTest, in this order: host,
sanitize, fuzz, wine-tests, windows (about 8 minutes in all on 15 cores,
most of it the end-to-end scenarios of windows). It stops at the first layer that fails and
ends with one line per layer: passed or failed, tests passed of all, time.
The output of a failed configure or build is shown; all of it is in
build/test-logs/.

  LQ_JOBS=N   build and host test jobs (default: the number of CPUs)"
. "$(dirname "$0")/lib.sh"
lq_no_arguments "$@"
cd "$(dirname "$0")/.."
root=$PWD

jobs=${LQ_JOBS:-$(nproc 2>/dev/null || echo 2)}
logs=$root/build/test-logs
mkdir -p "$logs"

# The layers in their order: preset, CTest's jobs, what it runs.
layers=(
  "host|$jobs|unit tests on the stand-in"
  "sanitize|$jobs|the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  "fuzz|1|path.js escaping under libFuzzer, bounded in time"
  "wine-tests|1|the same unit tests cross-built, against Windows itself under Wine"
  "windows|1|lq_setup.exe cross-built, and end to end under Wine in the Japanese locale"
)
declare -A result tests took
started=$SECONDS

duration() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

summary() {
  local row name failed=0
  echo
  echo "== summary"
  for row in "${layers[@]}"; do
    name=${row%%|*}
    case ${result[$name]:-} in
      '') printf '  %-11s did not run\n' "$name" ;;
      *) printf '  %-11s %-20s %-16s %s\n' "$name" "${result[$name]}" "${tests[$name]:-}" "${took[$name]}" ;;
    esac
    case ${result[$name]:-} in passed|'') ;; *) failed=1 ;; esac
  done
  printf '  %-11s %-20s %-16s %s\n' total "" "" "$(duration $((SECONDS - started)))"
  case " ${result[*]} " in
    *" interrupted "*) echo "test: interrupted" >&2 ;;
    *) [ $failed = 0 ] || echo "test: a layer failed; see its output above, or build/test-logs/" >&2 ;;
  esac
}

# What the test command leaves behind when it is cut short: the Wine
# sessions the layers' fixtures had started, which their stop would have
# ended.
interrupted() {
  local name=$1 state tmp
  result[$name]=interrupted
  # CTest writes its log under a temporary name (LOG.tmpXXXXX) until it
  # ends: what it wrote keeps the log's own name.
  for tmp in "$logs"/*.tmp*; do
    [ -e "$tmp" ] && mv -f "$tmp" "${tmp%.tmp*}"
  done
  took[$name]=$(duration $((SECONDS - layer_started)))
  for state in build/wine-tests/tests/wine_session.env build/windows/tests/e2e/wine_session_*.env; do
    [ -s "$state" ] && scripts/wine-session.sh stop "$state"
  done
  summary
}

# The step's output to a log, shown when it fails.
logged() {
  local log=$1
  shift
  lq_run --log "$log" "$@" || { local rc=$?; cat "$log"; return $rc; }
}

run_layer() {
  local name=$1 ctest_jobs=$2 what=$3 log=$logs/$1
  layer_started=$SECONDS
  echo "== $name: $what"
  if ! logged "$log-configure.log" cmake --preset "$name"; then
    result[$name]="failed to configure"
  elif ! logged "$log-build.log" cmake --build --preset "$name" -j "$jobs"; then
    result[$name]="failed to build"
  else
    local rc=0
    lq_run ctest --preset "$name" -j "$ctest_jobs" --output-log "$log-ctest.log" || rc=$?
    # CTest's own count: "95% tests passed, 3 tests failed out of 64",
    # coloured when it writes to a terminal.
    local count
    count=$(sed -e 's/\x1b\[[0-9;]*m//g' \
                -n -e 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' \
                "$log-ctest.log" | tail -1)
    if [ -n "$count" ]; then
      tests[$name]="$((${count#* } - ${count% *})) of ${count#* } tests"
    fi
    if [ $rc = 0 ]; then result[$name]=passed; else result[$name]=failed; fi
  fi
  took[$name]=$(duration $((SECONDS - layer_started)))
  [ "${result[$name]}" = passed ]
}

current=
lq_at_exit 'if [ -n "$current" ]; then interrupted "$current"; fi'
lq_run bash scripts/install-deps.sh
for row in "${layers[@]}"; do
  IFS='|' read -r name ctest_jobs what <<<"$row"
  current=$name
  if ! run_layer "$name" "$ctest_jobs" "$what"; then
    current=
    summary
    exit 1
  fi
  current=
done
summary
