#!/usr/bin/env bash
# The test kit run as Windows Sandbox runs it, under Wine: sandbox.cmd,
# started by cmd in a kit folder whose path has a space, an & and Japanese,
# writes a well-formed .wsb that maps that folder read-only and a results
# folder beside it writable; the .wsb's logon command, run with its folders
# where the .wsb maps them (links in the prefix's C:), runs the driver and
# the unit tests, writes their result files into the results folder and
# sums them up, and changes nothing in the kit's folder; and the verdict of
# run-kit.cmd fails on a refusal, where the driver takes an elevated token
# only with --disposable-windows on a hosted runner; and the unit tests
# refuse an account with a Lorvi-Q set-up of its own.
# usage: tests/release/kit_test.sh (makes the release from a copy of the sources)
set -euo pipefail
[ $# = 0 ] || { echo "usage: $0 (no arguments)" >&2; exit 2; }
. "$(dirname "$0")/lib.sh"
session=$work/session.env
lq_at_exit 'lq_stop_children; [ ! -f "$session" ] || bash "$checkout/scripts/wine-session.sh" stop "$session" >/dev/null 2>&1; rm -rf "$work"'
cd "$work"

echo "- the release"
copy_sources "$work/source"
run_release release "$work/source" || { cat release.log; fail "the release failed"; finish; }
kit_zip=$(ls release/*-windows-tests.zip)
parent="$work/my kit & キット"
kit="$parent/lq_setup-kit"
results="$kit-results"
mkdir -p "$kit"
unzip -q "$kit_zip" -d "$kit"
kit_before=$(sums_of "$kit")

lq_run --log session.log bash "$checkout/scripts/wine-session.sh" start "$session" ||
  { cat session.log; fail "no Wine session"; finish; }
# shellcheck disable=SC1090  # the session's own environment
. "$session"

echo "- sandbox.cmd in $kit"
# Under a terminal, as from Explorer: chcp needs a console, which a pipe is not.
status=0
(cd "$kit" && lq_run --log "$work/launcher.log" script -qec "wine cmd /c sandbox.cmd /nostart" /dev/null) || status=$?
[ $status = 0 ] || fail "sandbox.cmd /nostart: exit $status: $(tr -d '\r' <launcher.log | tail -3)"
wsb=$results/lq-kit.wsb
[ -f "$wsb" ] || { fail "sandbox.cmd wrote no $wsb"; finish; }
[ "$(ls -A "$results")" = lq-kit.wsb ] || fail "the results folder holds more than the .wsb: $(ls -A "$results")"
want_kit=$(winepath -w "$kit" 2>/dev/null)
want_results=$(winepath -w "$results" 2>/dev/null)
/usr/bin/python3 "$checkout/tests/release/check_release.py" wsb "$wsb" "$want_kit" "$want_results" >wsb.out ||
  { cat wsb.out; fail "the .wsb is not the one for $want_kit (above)"; finish; }
# Its folders where the sandbox has them, and its logon command.
while IFS='|' read -r host inside; do
  [ -d "$(winepath -u "$host" 2>/dev/null)" ] || fail "HostFolder $host does not exist"
  ln -s "$(winepath -u "$host" 2>/dev/null)" "$WINEPREFIX/drive_c/${inside#C:\\}"
done < <(sed -n 's/^folder //p' wsb.out)
read -r -a command < <(sed -n 's/^command //p' wsb.out)

echo "- the logon command: ${command[*]}"
status=0
lq_run --log inside.log wine "${command[@]}" || status=$?
[ $status = 0 ] || fail "the logon command: exit $status, expected 0: $(tr -d '\r' <inside.log | tail -5)"
for file in kit-result.txt e2e-result.txt unit-tests.txt unit-tests.xml; do
  [ -s "$results/$file" ] || fail "no $file in the results folder"
done
scenarios=$(wine "$kit/e2e_driver.exe" --list 2>/dev/null | tr -d '\r' | grep -c .)
summary=$(iconv -f CP932 "$results/kit-result.txt" | tr -d '\r')
echo "$summary" | sed 's/^/  /'
echo "$summary" | grep -q "^kit: run as sandbox: Windows Sandbox" || fail "kit-result.txt does not say how it ran"
echo "$summary" | grep -q "^  e2e: $scenarios of $scenarios scenarios passed in " ||
  fail "kit-result.txt does not give the driver's $scenarios of $scenarios"
tests=$(/usr/bin/python3 -c 'import sys, xml.etree.ElementTree as E
root = E.parse(sys.argv[1]).getroot()
print(root.get("tests") if root.get("failures") == "0" and root.get("errors", "0") == "0" else "failed")' \
  "$results/unit-tests.xml")
[ "$tests" != failed ] && [ "$tests" -gt 0 ] || fail "unit-tests.xml: $tests"
echo "$summary" | grep -q "^  \[  PASSED  \] $tests tests\.$" || fail "kit-result.txt does not give the unit tests' $tests passed"
[ "$(echo "$summary" | tail -1 | cut -d' ' -f1-2)" = "kit: passed" ] || fail "the verdict is not passed: $(echo "$summary" | tail -1)"
[ "$(sums_of "$kit")" = "$kit_before" ] || fail "the run changed the kit's folder, which the sandbox maps read-only"

# (way, extra environment, exit status, the driver's elevation line): an
# elevated token (the seam) is refused in an account, refused with the
# switch where nothing says this is a runner, and taken on a hosted runner,
# whose run then stops at another refusal (no short names), so that no
# scenario runs.
echo "- the verdict of a refusal"
cases=(
  "account|LQ_E2E_SEAM=elevated|2|precondition missing: the driver is not elevated (TokenElevation says 1)"
  "runner|LQ_E2E_SEAM=elevated|2|precondition missing: the driver is not elevated (TokenElevation says 1, and --disposable-windows was given"
  "runner|LQ_E2E_SEAM=elevated,no-short-names GITHUB_ACTIONS=true RUNNER_ENVIRONMENT=github-hosted|2|precondition met: the driver is not elevated (TokenElevation says 1, accepted with --disposable-windows in a runner hosted by GitHub Actions)"
)
for row in "${cases[@]}"; do
  IFS='|' read -r way environment want_status want_line <<<"$row"
  find "$results" -mindepth 1 -delete
  status=0
  # shellcheck disable=SC2086  # the variables are split on purpose
  lq_run --log refusal.log env $environment wine 'C:\lq-kit\run-kit.cmd' 'C:\lq-results' "$way" || status=$?
  what="run-kit.cmd as $way with $environment"
  [ "$status" = "$want_status" ] || fail "$what: exit $status, expected $want_status"
  iconv -f CP932 "$results/e2e-result.txt" | grep -qF -- "$want_line" ||
    fail "$what: no line \"$want_line\": $(iconv -f CP932 "$results/e2e-result.txt" | grep elevated)"
  verdict=$(iconv -f CP932 "$results/kit-result.txt" | tr -d '\r' | tail -1)
  case $verdict in
    "kit: FAILED (scenarios exit 2, unit tests exit 0:"*) ;;
    *) fail "$what: the verdict is $verdict" ;;
  esac
done

# The unit tests in an account with a Lorvi-Q context-menu entry of its
# own: they refuse before any test, and the entry is there after.
echo "- the unit tests in an account with a set-up of its own"
entry='HKCU\Software\Microsoft\Internet Explorer\MenuExt\Lorvi-Qで画像を見る'
lq_run --log reg.log wine reg add "$entry" /ve /d "the account's own" /f || fail "reg add: $(cat reg.log)"
status=0
lq_run --log unit-refused.log wine 'C:\lq-kit\lq_core_tests.exe' || status=$?
[ $status = 2 ] || fail "lq_core_tests.exe in an account with its own entry: exit $status, expected 2"
# (Its output is in the session's code page, 932, as the key's name is.)
iconv -f CP932 unit-refused.log | grep -q \
  "^lq_core_tests: the account has a Lorvi-Q set-up of its own, which the tests would delete: .*Lorvi-Qで画像を見る\. The run stopped" ||
  fail "lq_core_tests.exe does not say why it refused: $(iconv -f CP932 unit-refused.log | tail -2)"
! grep -q '^\[       OK \]' unit-refused.log || fail "lq_core_tests.exe ran tests in an account with its own entry"
lq_run --log reg.log wine reg query "$entry" /ve || fail "the account's own entry is gone after the unit tests"
grep -q "the account's own" reg.log || fail "the account's own entry was changed: $(cat reg.log)"

finish
