# shellcheck shell=bash
# The release tests' shared start, sourced by each: a temporary folder that
# goes when the test ends, also when it is stopped, copies of the sources
# and a release run. The checkout's own dist/ and build/ are never touched.
checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$checkout/tests/support/check.sh"
# The scripts' own way with signals: a long step runs in the background
# (lq_run, lq_start) and the test waits for it, so that SIGINT, SIGTERM or
# SIGHUP stops it at once; a foreground release would run on, writing into
# the folder the EXIT trap has just removed.
. "$checkout/scripts/lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/lq_release.XXXXXX")
lq_at_exit 'lq_stop_children; rm -rf "$work"'

# copy_sources DIR: the checkout as a clean clone holds it, without build
# output, so that a release is built from files that stay as they are
# while the checkout is being edited.
copy_sources() {
  mkdir -p "$1"
  tar -C "$checkout" --exclude=./build --exclude=./dist --exclude=./.wine --exclude=./.git -cf - . |
    tar -C "$1" -xf -
}

# run_release NAME SOURCE [DIST]: SOURCE's scripts/release.sh into DIST
# ($work/NAME unless given) with the build folder $work/build-NAME and the
# log $work/NAME.log; returns its status. Signing variables come from the
# caller's prefix. With trace_programs=1 from there too, every program the
# release starts is written, with its command line as the process list shows
# it to every user of the machine, to $work/NAME.exec (strace's record of
# each execve; the environment left out).
run_release() {
  local trace=()
  [ "${trace_programs:-0}" = 0 ] ||
    trace=(strace -f -qq --seccomp-bpf -e trace=execve -e signal=none -s 65536 -o "$work/$1.exec")
  lq_run --log "$work/$1.log" ${trace[@]+"${trace[@]}"} env LQ_DIST_DIR="${3:-$work/$1}" LQ_BUILD_DIR="$work/build-$1" \
    bash "$2/scripts/release.sh"
}

# check_release ARGS...: tests/release/check_release.py, its failures counted.
check_release() {
  /usr/bin/python3 "$checkout/tests/release/check_release.py" "$@" ||
    fail "check_release.py $1 ${2##*/}: see above"
}

# sums_of DIR: everything in DIR, hidden too, and the sha256 of each file.
sums_of() {
  (cd "$1" && find . -mindepth 1 | sort && find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
}
