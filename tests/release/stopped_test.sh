#!/usr/bin/env bash
# A release test stopped while its release builds (SIGTERM or SIGHUP to the
# test alone, as `kill` or a closed terminal sends it) ends at once with the
# signal's exit code, and leaves nothing in TMPDIR and nothing running; one
# that ends by itself leaves nothing running either.
# usage: tests/release/stopped_test.sh LQ_SETUP_EXE E2E_DRIVER_EXE READBACK_TEST_EXE PLANTED_DLL PLANT_CONTROL_EXE
set -euo pipefail
usage() {
  echo "usage: $0 LQ_SETUP_EXE E2E_DRIVER_EXE READBACK_TEST_EXE PLANTED_DLL PLANT_CONTROL_EXE (for release_test.sh)"
}
[ "${1:-}" = --help ] && [ $# = 1 ] && { usage; exit 0; }
[ $# = 5 ] || { usage >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/check.sh"
outer=$(mktemp -d "${TMPDIR:-/tmp}/lq_release_stopped.XXXXXX")
# Stopped itself, it stops the release test it runs the same way first.
pid=
trap 'trap "" INT TERM HUP; set +e; [ -z "$pid" ] || { kill -TERM "$pid"; wait "$pid"; } 2>/dev/null; rm -rf "$outer"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Nothing of the case's test runs any more, and its TMPDIR, $tmp, is empty.
expect_nothing_left() {
  local left
  left=$(processes_with "TMPDIR=$tmp")
  if [ -n "$left" ]; then
    fail "$1: still running: $(for p in $left; do tr '\0' ' ' 2>/dev/null <"/proc/$p/cmdline"; echo; done)"
    kill -KILL $left 2>/dev/null || true
  fi
  [ -z "$(ls -A "$tmp")" ] || fail "$1: left in TMPDIR: $(ls -A "$tmp")"
  rm -rf "$tmp"
}

# (the test, the log whose release is building when the signal comes, the
# signal, the exit code it gives); release_test.sh is given this test's own
# arguments, whose paths may hold spaces.
cases=(
  "release_test.sh|first.log|TERM|143"
  "signing_test.sh|unsigned.log|TERM|143"
  "release_test.sh|first.log|HUP|129"
)
for row in "${cases[@]}"; do
  IFS='|' read -r test log signal want_rc <<<"$row"
  args=()
  [ "$test" = signing_test.sh ] || args=("$@")
  case="$test, SIG$signal while it builds"
  echo "- $case"
  tmp=$outer/tmp
  mkdir "$tmp"
  TMPDIR=$tmp bash "$here/$test" ${args[@]+"${args[@]}"} >"$outer/out" 2>&1 &
  pid=$!
  # Its release has started building: a foreground command of the test.
  building=0
  for _ in $(seq 3000); do
    if grep -qs '^release: building' "$tmp"/lq_release.*/"$log"; then building=1; break; fi
    alive "$pid" || break
    sleep 0.1
  done
  [ $building = 1 ] || fail "$case: its release never started building: $(tail -5 "$outer/out")"
  kill "-$signal" "$pid" 2>/dev/null || true
  start=$SECONDS
  # A test that does not stop within 120 s is a failure of its own.
  for _ in $(seq 1200); do alive "$pid" || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  rc=0
  wait "$pid" || rc=$?
  [ "$rc" = "$want_rc" ] || fail "$case: exit $rc, expected $want_rc: $(tail -3 "$outer/out")"
  [ $((SECONDS - start)) -le 30 ] || fail "$case: took $((SECONDS - start)) s to stop"
  expect_nothing_left "$case"
  pid=
done

# A release test that ends by itself stops its steps too (its EXIT trap):
# signing_test.sh, its release failing at once (no wrestool on PATH), ends
# with its verdict, a failure, and its time-stamp server is gone with it.
case="signing_test.sh, its release failing at once"
echo "- $case"
bin=$outer/bin
mkdir "$bin"
for f in /usr/local/bin/* /usr/bin/*; do
  [ "${f##*/}" = wrestool ] || [ -e "$bin/${f##*/}" ] || ln -s "$f" "$bin/${f##*/}"
done
tmp=$outer/tmp
mkdir "$tmp"
TMPDIR=$tmp PATH=$bin bash "$here/signing_test.sh" >"$outer/out" 2>&1 &
pid=$!
for _ in $(seq 1200); do alive "$pid" || break; sleep 0.1; done
kill -KILL "$pid" 2>/dev/null || true
rc=0
wait "$pid" || rc=$?
pid=
grep -q '^FAIL: unsigned release failed' "$outer/out" ||
  fail "$case: it did not fail at its release: $(tail -5 "$outer/out")"
[ "$rc" = 1 ] || fail "$case: exit $rc, expected 1"
expect_nothing_left "$case"
finish
