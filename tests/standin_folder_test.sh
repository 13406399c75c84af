#!/usr/bin/env bash
# The stand-in's folder (lq-standin-* in TMPDIR) goes when a unit-test
# process ends, also when it is ended by SIGTERM, as a stopped test run ends
# it: the tests of $1, repeated without end, are stopped that way.
# usage: tests/standin_folder_test.sh TEST_EXECUTABLE
set -euo pipefail
tests=${1:?usage: standin_folder_test.sh TEST_EXECUTABLE}
export TMPDIR
TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/lq_standin_folder.XXXXXX")
trap 'rm -rf "$TMPDIR"' EXIT
. "$(dirname "$0")/support/check.sh"

"$tests" --gtest_repeat=-1 >"$TMPDIR/out" 2>&1 &
pid=$!
# Each test makes its folder and removes it again: the process is stopped
# (SIGSTOP) until it is caught holding one, outside the moments it holds
# SIGTERM off to change it, and the SIGTERM comes then.
stopped() { [ "$(process_state "$pid")" = T ]; }
term_blocked() { (( 0x$(sed -n 's/^SigBlk:\t//p' "/proc/$pid/status") & (1 << 14) )); }
seen=0
for _ in $(seq 2000); do
  kill -STOP "$pid"
  while ! stopped; do sleep 0.001; done
  if ! term_blocked && ls "$TMPDIR" | grep -q '^lq-standin-'; then seen=1; break; fi
  kill -CONT "$pid"
  sleep 0.002
done
[ $seen = 1 ] || fail "no lq-standin-* folder while the tests ran: $(tail -3 "$TMPDIR/out")"
kill -TERM "$pid"
kill -CONT "$pid"
rc=0
wait "$pid" || rc=$?
[ "$rc" = 143 ] || fail "the tests after SIGTERM: exit $rc, expected 143 (ended by the signal)"
left=$(ls "$TMPDIR" | grep '^lq-standin-' || true)
[ -z "$left" ] || fail "left in TMPDIR after SIGTERM: $left"

finish
