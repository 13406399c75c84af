#!/usr/bin/env bash
# The unsigned release as a user gets it: scripts/release.sh refuses what it
# does not understand; two releases from two folders are the same bytes,
# every zip entry dated SOURCE_DATE_EPOCH and free of extra fields; the
# zipped lq_setup.exe is the one this build made and the end-to-end tests
# ran, the guides are their docs/ sources in code page 932 with CR LF, each
# in its own language; the test kit holds that same exe, this build's driver
# with its manifest, the readers' test that ran here, with the same manifest,
# the unit tests built to run alone on Windows, the scripts that run the kit
# (CR LF) and the instructions, converted the same way; and a release
# stopped by Ctrl-C or a closed terminal leaves the last good one in dist/
# as it was.
# usage: tests/release/release_test.sh LQ_SETUP_EXE E2E_DRIVER_EXE READBACK_TEST_EXE PLANTED_DLL PLANT_CONTROL_EXE
set -euo pipefail
usage() {
  echo "usage: $0 LQ_SETUP_EXE E2E_DRIVER_EXE READBACK_TEST_EXE PLANTED_DLL PLANT_CONTROL_EXE (the tested ones)"
}
[ "${1:-}" = --help ] && [ $# = 1 ] && { usage; exit 0; }
[ $# = 5 ] && [ -f "$1" ] && [ -f "$2" ] && [ -f "$3" ] && [ -f "$4" ] && [ -f "$5" ] || { usage >&2; exit 2; }
tested_exe=$(realpath "$1")
tested_driver=$(realpath "$2")
tested_readers=$(realpath "$3")
tested_planting=("$(realpath "$4")" "$(realpath "$5")")
. "$(dirname "$0")/lib.sh"
cd "$work"

# Two copies of the sources at different depths and names: nothing of the
# folder may reach the bytes.
copy_sources "$work/one/source"
copy_sources "$work/second-copy"
release_sh=$work/one/source/scripts/release.sh

echo "- refusals"
# (arguments, exit status, where the usage goes, the argument the refusal names)
refusals=(
  "--help|0|stdout|"
  "-h|0|stdout|"
  "--nonsense|2|stderr|--nonsense"
  "--sign publisher.p12|2|stderr|--sign"
  "--help --nonsense|2|stderr|--nonsense"
)
for row in "${refusals[@]}"; do
  IFS='|' read -r args want_status want_where want_named <<<"$row"
  status=0
  # shellcheck disable=SC2086  # the arguments are split on purpose
  LQ_DIST_DIR=$work/refused-dist LQ_BUILD_DIR=$work/refused-build \
    bash "$release_sh" $args >refused.out 2>refused.err || status=$?
  [ "$status" = "$want_status" ] || fail "release.sh $args: exit $status, expected $want_status"
  if [ "$want_where" = stdout ]; then usage_in=refused.out; quiet=refused.err; else usage_in=refused.err; quiet=refused.out; fi
  grep -q '^usage: scripts/release.sh' "$usage_in" || fail "release.sh $args: no usage on $want_where"
  [ ! -s "$quiet" ] || fail "release.sh $args: wrote to the other stream: $(head -c 200 "$quiet")"
  [ ! -e refused-dist ] && [ ! -e refused-build ] || fail "release.sh $args: made folders before refusing"
  if [ -n "$want_named" ]; then
    grep -q -e "^release: .*argument: $want_named\$" refused.err ||
      fail "release.sh $args: the refusal does not name $want_named: $(head -1 refused.err)"
  fi
done

# The script's times are pinned here too, to a value of the test's own.
export SOURCE_DATE_EPOCH=1800000000  # 2027-01-15 08:00:00 UTC
echo "- two unsigned releases from two folders"
run_release first "$work/one/source" || { cat first.log; fail "the first release failed"; finish; }
run_release second "$work/second-copy" || { cat second.log; fail "the second release failed"; finish; }
grep '^release: ' first.log

zip=$(cd first && ls lq_setup-*.zip | grep -v -- -windows-tests)
kit=${zip%.zip}-windows-tests.zip
for file in "$zip" "$kit" SHA256SUMS; do
  cmp "first/$file" "second/$file" || fail "$file differs between releases made from two folders"
done
[ "$(cut -d' ' -f3 first/SHA256SUMS | tr '\n' ' ')" = "$zip $kit " ] ||
  fail "SHA256SUMS names $(cut -d' ' -f3 first/SHA256SUMS | tr '\n' ' '), not $zip $kit"
(cd first && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the zips"
[ "$(ls -A first | wc -l)" = 3 ] || fail "dist/ holds more than the two zips and SHA256SUMS: $(ls -A first)"

echo "- $zip"
check_release zip "first/$zip" "$SOURCE_DATE_EPOCH" lq_setup.exe guide-ja.txt guide-en.txt
mkdir release.out
unzip -q "first/$zip" -d release.out
cmp release.out/lq_setup.exe "$tested_exe" ||
  fail "the zipped lq_setup.exe is not $tested_exe, the one built by this build and tested"
for lang in ja en; do
  check_release text "release.out/guide-$lang.txt" "$checkout/docs/guide-$lang.txt" $lang
done

echo "- $kit"
check_release zip "first/$kit" "$SOURCE_DATE_EPOCH" lq_setup.exe e2e_driver.exe planted_dll.dll \
  plant_control.exe lq_core_tests.exe readback_test.exe run-kit.cmd sandbox.cmd instructions-ja.txt instructions-en.txt
mkdir kit.out
unzip -q "first/$kit" -d kit.out
cmp kit.out/lq_setup.exe release.out/lq_setup.exe || fail "the kit's lq_setup.exe is not the release's"
cmp kit.out/e2e_driver.exe "$tested_driver" ||
  fail "the kit's e2e_driver.exe is not $tested_driver, the one that ran the scenarios"
check_release manifest kit.out/e2e_driver.exe
cmp kit.out/readback_test.exe "$tested_readers" ||
  fail "the kit's readback_test.exe is not $tested_readers, the one that ran e2e.*.readers"
check_release standalone kit.out/readback_test.exe
check_release manifest kit.out/readback_test.exe
for tested in "${tested_planting[@]}"; do
  cmp "kit.out/$(basename "$tested")" "$tested" ||
    fail "the kit's $(basename "$tested") is not $tested, the one the DLL-planting scenario ran"
done
check_release standalone kit.out/lq_core_tests.exe
check_release manifest kit.out/lq_core_tests.exe
for script in run-kit.cmd sandbox.cmd; do
  check_release script "kit.out/$script" "$checkout/tests/e2e/kit/$script"
done
for lang in ja en; do
  check_release text "kit.out/instructions-$lang.txt" "$checkout/tests/e2e/kit/instructions-$lang.txt" $lang
done
echo "  $(stat -c %s "first/$kit") bytes: $(unzip -Z1 "first/$kit" | tr '\n' ' ')"

# Ctrl-C (SIGINT) and a closed terminal (SIGHUP) half way through a
# release, sent to its process group as a terminal sends them: it says so,
# exits 130 or 129, and leaves the last good release in dist/ as it was,
# with nothing of its own beside it. The second uses the build folder the
# first left half made, as a user's next release does.
before=$(sums_of first)
for row in "INT|130" "HUP|129"; do
  IFS='|' read -r signal want_status <<<"$row"
  echo "- SIG$signal half way through a release"
  # With job control the release gets a process group of its own, as in a
  # terminal (a background job otherwise ignores SIGINT).
  set -m
  LQ_DIST_DIR=$work/first LQ_BUILD_DIR=$work/build-interrupted \
    env --default-signal=INT,HUP bash "$release_sh" >interrupted.log 2>&1 &
  release_pid=$!
  set +m
  lq_children+=("$release_pid")  # stopped with the test if the test is stopped
  for _ in $(seq 600); do
    grep -q '^release: building' interrupted.log && break
    kill -0 $release_pid 2>/dev/null || break
    sleep 0.1
  done
  sleep 1
  kill "-$signal" -- -$release_pid 2>/dev/null || fail "the release ended before SIG$signal: $(tail -3 interrupted.log)"
  status=0
  wait $release_pid || status=$?
  lq_forget "$release_pid"
  [ "$status" = "$want_status" ] || fail "the release after SIG$signal: exit $status, expected $want_status"
  grep -q '^release: interrupted, cleaning up' interrupted.log ||
    fail "the release after SIG$signal does not say it was interrupted: $(tail -3 interrupted.log)"
  [ "$(sums_of first)" = "$before" ] || {
    diff <(echo "$before") <(sums_of first) || true
    fail "the release interrupted by SIG$signal changed dist/ (above)"
  }
done

finish
