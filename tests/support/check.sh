# shellcheck shell=bash
# The test scripts' checks, sourced, never run: a failure counted and said,
# the verdict at the end, and what /proc says of a process.

failures=0

# fail WHAT: one check failed; says what, and goes on to the next check.
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# finish [NAME]: the verdict, NAME before it if given; exit 1 after a failure.
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "${1:+$1: }$failures failure(s)"
    exit 1
  fi
  echo "${1:+$1: }passed"
  exit 0
}

# What /proc says of a process, as the scripts read it (scripts/lib.sh,
# whose traps also make a test that is stopped run its EXIT trap):
# process_state PID, alive PID, processes_with NAME=VALUE [PROGRAM].
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
process_state() { lq_process_state "$@"; }
alive() { lq_alive "$@"; }
processes_with() { lq_processes_with "$@"; }
