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

# process_state PID: the process's state letter (R, S, T, Z...), or nothing
# and status 1 once it is gone. The name in the stat line may hold spaces
# and parentheses, so the fields are read after its last ")".
process_state() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  echo "${stat%% *}"
}

# processes_with NAME=VALUE [PROGRAM]: the pids of the processes whose
# environment has NAME set to VALUE or to a path below it: a Wine session's
# own (its WINEPREFIX) or a test's children (its TMPDIR), wherever they
# went. With PROGRAM (a bash regular expression; Wine shows a program's
# Windows path) only those whose program matches it; the program is read
# first, as it is cheap, so that a scan sees a program open for a fraction
# of a second.
processes_with() {
  local p line program
  for p in /proc/[0-9]*; do
    if [ -n "${2:-}" ]; then
      program=
      IFS= read -r -d '' program 2>/dev/null <"$p/cmdline" || true
      [[ $program =~ $2 ]] || continue
    fi
    while IFS= read -r -d '' line; do
      case $line in "$1" | "$1"/*) echo "${p#/proc/}"; break ;; esac
    done 2>/dev/null <"$p/environ"
  done 2>/dev/null || true
}

# alive PID: whether the process runs. A zombie has ended; bash reaps its
# own children as they end, so a child of the script may be gone already.
alive() { local state; state=$(process_state "$1") && [ "$state" != Z ]; }
