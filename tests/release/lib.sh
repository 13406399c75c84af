# shellcheck shell=bash
# The release tests' shared start, sourced by each: a temporary folder that
# goes when the test ends, copies of the sources, a release run, and the
# failure count. The checkout's own dist/ and build/ are never touched.
checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/lq_release.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
finish() {
  [ $failures = 0 ] || { echo "FAILED: $failures"; exit 1; }
  echo passed
}

# copy_sources DIR: the checkout as a clean clone holds it, without build
# output, so that a release is built from files that stay as they are
# while the checkout is being edited.
copy_sources() {
  mkdir -p "$1"
  tar -C "$checkout" --exclude=./build --exclude=./dist --exclude=./.wine --exclude=./.git -cf - . |
    tar -C "$1" -xf -
}

# run_release NAME SOURCE: SOURCE's scripts/release.sh into $work/NAME (its
# dist/) with the build folder $work/build-NAME and the log $work/NAME.log;
# returns its status. Signing variables come from the caller's prefix.
run_release() {
  LQ_DIST_DIR=$work/$1 LQ_BUILD_DIR=$work/build-$1 bash "$2/scripts/release.sh" >"$work/$1.log" 2>&1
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
