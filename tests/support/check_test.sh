#!/usr/bin/env bash
# The test scripts' own verdict and readers of /proc (check.sh) seen to
# fail: a failed check makes finish say so and exit 1, none makes it exit 0;
# alive, process_state and processes_with tell a running process from a
# stopped one, a zombie and one that has gone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/check.sh"
# This test's own count and verdict: fail and finish are what it checks.
bad_checks=0
bad() { echo "FAIL: $*"; bad_checks=$((bad_checks + 1)); }

# (what a test script does, its exit code, its last line)
while IFS='|' read -r body want_rc want_last; do
  rc=0
  out=$(bash -c ". \"\$1\"; $body" check "$here/check.sh" 2>&1) || rc=$?
  [ "$rc" = "$want_rc" ] || bad "\"$body\": exit $rc, expected $want_rc: $out"
  [ "$(tail -n 1 <<<"$out")" = "$want_last" ] ||
    bad "\"$body\": the verdict is \"$(tail -n 1 <<<"$out")\", expected \"$want_last\""
  case $body in
    fail*) grep -qx 'FAIL: one' <<<"$out" || bad "\"$body\": the failure is not said: $out" ;;
  esac
done <<'CASES'
finish|0|passed
finish demo|0|demo: passed
fail one; finish demo|1|demo: 1 failure(s)
fail one; fail two; finish|1|2 failure(s)
fail one; echo the next check; finish demo|1|demo: 1 failure(s)
CASES

# A process found by a mark in its environment, as a session's are by
# their WINEPREFIX, and below it; and by its program.
mark=/lq-check-test/$$.$RANDOM
LQ_CHECK_MARK=$mark/below sleep 300 &
pid=$!
other_mark=${mark}x
LQ_CHECK_MARK=$other_mark sleep 300 &
other=$!
trap 'kill -KILL $pid $other ${parent:-} 2>/dev/null || true' EXIT
# Each (what is asked, the pids expected).
found() { local got; got=$(processes_with "$@" | tr '\n' ' '); echo "${got% }"; }
for _ in $(seq 100); do [ -n "$(found "LQ_CHECK_MARK=$mark")" ] && break; sleep 0.05; done
while IFS='|' read -r what program want; do
  want=${want//@PID@/$pid} want=${want//@OTHER@/$other}
  got=$(found "LQ_CHECK_MARK=${what//@MARK@/$mark}" ${program:+"$program"})
  [ "$got" = "$want" ] || bad "processes_with LQ_CHECK_MARK=$what $program: \"$got\", expected \"$want\""
done <<'CASES'
@MARK@||@PID@
@MARK@/below||@PID@
@MARK@|^sleep$|@PID@
@MARK@|^cat$|
@MARK@/below/deeper||
@MARK@x||@OTHER@
CASES

alive "$pid" || bad "alive: the running sleep ($pid) reads as ended"
state=$(process_state "$pid") || bad "process_state: nothing for the running sleep"
[ "$state" = S ] || bad "process_state of a sleeping process: $state, expected S"
kill -STOP "$pid"
for _ in $(seq 100); do [ "$(process_state "$pid")" = T ] && break; sleep 0.05; done
[ "$(process_state "$pid")" = T ] || bad "process_state of a stopped process: $(process_state "$pid"), expected T"
alive "$pid" || bad "alive: a stopped process reads as ended"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
! alive "$pid" || bad "alive: the killed sleep ($pid) reads as running"
! process_state "$pid" >/dev/null || bad "process_state: a state for the killed sleep"
[ -z "$(found "LQ_CHECK_MARK=$mark")" ] || bad "processes_with: the killed sleep is still found"

# A zombie: a child that ended, of a parent that never reaps it. Waited
# for as the event it is (the child forked and gone), up to 120 s: a busy
# machine may take seconds to run even sleep 0.
bash -c 'sleep 0 & exec sleep 300' >/dev/null 2>&1 &
parent=$! zombie=
for _ in $(seq 1200); do
  zombie=$(cat "/proc/$parent/task/$parent/children" 2>/dev/null || true)
  zombie=${zombie%% *}
  [ -n "$zombie" ] && [ "$(process_state "$zombie")" = Z ] && break
  sleep 0.1
done
if [ -n "$zombie" ] && [ "$(process_state "$zombie")" = Z ]; then
  ! alive "$zombie" || bad "alive: a zombie ($zombie) reads as running"
else
  bad "no zombie below $parent to look at"
fi

if [ "$bad_checks" -gt 0 ]; then echo "check.sh: $bad_checks failure(s)"; exit 1; fi
echo "check.sh: passed"
