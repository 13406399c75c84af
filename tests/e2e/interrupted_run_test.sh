#!/usr/bin/env bash
# A run of the end-to-end driver cut short in a scenario leaves a record of
# the user's folders as they were before it; the next run puts back what the
# interrupted one left redirected, says so, and deletes the record. Runs in
# a Wine session of the end-to-end tests and leaves its AppData as found.
set -euo pipefail
usage() { echo "usage: $0 STATE E2E_DRIVER LQ_SETUP   (STATE: a session of scripts/wine-session.sh)"; }
case ${1:-} in -h|--help) usage; exit 0 ;; esac
[ $# -eq 3 ] || { usage >&2; exit 2; }
state=$1 driver=$2 tool=$3
session=$(cd "$(dirname "$0")/../../scripts" && pwd)/wine-session.sh
run() { "$session" run "$state" "$@"; }

folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer'
record='HKCU\Software\lq e2e'
# The values the driver records, as "key-name value-name".
recorded_values=("User Shell Folders AppData" "Shell Folders SendTo")

# DATA of a value, as reg prints it: "    NAME    TYPE    DATA"; nothing
# when there is none.
value_of() {
  run reg query "$1" -v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^    $2    REG_[A-Z_]*    //p" || true
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

original=$(value_of "$folders\\User Shell Folders" AppData)
[ -n "$original" ] || { echo "FAIL: no AppData under User Shell Folders"; exit 1; }
# However this ends, the scenarios after it find AppData as it was.
put_back() {
  run reg add "$folders\\User Shell Folders" -v AppData -t REG_EXPAND_SZ -d "$original" -f >/dev/null
  run reg delete "$record" -f >/dev/null 2>&1 || true
}
trap put_back EXIT

first=$(run "$driver" --list | tr -d '\r' | head -n 1)

echo "- a run cut short: the tool to copy is not there, so $first ends at its fixture"
rc=0
out=$(run "$driver" 'C:\lq e2e no such folder\lq_setup.exe' "$first" | tr -d '\r') || rc=$?
echo "$out" | grep '^fixture: ' || fail "no fixture failure; the driver said: $out"
[ $rc = 2 ] || fail "exit code $rc, expected 2"
for entry in "${recorded_values[@]}"; do
  key=${entry% *} name=${entry##* }
  now=$(value_of "$folders\\$key" "$name")
  got=$(value_of "$record\\$key" "$name")
  [ "$got" = "$now" ] || fail "the record of $key $name holds '$got', expected '$now'"
done

echo "- and it had redirected AppData"
planted='C:\lq e2e planted\AppData'
run reg add "$folders\\User Shell Folders" -v AppData -t REG_EXPAND_SZ -d "$planted" -f >/dev/null
[ "$(value_of "$folders\\User Shell Folders" AppData)" = "$planted" ] || fail "AppData could not be planted"

echo "- the next run"
rc=0
out=$(run "$driver" "$tool" "$first" | tr -d '\r') || rc=$?
said="e2e: a run cut short left HKCU\\Software\\lq e2e: put back User Shell Folders AppData from $planted to $original"
echo "$out" | grep -xF "$said" || fail "the driver did not say: $said; it said: $out"
[ $rc = 0 ] || fail "$first: exit code $rc after putting back; the driver said: $out"
got=$(value_of "$folders\\User Shell Folders" AppData)
[ "$got" = "$original" ] || fail "AppData is '$got', expected '$original'"
if run reg query "$record" >/dev/null 2>&1; then fail "the record is still there"; fi

[ $failures = 0 ] && echo "interrupted run put back" || echo "$failures failures"
[ $failures = 0 ]
