# Shared by lq_setup's scripts, sourced, never run: usage, the commands a
# script needs, and long steps that Ctrl-C stops at once.
#
# A script sets $usage, sources this file, and checks its arguments with
# lq_no_arguments "$@" or with lq_usage and lq_bad_usage.

lq_script=${lq_script:-${0##*/}}  # a script may name itself first

# --help: the usage, on stdout.
lq_usage() {
  printf '%s\n' "$usage"
  exit 0
}

# A wrong argument: what was wrong and the usage, on stderr; exit 2.
lq_bad_usage() {
  echo "$lq_script: $*" >&2
  printf '%s\n' "$usage" >&2
  exit 2
}

# For a script that takes no argument but --help.
lq_no_arguments() {
  if [ $# -eq 0 ]; then return 0; fi
  case $1 in
    -h|--help) [ $# -eq 1 ] || lq_bad_usage "unexpected argument: $2"; lq_usage ;;
    *) lq_bad_usage "unknown argument: $1" ;;
  esac
}

# Stops with the names of the commands missing from PATH, before a step
# fails with a message of its own that would not say why.
lq_need() {
  local missing=() c
  for c; do command -v "$c" >/dev/null 2>&1 || missing+=("$c"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  local verb=is
  [ ${#missing[@]} -gt 1 ] && verb=are
  echo "$lq_script: ${missing[*]} $verb missing: run scripts/install-deps.sh" >&2
  exit 1
}

# Long steps run as children in a session of their own (setsid), so that
# only the script hears Ctrl-C, and the script waits for them with `wait`:
# bash runs a trap only between commands, and a signal would otherwise wait
# until the step ends (a first wineboot takes 20 s). On SIGINT, SIGTERM or
# SIGHUP (the terminal closed: the steps, in sessions of their own, would
# not hear it and go on) every running step and all it started get SIGTERM,
# each cleans up after itself (the scripts among them through this same
# trap), and the script exits 130, 143 or 129, its EXIT trap undoing its own
# part.
lq_children=()

# Starts a step in the background, its input /dev/null; its pid is in
# $lq_last. Where its output goes is said here, not by redirecting the call:
# a trap that runs while the script waits would write there too.
#   --out FILE   its output to FILE (--out /dev/null: none)
#   --log FILE   its output and its errors to FILE
#   --append     to the end of FILE
#   --err FILE   its errors to FILE
#   --to-stderr  its output to the script's errors
lq_start() {
  local out= err= append=0 to_stderr=0
  while [ $# -gt 0 ]; do
    case $1 in
      --out) out=$2; shift 2 ;;
      --log) out=$2 err=$2; shift 2 ;;
      --append) append=1; shift ;;
      --err) err=$2; shift 2 ;;
      --to-stderr) to_stderr=1; shift ;;
      *) break ;;
    esac
  done
  {
    if [ -n "$out" ] && [ $append = 1 ]; then exec >>"$out"; elif [ -n "$out" ]; then exec >"$out"; fi
    if [ -n "$err" ] && [ "$err" = "$out" ]; then exec 2>&1; elif [ -n "$err" ]; then exec 2>"$err"; fi
    if [ $to_stderr = 1 ]; then exec >&2; fi
    exec setsid "$@" </dev/null
  } &
  lq_last=$!
  lq_children+=("$lq_last")
}

# Runs a step and returns its exit code.
lq_run() {
  lq_start "$@"
  local rc=0
  wait "$lq_last" || rc=$?
  lq_forget "$lq_last"
  return $rc
}

# The step with this pid has ended or was ended by the script.
lq_forget() {
  local kept=() p
  for p in "${lq_children[@]}"; do [ "$p" = "$1" ] || kept+=("$p"); done
  lq_children=("${kept[@]}")
}

# The pids of every process below $1, from /proc.
lq_descendants() {
  local all=() line pid ppid found=1 p
  # pid and parent pid of every process: the fields after the command's ")".
  while read -r line; do
    pid=${line%% *}
    line=${line##*) }
    ppid=${line#* }
    ppid=${ppid%% *}
    all+=("$pid:$ppid")
  done < <(cat /proc/[0-9]*/stat 2>/dev/null)
  local below=("$1")
  while [ $found = 1 ]; do
    found=0
    for line in "${all[@]}"; do
      pid=${line%%:*} ppid=${line##*:}
      case " ${below[*]} " in *" $pid "*) continue ;; esac
      for p in "${below[@]}"; do
        if [ "$ppid" = "$p" ]; then below+=("$pid"); found=1; break; fi
      done
    done
  done
  printf '%s\n' "${below[@]:1}"
}

# lq_process_state PID: the process's state letter (R, S, T, Z...), or
# nothing and status 1 once it is gone. The name in the stat line may hold
# spaces and parentheses, so the fields are read after its last ")".
lq_process_state() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  echo "${stat%% *}"
}

# Whether the process with this pid still runs. A zombie has ended; bash
# reaps its own children as they end, so a child may be gone already.
lq_alive() { local state; state=$(lq_process_state "$1") && [ "$state" != Z ]; }

# lq_processes_with NAME=VALUE [PROGRAM]: the pids of the processes whose
# environment has NAME set to VALUE or to a path below it: a Wine session's
# own (its WINEPREFIX), wherever they went, or a run's children (its
# TMPDIR). With PROGRAM (a bash regular expression) only those whose
# program, the first word of their command line, matches it: Wine shows a
# program's Windows path there (C:\windows\system32\services.exe), its
# server the Unix one. The program is read first: it is one short read,
# where an environment is a hundred, so that a scan on a busy machine
# still sees a program that is open for a fraction of a second.
lq_processes_with() {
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

lq_any_alive() {
  local p
  for p; do lq_alive "$p" && return 0; done
  return 1
}

# Ends the running steps: SIGTERM to each step, its session and everything
# below it (CTest's tests, say, which would not hear it from CTest), then up
# to 60 s for all of them to clean up and end (a second on an idle machine,
# many on a busy one), then SIGKILL.
lq_stop_children() {
  local p below=()
  for p in "${lq_children[@]}"; do
    below+=("$p" $(lq_descendants "$p"))
    kill -TERM -- "-$p" 2>/dev/null || true
  done
  if [ ${#below[@]} -eq 0 ]; then return 0; fi
  kill -TERM "${below[@]}" 2>/dev/null || true
  local until=$((SECONDS + 60))
  while [ $SECONDS -lt $until ] && lq_any_alive "${below[@]}"; do sleep 0.1; done
  kill -KILL "${below[@]}" 2>/dev/null || true
  for p in "${lq_children[@]}"; do
    kill -KILL -- "-$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  lq_children=()
}

lq_on_signal() {
  # The cleanup runs to its end: a second Ctrl-C does not cut it short, and
  # nor does a reader of our output that has gone (CTest, stopped too, or
  # the closed terminal).
  trap '' INT TERM HUP PIPE
  set +e
  echo "$lq_script: interrupted, cleaning up" >&2 2>/dev/null
  lq_stop_children
  exit "$1"
}
trap 'lq_on_signal 130' INT
trap 'lq_on_signal 143' TERM
trap 'lq_on_signal 129' HUP

# Sets the script's EXIT trap: its commands run to their end, signals held
# off, whatever fails on the way.
lq_at_exit() {
  # shellcheck disable=SC2064  # the commands are fixed now, on purpose
  trap "trap '' INT TERM HUP PIPE; set +e; $1" EXIT
}
