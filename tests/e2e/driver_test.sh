#!/usr/bin/env bash
# The end-to-end driver's own verdicts, in a Wine session of the end-to-end
# tests, run as a tester's PC would meet them:
#   refusals     each thing the driver refuses to run with is met once: the
#                run stops before its first scenario, says what is wrong,
#                and every file and key there stays as it was; the result's
#                first lines name what was tested
#   interrupted  a run cut short is undone by the next one; a run that ends
#                at a fixture puts the user's folders back before it exits
set -euo pipefail
usage() { echo "usage: $0 refusals|interrupted STATE E2E_DRIVER LQ_SETUP VERSION   (STATE: a session of scripts/wine-session.sh)"; }
case ${1:-} in -h|--help) usage; exit 0 ;; esac
[ $# -eq 5 ] || { usage >&2; exit 2; }
group=$1 state=$2 driver=$3 tool=$4 version=$5
case $group in refusals|interrupted) ;; *) usage >&2; exit 2 ;; esac
session=$(cd "$(dirname "$0")/../../scripts" && pwd)/wine-session.sh
run() { "$session" run "$state" "$@"; }
drive_c=$(. "$state" 2>/dev/null && echo "$WINEPREFIX/drive_c")
root="$drive_c/lq e2e"
first=$(run "$driver" --list | tr -d '\r' | head -n 1)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# DATA of a value, as reg prints it: "    NAME    TYPE    DATA"; nothing
# when there is none.
value_of() {
  run reg query "$1" -v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^    $2    REG_[A-Z_]*    //p" || true
}
unix_path() { run winepath -u "$1" | tr -d '\r'; }

menu='HKCU\Software\Microsoft\Internet Explorer\MenuExt'
keys=("$menu\\Lorvi-Qで画像を見る" "$menu\\Lorvi-Qで画像一覧表示")
folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer'
record='HKCU\Software\lq e2e'
appdata=$(unix_path "$(value_of "$folders\\Shell Folders" AppData)")
sendto=$(unix_path "$(value_of "$folders\\Shell Folders" SendTo)")
[ -d "$appdata" ] && [ -d "$sendto" ] || { echo "FAIL: no AppData ($appdata) or SendTo ($sendto) folder"; exit 1; }

# What a case leaves is cleared, however the script ends.
clear_machine() {
  rm -rf "$root" "$root.cp1252.exe" "$root.screen" "$drive_c/lq docs" "$appdata/lorviq" "$sendto/Lorvi-Q.LNK"
  for key in "${keys[@]}"; do run reg delete "$key" -f >/dev/null 2>&1 || true; done
}
trap clear_machine EXIT

# Every file and link under the folders given, with its bytes' digest, and
# the account's two keys as reg exports them: what must not change.
snapshot() {
  local key out=$(mktemp)
  (cd "$drive_c" && find "lq e2e" "lq docs" "$appdata/lorviq" "$sendto/Lorvi-Q.LNK" \
      -printf '%p %y %l\n' 2>/dev/null | sort)
  find "$drive_c/lq docs" "$appdata/lorviq" "$sendto/Lorvi-Q.LNK" -type f -exec sha256sum {} + 2>/dev/null | sort
  for key in "${keys[@]}"; do
    rm -f "$out"
    run reg export "$key" "$out" >/dev/null 2>&1 && sha256sum <"$out" || echo "no $key"
  done
  rm -f "$out"
}

# Runs the driver as a tester does on the first scenario (on all of them
# with scenarios=--all), with env (NAME=VALUE ...) given to it; its output
# in $said, its exit code in $rc.
drive() {
  local scenarios=${scenarios:-$first}
  rc=0
  if [ $# -gt 0 ] && [ "$1" = LC_ALL=C.UTF-8 ]; then
    # The code page comes from the locale Wine is started in, which the
    # session fixes, and from the manifest, whose ja-JP Wine honours as
    # Windows 11 does: this one case starts, in the session's prefix and
    # display, a copy of the driver that asks for en-US's code page instead
    # (1252, as the driver gets on a Windows 10 of another locale).
    local copy=$root.cp1252.exe
    perl -0777 -pe 's/>ja-JP</>en-US</ or die "no ja-JP in the manifest\n"' "$driver" >"$copy"
    said=$(. "$state" 2>/dev/null && LC_ALL=C.UTF-8 wine "$copy" "Z:${tool//\//\\}" "$scenarios" 2>/dev/null |
           tr -d '\r') || rc=$?
    rm -f "$copy"
  else
    said=$(env "$@" "$session" run "$state" "$driver" "$tool" "$scenarios" | tr -d '\r') || rc=$?
  fi
}

# A refusal: exit code 2, the line that names what is missing, the summary
# last, no scenario started, and nothing changed.
expect_refusal() {
  local case=$1 expected=$2
  [ $rc = 2 ] || fail "$case: exit code $rc, expected 2"
  echo "$said" | grep -F "precondition missing: $expected" >/dev/null ||
    fail "$case: no 'precondition missing: $expected'; the driver said: $said"
  echo "$said" | tail -n 1 | grep -E '^e2e: [0-9]+ preconditions? missing; no scenario was run$' >/dev/null ||
    fail "$case: the last line is not the refusal's summary: $(echo "$said" | tail -n 1)"
  if echo "$said" | grep -E '^scenario |^- ' >/dev/null; then
    fail "$case: the driver went on after its refusal: $said"
  fi
}

refusal_case() {
  local case=$1 expected=$2
  shift 2
  echo "- $case"
  before=$(snapshot)
  drive "$@"
  expect_refusal "$case" "$expected"
  after=$(snapshot)
  [ "$before" = "$after" ] || fail "$case: files or keys changed:"$'\n'"$(diff <(echo "$before") <(echo "$after") || true)"
  clear_machine
}

# A folder of someone's with their files in it.
make_docs() {
  mkdir -p "$drive_c/lq docs/letters"
  printf 'dear tester\r\n' >"$drive_c/lq docs/letters/one.txt"
  printf 'keep me\r\n' >"$drive_c/lq docs/notes.txt"
}
mark='e2e_driver.exe made this folder for its tests and deletes it, with everything in it, when they end.\r\n'
make_marked_root() { mkdir -p "$root"; printf "$mark" >"$root/lq e2e driver.txt"; }

refusals() {
  echo "- a whole run: its first lines name what it tests, its last sums it up"
  local sha line1 line2 line3 count number=0 name shown screen=$root.screen
  scenarios=--all drive 2>"$screen"
  shown=$(tr -d '\r' <"$screen")
  rm -f "$screen"
  [ $rc = 0 ] || fail "the run failed ($rc): $(echo "$said" | grep -E '^(scenario |  FAIL|fixture|e2e)')"
  count=$(run "$driver" --list | tr -d '\r' | wc -l)
  # On the screen each scenario as it starts and ends, then the summary;
  # in the result none of that but the summary.
  while read -r name; do
    number=$((number + 1))
    echo "$shown" | grep -Fx -e "[$number/$count] $name ..." >/dev/null &&
      echo "$shown" | grep -E "^\[$number/$count\] $name: passed \([0-9]+ s\)$" >/dev/null ||
      fail "scenario $number, $name, not shown starting and passing on the screen: $(echo "$shown" | grep -F "$name")"
  done < <(run "$driver" --list | tr -d '\r')
  [ "$(echo "$shown" | tail -n 1)" = "$(echo "$said" | tail -n 1)" ] ||
    fail "the screen's last line is not the summary: $(echo "$shown" | tail -n 1)"
  if echo "$said" | grep '^\[' >/dev/null; then fail "the screen's lines are in the result too"; fi
  echo "$said" | tail -n 1 | grep -E "^e2e: $count of $count scenarios passed in [0-9]+ s; Wine as Windows " >/dev/null ||
    fail "last line: $(echo "$said" | tail -n 1)"
  sha=$(sha256sum <"$tool" | cut -d' ' -f1)
  line1=$(echo "$said" | sed -n 1p) line2=$(echo "$said" | sed -n 2p) line3=$(echo "$said" | sed -n 3p)
  [ "$line1" = "e2e: testing Z:${tool//\//\\}, file version $version, SHA-256 $sha" ] || fail "first line: $line1"
  [ "$line2" = "e2e: driver e2e_driver.exe $version, SHA-256 $(sha256sum <"$driver" | cut -d' ' -f1)" ] ||
    fail "second line: $line2"
  echo "$line3" | grep -E "^e2e: on Wine as Windows [0-9]+\.[0-9]+\.[0-9]+, (no )?WOW64, code page 932 \(the system's 932\), " >/dev/null ||
    fail "third line: $line3"
  [ ! -e "$root" ] || fail "the run left its working folder $root"
  clear_machine

  refusal_case "the code page is not 932" "the ANSI code page is 932 (GetACP gives 1252, the system's code page is 1252)" \
    LC_ALL=C.UTF-8
  refusal_case "no 8.3 names (seam)" "folders made on C: get 8.3 names (C:\\lq e2e\\probe is " LQ_E2E_SEAM=no-short-names
  [ ! -e "$root" ] || fail "no 8.3 names: the working folder the run made is still there"
  refusal_case "elevated (seam)" "the driver is not elevated (TokenElevation says 1)" LQ_E2E_SEAM=elevated

  make_docs
  ln -s "$drive_c/lq docs" "$root"
  refusal_case "the working folder is a link to a folder of documents" \
    "the working folder C:\\lq e2e is the driver's own (C:\\lq e2e is a link or junction to another folder)"
  mkdir -p "$root/mine"
  printf 'mine\r\n' >"$root/mine/file.txt"
  refusal_case "the working folder is someone's folder without the driver's mark" \
    "the working folder C:\\lq e2e is the driver's own (C:\\lq e2e is a folder the driver did not make: it has no \"lq e2e driver.txt\" of the driver's)"
  printf 'a file\r\n' >"$root"
  refusal_case "the working folder is a file" "the working folder C:\\lq e2e is the driver's own (C:\\lq e2e is a file)"
  make_marked_root
  printf 'theirs\r\n' >"$root/theirs.txt"
  refusal_case "the working folder belongs to another account (seam)" \
    "the working folder C:\\lq e2e is the driver's own (C:\\lq e2e belongs to S-1-5-18, not to this account (S-1-5-21-" \
    LQ_E2E_SEAM=foreign-owner

  local appdata_win sendto_win
  appdata_win=$(value_of "$folders\\Shell Folders" AppData) sendto_win=$(value_of "$folders\\Shell Folders" SendTo)
  run reg add "${keys[0]}" -ve -d 'C:\PROGRA~1\LORVI-Q\lorviq.htm' -f >/dev/null
  run reg add "${keys[0]}" -v contexts -t REG_BINARY -d 32 -f >/dev/null
  run reg add "${keys[1]}" -ve -d 'C:\PROGRA~1\LORVI-Q\lorviq2.htm' -f >/dev/null
  run reg add "${keys[1]}" -v contexts -t REG_BINARY -d 7f -f >/dev/null
  printf 'L\0\0\0 a shortcut of the account' >"$sendto/Lorvi-Q.LNK"
  mkdir -p "$appdata/lorviq"
  printf 'filter one\r\nfilter two\r\n' >"$appdata/lorviq/filter.dat"
  refusal_case "the account has its own Lorvi-Q set up" \
    "the account has no Lorvi-Q set-up of its own (found the context-menu entry ${keys[0]}; the context-menu entry ${keys[1]}; the Send To shortcut $sendto_win\\Lorvi-Q.LNK; the data folder $appdata_win\\lorviq with filter.dat)"

  make_docs
  mkdir -p "$appdata/lorviq"
  ln -s "$drive_c/lq docs" "$appdata/lorviq/docs"
  refusal_case "the data folder holds a link to a folder of documents" \
    "the account has no Lorvi-Q set-up of its own (found the data folder $appdata_win\\lorviq with docs)"

  echo "- an empty data folder, as the tool leaves after an undo, is no set-up: the run goes ahead and leaves it"
  mkdir -p "$appdata/lorviq"
  drive
  [ $rc = 0 ] || fail "the run with an empty data folder failed ($rc): $said"
  [ -d "$appdata/lorviq" ] && [ -z "$(ls -A "$appdata/lorviq")" ] || fail "the empty data folder is not there as it was"
  clear_machine

  echo "- a link in the driver's own folder, to a folder of documents"
  make_docs
  make_marked_root
  ln -s "$drive_c/lq docs" "$root/planted"
  local before after
  docs() { (cd "$drive_c" && find "lq docs" -type f -exec sha256sum {} + 2>&1 | sort) || true; }
  before=$(docs)
  drive
  after=$(docs)
  [ "$before" = "$after" ] || fail "files in the link's target changed:"$'\n'"$(diff <(echo "$before") <(echo "$after") || true)"
  # Windows removes the link as a link and the run goes on; Wine cannot
  # remove a link to a folder, and the run ends at that fixture.
  if [ -L "$root/planted" ]; then
    echo "$said" | grep -F 'fixture: cannot remove everything in C:\lq e2e' >/dev/null ||
      fail "the link is still there, but the driver did not say so: $said"
  else
    [ $rc = 0 ] || fail "the link was removed, but the run failed ($rc): $said"
  fi
  clear_machine

  echo "- a folder in the driver's own folder whose name the code page lacks: a¥..¥..¥lq docs"
  make_docs
  make_marked_root
  mkdir "$root/a¥..¥..¥lq docs"
  printf 'x\r\n' >"$root/a¥..¥..¥lq docs/x.txt"
  before=$(docs)
  drive
  after=$(docs)
  [ "$before" = "$after" ] || fail "files elsewhere changed:"$'\n'"$(diff <(echo "$before") <(echo "$after") || true)"
  [ $rc = 0 ] || fail "the run failed ($rc): $said"
  [ ! -e "$root" ] || fail "the run left its working folder: $(ls -R "$root")"
  clear_machine
}

# Starts the driver on a scenario in the background (its job in
# $driver_job, its output in $driver_out) and stops (SIGSTOP) the first
# tool it starts; the tool's process id in $pid. (Wine's processes show
# their Windows command lines; a tool of a scenario before may still be
# ending.)
start_and_stop_tool() {
  local tools='^C:\\lq e2e\\.*\\lq_setup\.exe$' ending
  ending=" $( (pgrep -f "$tools" || true) | tr '\n' ' ') "
  run "$driver" "$tool" "$1" >"$driver_out" 2>&1 &
  driver_job=$!
  pid=
  for _ in $(seq 2000); do
    for pid in $(pgrep -f "$tools"); do
      case $ending in *" $pid "*) pid= ;; *) break 2 ;; esac
    done
  done
  [ -n "$pid" ] || fail "$1 did not start the tool"
  kill -STOP $pid 2>/dev/null || true
}

interrupted() {
  local said_line
  original=$(value_of "$folders\\User Shell Folders" AppData)
  [ -n "$original" ] || { echo "FAIL: no AppData under User Shell Folders"; exit 1; }
  # However this ends, the scenarios after it find AppData as it was.
  driver_out=$(mktemp)
  put_back() {
    rm -f "$driver_out"
    run reg add "$folders\\User Shell Folders" -v AppData -t REG_EXPAND_SZ -d "$original" -f >/dev/null
    run reg delete "$record" -f >/dev/null 2>&1 || true
    clear_machine
  }
  trap put_back EXIT

  echo "- a run that ends at a fixture (the tool to copy is not there) puts the folders back before it exits"
  rc=0
  said=$(run "$driver" 'C:\lq e2e no such folder\lq_setup.exe' "$first" | tr -d '\r') || rc=$?
  echo "$said" | grep '^fixture: ' >/dev/null || fail "no fixture failure; the driver said: $said"
  [ $rc = 2 ] || fail "exit code $rc, expected 2"
  if run reg query "$record" >/dev/null 2>&1; then fail "the record of the user's folders is still there"; fi

  echo "- a run that ends at a fixture after its scenario set things up removes them before it exits"
  # moved_tool_cancel registers everything, then copies the tool to a new
  # folder: a folder in the way of that copy, made while its first tool is
  # stopped, ends the run there.
  start_and_stop_tool moved_tool_cancel
  mkdir -p "$root/New Place/Lorvi-Q Viewer/lq_setup.exe"
  kill -CONT $pid 2>/dev/null || true
  rc=0
  wait $driver_job || rc=$?
  said=$(tr -d '\r' <"$driver_out")
  echo "$said" | grep '^fixture: cannot copy ' >/dev/null || fail "no fixture failure at the copy; the driver said: $said"
  [ $rc = 2 ] || fail "exit code $rc, expected 2"
  for key in "${keys[@]}"; do
    if run reg query "$key" >/dev/null 2>&1; then fail "$key is still there"; fi
  done
  [ ! -e "$sendto/Lorvi-Q.LNK" ] || fail "the shortcut is still there"
  if run reg query "$record" >/dev/null 2>&1; then fail "the record of the user's folders is still there"; fi
  drive
  [ $rc = 0 ] || fail "the next run: exit code $rc; it said: $said"

  echo "- a run cut short while a scenario has AppData redirected"
  # The scenario starts the tool once AppData is redirected: the tool is
  # stopped where it stands, and the driver, waiting for its dialog, killed.
  start_and_stop_tool appdata_with_trail_byte
  pkill -KILL -f '^Z:.*\\e2e_driver\.exe ' || fail "no driver to cut short"
  kill -KILL $pid 2>/dev/null || true
  wait || true
  planted=$(value_of "$folders\\User Shell Folders" AppData)
  [ "$planted" != "$original" ] || fail "AppData was not redirected when the run was cut short"
  # What its scenario set up, as if it had ticked a box.
  run reg add "${keys[0]}" -ve -d 'C:\LQE2E~1\lorviq.htm' -f >/dev/null

  echo "- the next run puts back what the one cut short left"
  drive
  said_line="e2e: a run before this one (cut short, or kept for a look) left HKCU\\Software\\lq e2e: put back User Shell Folders AppData from $planted to $original"
  echo "$said" | grep -xF "$said_line" >/dev/null || fail "the driver did not say: $said_line; it said: $said"
  echo "$said" | grep -xF "e2e: what its scenario had set up in the account is removed" >/dev/null ||
    fail "the driver did not say that it removed what the scenario had set up: $said"
  [ $rc = 0 ] || fail "$first: exit code $rc after putting back; the driver said: $said"
  [ "$(value_of "$folders\\User Shell Folders" AppData)" = "$original" ] || fail "AppData is not back"
  if run reg query "$record" >/dev/null 2>&1; then fail "the record is still there"; fi
}

$group
[ $failures = 0 ] && echo "driver $group: passed" || echo "driver $group: $failures failures"
[ $failures = 0 ]
