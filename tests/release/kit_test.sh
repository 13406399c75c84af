#!/usr/bin/env bash
# The test kit run as Windows Sandbox runs it, under Wine: sandbox.cmd,
# started by cmd in a kit folder whose path has a space, an & and Japanese,
# writes a well-formed .wsb that maps that folder read-only and a results
# folder beside it writable; the .wsb's logon command, run with its folders
# where the .wsb maps them (links in the prefix's C:), runs the driver, the
# unit tests and the readers' test, writes their result files into the
# results folder and sums them up, and changes nothing in the kit's folder;
# and the verdict of run-kit.cmd fails on a refusal, where the driver takes
# an elevated token only with --disposable-windows on a hosted runner, and
# on the readers' test's refusal alone; and the unit tests and the readers'
# test refuse an account with a Lorvi-Q set-up of its own, and the readers'
# test another code page than 932, changing nothing.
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
for file in kit-result.txt e2e-result.txt unit-tests.txt unit-tests.xml readers-result.txt; do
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
# Every case the readers' test ran, one line each, told right.
cases=$(grep -c ': the reader must ' "$results/readers-result.txt" || true)
[ "$cases" -gt 0 ] || fail "readers-result.txt names no case: $(tr -d '\r' <"$results/readers-result.txt" | tail -2)"
echo "$summary" | grep -q "^  readers: 0 of $cases cases told wrong$" ||
  fail "kit-result.txt does not give the readers' test's 0 of $cases told wrong"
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
    "kit: FAILED (scenarios exit 2, unit tests exit 0, readers' test exit 0:"*) ;;
    *) fail "$what: the verdict is $verdict" ;;
  esac
done

# The unit tests and the readers' test in an account with a Lorvi-Q
# context-menu entry of its own: they refuse before any test, and the entry
# is there after.
echo "- the unit tests in an account with a set-up of its own"
entry_path='Software\Microsoft\Internet Explorer\MenuExt\Lorvi-Qで画像を見る'
entry="HKCU\\$entry_path"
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

# The readers' test touches the two entries, the Send To value and the data
# folder: where the account has an entry or a data folder of its own, or
# the code page is not the one the entries' names are spelled in (a copy
# whose manifest asks for en-US's, 1252), it says why, exits 2 and changes
# none of them. (program, what the account has, what the refusal says)
echo "- the readers' test in an account with a set-up of its own, and in code page 1252"
perl -0777 -pe 's/>ja-JP</>en-US</ or die "no ja-JP in the manifest\n"' "$kit/readback_test.exe" \
  >"$WINEPREFIX/drive_c/readers-cp1252.exe"
appdata=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')" 2>/dev/null)
[ -d "$appdata" ] || fail "no application-data folder: $appdata"
shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
account_state() {
  wine reg query "$shell_folders" /v SendTo 2>/dev/null | tr -d '\r'
  wine reg query 'HKCU\Software\Microsoft\Internet Explorer\MenuExt' /s 2>/dev/null | tr -d '\r'
  (cd "$appdata" && find lorviq -printf '%p %s\n' 2>/dev/null | sort) || true
}
own="It stopped before changing anything. Run it in a new local account made for it, or in Windows Sandbox (see the kit's instructions)"
readers_cases=(
  "C:\lq-kit\readback_test.exe|entry|the account has a Lorvi-Q set-up of its own, which this test would delete: HKEY_CURRENT_USER\\$entry_path. $own"
  "C:\lq-kit\readback_test.exe|data folder|the account has a Lorvi-Q set-up of its own, which this test would delete: $(winepath -w "$appdata" 2>/dev/null)\\lorviq. $own"
  "C:\readers-cp1252.exe|nothing|the ANSI code page is 1252, not 932, in which the Lorvi-Q keys' names are spelled. It stopped before changing anything. Run it where the driver runs (see the kit's instructions)"
)
for row in "${readers_cases[@]}"; do
  IFS='|' read -r program has want_line <<<"$row"
  lq_run --log reg.log wine reg delete "$entry" /f || true
  rm -rf "$appdata/lorviq"
  case $has in
    entry) lq_run --log reg.log wine reg add "$entry" /ve /d "the account's own" /f || fail "reg add: $(cat reg.log)" ;;
    "data folder") mkdir "$appdata/lorviq" && printf 'filter\r\n' >"$appdata/lorviq/filter.dat" ;;
  esac
  before=$(account_state)
  status=0
  lq_run --log readers-refused.log wine "$program" || status=$?
  what="$program in an account with $has"
  [ $status = 2 ] || fail "$what: exit $status, expected 2"
  iconv -f CP932 readers-refused.log | tr -d '\r' | grep -qxF -- "readback_test: $want_line" ||
    fail "$what does not say why it refused: $(iconv -f CP932 readers-refused.log | tail -2)"
  ! grep -q 'the reader must' readers-refused.log || fail "$what ran cases"
  [ "$(account_state)" = "$before" ] || {
    diff <(echo "$before") <(account_state) || true
    fail "$what changed the account (above)"
  }
done
lq_run --log reg.log wine reg delete "$entry" /f || true
rm -rf "$appdata/lorviq"

# The readers' test's exit counts in run-kit.cmd's verdict as the others'
# do: a kit whose driver and unit tests pass (here the readers' test
# itself, in their place) and whose readers' test refuses (the copy of
# code page 1252) fails, exit 2, and says which.
echo "- the verdict of the readers' test alone refusing"
fake=$WINEPREFIX/drive_c/lq-fake-kit
mkdir "$fake"
cp "$kit/run-kit.cmd" "$fake/"
cp "$kit/readback_test.exe" "$fake/e2e_driver.exe"
cp "$kit/readback_test.exe" "$fake/lq_core_tests.exe"
cp "$WINEPREFIX/drive_c/readers-cp1252.exe" "$fake/readback_test.exe"
status=0
lq_run --log fake.log wine 'C:\lq-fake-kit\run-kit.cmd' 'C:\lq-fake-results' account || status=$?
[ $status = 2 ] || fail "run-kit.cmd with only the readers' test refusing: exit $status, expected 2"
verdict=$(iconv -f CP932 "$WINEPREFIX/drive_c/lq-fake-results/kit-result.txt" | tr -d '\r' | tail -1)
case $verdict in
  "kit: FAILED (scenarios exit 0, unit tests exit 0, readers' test exit 2:"*) ;;
  *) fail "run-kit.cmd with only the readers' test refusing: the verdict is $verdict" ;;
esac

finish
