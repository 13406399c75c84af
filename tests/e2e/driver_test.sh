#!/usr/bin/env bash
# The end-to-end driver's own verdicts, in a Wine session of the end-to-end
# tests, run as a tester's PC would meet them. Each group is a test of its
# own and keeps to the session it is given:
#   whole_run    a run of every scenario: its first lines name what it
#                tests, its last sums it up; a run of named scenarios with
#                one made to fail sums that up and exits 1
#   refusals     each thing the driver refuses to run with is met once: the
#                run stops before its first scenario, says what is wrong and
#                what to do, and every file and key there stays as it was
#   leftovers    what a run before left is removed only where it is the
#                driver's: the account's own set-up, a record the driver did
#                not write, and links Wine would follow cost nothing
#   interrupted  a run cut short is undone by the next one, and its tool
#                ends with it; a run that ends at a fixture leaves nothing
#                behind, in the working folder or in C:\; a second driver
#                refuses while one runs
#   own_account  the driver's own working folder cleared by its exact
#                names: after a run cut short in the scenarios that make
#                names ending in a space, with links to folders in it, with
#                names that start like the mark's; the mark goes last; an
#                empty data folder found stays after a run cut short
#   not_the_drivers  what a tester's own account may hold that only looks
#                like the driver's is refused, named, kept, and the
#                refusal says what to do: keys and shortcuts of the tool's
#                names with something else in them or pointing next to the
#                working folder, folder values with no record, a record
#                with another mark, Wine settings of the user's, another
#                account's working folder, a host that only looks local;
#                a script in C:\ of the name a scenario puts there is kept
set -euo pipefail
groups='whole_run|refusals|leftovers|interrupted|own_account|not_the_drivers'
usage="usage: $0 $groups STATE E2E_DRIVER LQ_SETUP VERSION   (STATE: a session of scripts/wine-session.sh)"
# The checks, and the scripts' way with usage (lq_usage, lq_bad_usage).
. "$(dirname "$0")/../support/check.sh"
case ${1:-} in -h|--help) [ $# -eq 1 ] || lq_bad_usage "unexpected argument: $2"; lq_usage ;; esac
[ $# -eq 5 ] || lq_bad_usage "expected 5 arguments, got $#${1:+: $*}"
group=$1 state=$2 driver=$3 tool=$4 version=$5
case "|$groups|" in *"|$group|"*) ;; *) lq_bad_usage "unknown group: $group" ;; esac
session=$(cd "$(dirname "$0")/../../scripts" && pwd)/wine-session.sh
run() { "$session" run "$state" "$@"; }
prefix=$(. "$state" 2>/dev/null && echo "$WINEPREFIX")
[ -n "$prefix" ] || { echo "FAIL: $state names no Wine prefix"; exit 1; }
drive_c="$prefix/drive_c"
root="$drive_c/lq e2e"
# The script drive_root_current_directory puts in C:\ where it may.
root_script="$drive_c/lorviq3.wsf"
first=$(run "$driver" --list | tr -d '\r')
first=${first%%$'\n'*}
second=$(run "$driver" --list | tr -d '\r' | sed -n 2p)

# The processes of this session only (other sessions on the machine are
# not ours to touch) whose program matches the pattern $1.
session_processes() { processes_with "WINEPREFIX=$prefix" "$1"; }
# Waits up to $2 seconds (far above what a busy machine needs) for
# process $1 to end.
wait_for_end() {
  local i
  for i in $(seq $(($2 * 20))); do alive "$1" || return 0; sleep 0.05; done
  return 1
}
tools='^C:\\lq e2e\\.*\\lq_setup\.exe$'
drivers='e2e_driver\.exe$'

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
# Wine's settings for the programs a scenario gives load orders of their own.
wine_keys=('HKCU\Software\Wine\AppDefaults\lq_setup.exe' 'HKCU\Software\Wine\AppDefaults\plant_control.exe')
appdata_value=$(value_of "$folders\\User Shell Folders" AppData)
appdata_win=$(value_of "$folders\\Shell Folders" AppData) sendto_win=$(value_of "$folders\\Shell Folders" SendTo)
appdata=$(unix_path "$appdata_win") sendto=$(unix_path "$sendto_win")
[ -n "$appdata_value" ] && [ -d "$appdata" ] && [ -d "$sendto" ] ||
  { echo "FAIL: no AppData ($appdata_value, $appdata) or SendTo ($sendto) folder"; exit 1; }
put_back_folders() {
  run reg add "$folders\\User Shell Folders" -v AppData -t REG_EXPAND_SZ -d "$appdata_value" -f >/dev/null
  run reg add "$folders\\Shell Folders" -v SendTo -t REG_SZ -d "$sendto_win" -f >/dev/null
}

# What a case leaves is cleared, however the script ends: the processes it
# started in this session, its files and keys, the folders as they were.
clear_machine() {
  local p
  for p in $(session_processes "$tools|$drivers"); do kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$root" "$root old" "$root.cp1252.exe" "$root.no program.exe" "$root.screen" "$root.link.js" "$drive_c/lq docs" "$appdata/lorviq" \
    "$sendto/Lorvi-Q.LNK" "$root_script"
  for key in "${keys[@]}" "$record" "${wine_keys[@]}"; do run reg delete "$key" -f >/dev/null 2>&1 || true; done
  put_back_folders
}
driver_out=$(mktemp)
trap 'clear_machine; rm -f "$driver_out"' EXIT

# What must not change: every file and link under the folders given, with
# its bytes' digest; the account's two keys and the record as reg exports
# them; the two folder values.
snapshot() {
  local key out=$(mktemp)
  (cd "$drive_c" && find "lq e2e" "lq docs" "$appdata/lorviq" "$sendto/Lorvi-Q.LNK" "$root_script" \
      -printf '%p %y %l\n' 2>/dev/null | sort)
  find "$drive_c/lq docs" "$appdata/lorviq" "$sendto/Lorvi-Q.LNK" "$root_script" -type f -exec sha256sum {} + 2>/dev/null | sort
  for key in "${keys[@]}" "$record" "${wine_keys[@]}"; do
    rm -f "$out"
    run reg export "$key" "$out" >/dev/null 2>&1 && sha256sum <"$out" || echo "no $key"
  done
  rm -f "$out"
  echo "AppData $(value_of "$folders\\User Shell Folders" AppData)"
  echo "SendTo $(value_of "$folders\\Shell Folders" SendTo)"
}
# Fails the case $1 when the snapshot $2 taken before differs from now.
expect_unchanged() {
  local after
  after=$(snapshot)
  [ "$2" = "$after" ] || fail "$1: files, keys or values changed:"$'\n'"$(diff <(echo "$2") <(echo "$after") || true)"
}

# Runs the driver as a tester does on the first scenario (on those named in
# $scenarios, or --all), with env (NAME=VALUE ...) given to it; its output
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
    said=$(. "$state" 2>/dev/null && LC_ALL=C.UTF-8 wine "$copy" "Z:${tool//\//\\}" $scenarios 2>/dev/null |
           tr -d '\r') || rc=$?
    rm -f "$copy"
  else
    said=$(env "$@" "$session" run "$state" "$driver" "$tool" $scenarios | tr -d '\r') || rc=$?
  fi
}
said_has() { echo "$said" | grep -F -- "$1" >/dev/null; }

# A refusal: exit code 2, the line that names what is missing (and, when
# given, the line's end: what to do), the summary last, no scenario
# started.
expect_refusal() {
  local case=$1 expected=$2 remedy=${3:-}
  [ $rc = 2 ] || fail "$case: exit code $rc, expected 2"
  said_has "precondition missing: $expected" || fail "$case: no 'precondition missing: $expected'; the driver said: $said"
  if [ -n "$remedy" ]; then
    echo "$said" | grep -F "precondition missing: $expected" | grep -F -- "$remedy" >/dev/null ||
      fail "$case: the refusal does not end with '$remedy': $(echo "$said" | grep -F 'precondition missing')"
  fi
  echo "$said" | tail -n 1 | grep -E '^e2e: [0-9]+ preconditions? missing; no scenario was run$' >/dev/null ||
    fail "$case: the last line is not the refusal's summary: $(echo "$said" | tail -n 1)"
  if echo "$said" | grep -E '^scenario |^- ' >/dev/null; then
    fail "$case: the driver went on after its refusal: $said"
  fi
}

# A refusal that changes nothing: $3 (optional) is the line's end.
refusal_case() {
  local case=$1 expected=$2 remedy=$3 before
  shift 3
  echo "- $case"
  before=$(snapshot)
  drive "$@"
  expect_refusal "$case" "$expected" "$remedy"
  expect_unchanged "$case" "$before"
  clear_machine
}

# A folder of someone's with their files in it, and their digests.
make_docs() {
  mkdir -p "$drive_c/lq docs/letters"
  printf 'dear tester\r\n' >"$drive_c/lq docs/letters/one.txt"
  printf 'keep me\r\n' >"$drive_c/lq docs/notes.txt"
}
docs() { (cd "$drive_c" && find "lq docs" -type f -exec sha256sum {} + 2>&1 | sort) || true; }
mark='e2e_driver.exe made this folder for its tests and deletes it, with everything in it, when they end.\r\n'
make_marked_root() { mkdir -p "$root"; printf "$mark" >"$root/lq e2e driver.txt"; }
# The account's own Lorvi-Q, as a tester's hand checks or real use leave it.
make_own_set_up() {
  run reg add "${keys[0]}" -ve -d 'C:\PROGRA~1\LORVI-Q\lorviq.htm' -f >/dev/null
  run reg add "${keys[0]}" -v contexts -t REG_BINARY -d 32 -f >/dev/null
  run reg add "${keys[1]}" -ve -d 'C:\PROGRA~1\LORVI-Q\lorviq2.htm' -f >/dev/null
  run reg add "${keys[1]}" -v contexts -t REG_BINARY -d 7f -f >/dev/null
  printf 'L\0\0\0 a shortcut of the account' >"$sendto/Lorvi-Q.LNK"
  mkdir -p "$appdata/lorviq/backup"
  printf 'filter one\r\nfilter two\r\n' >"$appdata/lorviq/filter.dat"
  printf 'old\r\n' >"$appdata/lorviq/backup/old.dat"
}
own_set_up_found="the context-menu entry ${keys[0]}; the context-menu entry ${keys[1]}; the Send To shortcut $sendto_win\\Lorvi-Q.LNK; the data folder $appdata_win\\lorviq with "
run_again='and run again'

whole_run() {
  echo "- --help prints the usage and exits 0; no arguments print it and exit 2"
  rc=0
  said=$(run "$driver" --help | tr -d '\r') || rc=$?
  # The first line read by bash itself: echo writes a line at a time, and
  # head, gone after the first, would leave echo a broken pipe (pipefail).
  [ $rc = 0 ] && [[ ${said%%$'\n'*} == 'usage: e2e_driver '* ]] || fail "--help: exit code $rc: $said"
  rc=0
  said=$(run "$driver" | tr -d '\r') || rc=$?
  [ $rc = 2 ] && [[ ${said%%$'\n'*} == 'usage: e2e_driver '* ]] || fail "no arguments: exit code $rc: $said"

  echo "- a whole run: its first lines name what it tests, its last sums it up, and nothing of it stays"
  local before sha line1 line2 line3 count windows arch wow64 machine_re number=0 name shown screen=$root.screen
  before=$(snapshot)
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
  sha=$(sha256sum <"$tool" | cut -d' ' -f1)
  line1=$(echo "$said" | sed -n 1p) line2=$(echo "$said" | sed -n 2p) line3=$(echo "$said" | sed -n 3p)
  [ "$line1" = "e2e: testing Z:${tool//\//\\}, file version $version, SHA-256 $sha" ] || fail "first line: $line1"
  [ "$line2" = "e2e: driver e2e_driver.exe $version, SHA-256 $(sha256sum <"$driver" | cut -d' ' -f1)" ] ||
    fail "second line: $line2"
  # The Windows Wine acts as, from its registry, and WOW64 from the
  # session's kind of prefix.
  local nt='HKLM\Software\Microsoft\Windows NT\CurrentVersion' major
  major=$(value_of "$nt" CurrentMajorVersionNumber)
  if [ -n "$major" ]; then
    windows="$((major)).$(($(value_of "$nt" CurrentMinorVersionNumber))).$(value_of "$nt" CurrentBuildNumber)"
  else
    windows="$(value_of "$nt" CurrentVersion).$(value_of "$nt" CurrentBuildNumber)"
  fi
  arch=$(. "$state" 2>/dev/null && echo "$WINEARCH")
  [ "$arch" = win64 ] && wow64=WOW64 || wow64='no WOW64'
  machine="Wine as Windows $windows, $wow64, code page 932 (the system's 932), "
  # The same as an extended regular expression.
  machine_re=$(printf '%s' "$machine" | sed 's/[.()]/\\&/g')
  echo "$line3" | grep -xE "e2e: on $machine_re(elevated|not elevated)" >/dev/null ||
    fail "third line: $line3, expected 'e2e: on ${machine}...'"
  echo "$said" | tail -n 1 | grep -xE "e2e: $count of $count scenarios passed in [0-9]+ s; $machine_re(elevated|not elevated)" >/dev/null ||
    fail "last line: $(echo "$said" | tail -n 1)"
  [ ! -e "$root" ] || fail "the run left its working folder $root"
  expect_unchanged "a whole run" "$before"
  clear_machine

  echo "- named scenarios, one made to fail (seam): the summary names it and the exit code is 1"
  scenarios="$first $second" drive LQ_E2E_SEAM=fail:$second
  [ $rc = 1 ] || fail "exit code $rc, expected 1: $said"
  said_has "FAIL (e2e_driver.cpp line " || fail "no failure line for $second: $said"
  said_has "$second: 1 failure" || fail "no '$second: 1 failure': $said"
  echo "$said" | tail -n 1 | grep -xE "e2e: 1 of 2 scenarios passed in [0-9]+ s, failed: $second; $machine_re.*" >/dev/null ||
    fail "last line: $(echo "$said" | tail -n 1)"
  [ ! -e "$root" ] || fail "the run with a failure left its working folder $root"
  clear_machine
}

refusals() {
  refusal_case "the code page is not 932" "the ANSI code page is 932 (GetACP gives 1252, the system's code page is 1252)" \
    "$run_again" LC_ALL=C.UTF-8
  refusal_case "no 8.3 names (seam)" "folders made on C: get 8.3 names (C:\\lq e2e\\probe is " "$run_again" \
    LQ_E2E_SEAM=no-short-names
  [ ! -e "$root" ] || fail "no 8.3 names: the working folder the run made is still there"
  refusal_case "elevated (seam)" "the driver is not elevated (TokenElevation says 1)" "$run_again" LQ_E2E_SEAM=elevated

  make_docs
  ln -s "$drive_c/lq docs" "$root"
  refusal_case "the working folder is a link to a folder of documents" \
    "the working folder C:\\lq e2e is the driver's own (C:\\lq e2e is a link or junction to another folder)" "$run_again"
  mkdir -p "$root/mine"
  printf 'mine\r\n' >"$root/mine/file.txt"
  refusal_case "the working folder is someone's folder without the driver's mark" \
    "the working folder C:\\lq e2e is the driver's own (C:\\lq e2e is a folder the driver did not make: it has no \"lq e2e driver.txt\" of the driver's)" \
    "$run_again"
  mkdir -p "$root"
  printf 'e2e_driver.exe made this folder.\r\n' >"$root/lq e2e driver.txt"
  printf 'mine\r\n' >"$root/mine.txt"
  refusal_case "the working folder has a file of the mark's name with other words" \
    "the working folder C:\\lq e2e is the driver's own (C:\\lq e2e is a folder the driver did not make" "$run_again"
  printf 'a file\r\n' >"$root"
  refusal_case "the working folder is a file" "the working folder C:\\lq e2e is the driver's own (C:\\lq e2e is a file)" \
    "$run_again"
  make_marked_root
  printf 'theirs\r\n' >"$root/theirs.txt"
  refusal_case "the working folder belongs to another account (seam)" \
    "the working folder C:\\lq e2e is the driver's own (C:\\lq e2e belongs to S-1-5-18, not to this account (S-1-5-21-" \
    "$run_again" LQ_E2E_SEAM=foreign-owner

  make_own_set_up
  refusal_case "the account has its own Lorvi-Q set up" \
    "the account has no Lorvi-Q set-up of its own (found $own_set_up_found" \
    "If the checks by hand of the instructions made them, start the lq_setup.exe you tried them with, clear all three boxes, press 設定する"

  make_docs
  mkdir -p "$appdata/lorviq"
  ln -s "$drive_c/lq docs" "$appdata/lorviq/docs"
  refusal_case "the data folder holds a link to a folder of documents" \
    "the account has no Lorvi-Q set-up of its own (found the data folder $appdata_win\\lorviq with docs)" "$run_again"

  run reg delete "$folders\\Shell Folders" -v SendTo -f >/dev/null
  refusal_case "the account names no Send To folder" \
    "the account names its Send To folder (Shell Folders SendTo) (no SendTo value)" \
    "open the Send To folder once (Win+R, shell:sendto), which has Windows name it, and run again"
  [ ! -e "$root" ] || fail "no Send To folder: the working folder the run made is still there"

  echo "- a tool an earlier run left open in the working folder: the refusal names it and says to close it"
  make_marked_root
  mkdir -p "$root/left open"
  cp "$tool" "$root/left open/lq_setup.exe"
  run 'C:\lq e2e\left open\lq_setup.exe' >/dev/null 2>&1 &
  local open_job=$! pid=
  local started=$SECONDS
  while [ -z "$pid" ] && [ $((SECONDS - started)) -lt 120 ] && kill -0 $open_job 2>/dev/null; do
    pid=$(session_processes "$tools"); sleep 0.05
  done
  [ -n "$pid" ] || fail "the tool left open did not start"
  local before
  before=$(snapshot)
  drive
  expect_refusal "a tool left open" \
    "no program started from C:\\lq e2e still runs (found C:\\lq e2e\\left open\\lq_setup.exe (process " \
    "close its window (or end it in Task Manager's Details tab), and run again"
  expect_unchanged "a tool left open" "$before"
  [ -z "$pid" ] || kill -KILL $pid 2>/dev/null || true
  wait $open_job 2>/dev/null || true
  clear_machine

  echo "- an empty data folder, as the tool leaves after an undo, is no set-up: the run goes ahead and leaves it"
  mkdir -p "$appdata/lorviq"
  drive
  [ $rc = 0 ] || fail "the run with an empty data folder failed ($rc): $said"
  [ -d "$appdata/lorviq" ] && [ -z "$(ls -A "$appdata/lorviq")" ] || fail "the empty data folder is not there as it was"
  clear_machine

  echo "- a folder in the driver's own folder whose name the code page lacks: a¥..¥..¥lq docs"
  make_docs
  make_marked_root
  mkdir "$root/a¥..¥..¥lq docs"
  printf 'x\r\n' >"$root/a¥..¥..¥lq docs/x.txt"
  before=$(docs)
  drive
  [ "$before" = "$(docs)" ] || fail "files elsewhere changed:"$'\n'"$(diff <(echo "$before") <(docs) || true)"
  [ $rc = 0 ] || fail "the run failed ($rc): $said"
  [ ! -e "$root" ] || fail "the run left its working folder: $(ls -R "$root")"
  clear_machine
}

# A record as a run cut short leaves it: the key, with the driver's mark
# when $1 is "marked", and the two folder values recorded as $2 and $3.
make_record() {
  run reg add "$record" -f >/dev/null
  [ "$1" != marked ] || run reg add "$record" -v 'made by' -t REG_SZ -d e2e_driver.exe -f >/dev/null
  run reg add "$record\\User Shell Folders" -v AppData -t REG_EXPAND_SZ -d "$2" -f >/dev/null
  run reg add "$record\\Shell Folders" -v SendTo -t REG_SZ -d "$3" -f >/dev/null
}

leftovers() {
  local before
  echo "- the account's own set-up and an empty record key (a run cut short, then the hand checks): refused, nothing lost"
  make_own_set_up
  run reg add "$record" -f >/dev/null
  before=$(snapshot)
  drive
  expect_refusal "own set-up and an empty record" \
    "the account has no Lorvi-Q set-up of its own (found the key HKCU\\Software\\lq e2e, which the driver did not write; $own_set_up_found"
  expect_unchanged "own set-up and an empty record" "$before"
  clear_machine

  echo "- a record the driver did not write, with other folder values: refused, the values stay the account's"
  make_record unmarked 'C:\elsewhere\AppData' 'C:\elsewhere\SendTo'
  before=$(snapshot)
  drive
  expect_refusal "a record not the driver's" \
    "the account has no Lorvi-Q set-up of its own (found the key HKCU\\Software\\lq e2e, which the driver did not write)"
  expect_unchanged "a record not the driver's" "$before"
  clear_machine

  echo "- a record of the driver's with other folder values, the account's own in place: they stay the account's"
  make_record marked 'C:\elsewhere\AppData' 'C:\elsewhere\SendTo'
  drive
  [ $rc = 0 ] || fail "a record of the driver's, nothing redirected: exit code $rc: $said"
  [ "$(value_of "$folders\\User Shell Folders" AppData)" = "$appdata_value" ] || fail "AppData was changed from the record"
  [ "$(value_of "$folders\\Shell Folders" SendTo)" = "$sendto_win" ] || fail "SendTo was changed from the record"
  if run reg query "$record" >/dev/null 2>&1; then fail "the record of the driver's is still there"; fi
  clear_machine

  echo "- both folder values left redirected, one at the share out of reach: put back from the driver's record"
  make_marked_root
  make_record marked "$appdata_value" "$sendto_win"
  run reg add "$folders\\User Shell Folders" -v AppData -t REG_EXPAND_SZ -d 'C:\lq e2e\ソフト\AppData' -f >/dev/null
  run reg add "$folders\\Shell Folders" -v SendTo -t REG_SZ -d '\\127.0.0.1\lq-no-such-share\SendTo' -f >/dev/null
  drive
  [ $rc = 0 ] || fail "folders left redirected: exit code $rc: $said"
  said_has "put back User Shell Folders AppData from C:\\lq e2e\\ソフト\\AppData to $appdata_value; Shell Folders SendTo from \\\\127.0.0.1\\lq-no-such-share\\SendTo to $sendto_win" ||
    fail "the driver did not say what it put back: $said"
  [ "$(value_of "$folders\\User Shell Folders" AppData)" = "$appdata_value" ] || fail "AppData is not back"
  [ "$(value_of "$folders\\Shell Folders" SendTo)" = "$sendto_win" ] || fail "SendTo is not back"
  clear_machine

  echo "- a run kept for a look (LQ_E2E_KEEP=1), then the next run: what the kept one set up goes, nothing else"
  before=$(snapshot)
  drive LQ_E2E_KEEP=1
  [ $rc = 0 ] || fail "the kept run failed ($rc): $said"
  [ -e "$root" ] || fail "LQ_E2E_KEEP=1 did not keep the working folder"
  run reg query "${keys[0]}" >/dev/null 2>&1 || fail "LQ_E2E_KEEP=1 did not keep what $first set up"
  drive
  [ $rc = 0 ] || fail "the run after a kept one failed ($rc): $said"
  said_has "e2e: a run before this one (cut short, or kept for a look) left what is the driver's: " ||
    fail "the run after a kept one did not say what it removed: $said"
  said_has "removed the context-menu entry ${keys[0]}" || fail "the kept entry was not named as removed: $said"
  expect_unchanged "a kept run, then the next" "$before"
  clear_machine

  echo "- LQ_E2E_KEEP=0 keeps nothing"
  drive LQ_E2E_KEEP=0
  [ $rc = 0 ] || fail "the run with LQ_E2E_KEEP=0 failed ($rc): $said"
  [ ! -e "$root" ] || fail "LQ_E2E_KEEP=0 kept the working folder"
  if run reg query "$record" >/dev/null 2>&1; then fail "LQ_E2E_KEEP=0 kept the record"; fi
  clear_machine

  echo "- a kept run, then the account's own entry over the kept one: refused, the rest kept as it is"
  drive LQ_E2E_KEEP=1
  run reg add "${keys[0]}" -ve -d 'C:\Users\lqtest\lorviq-try\lorviq.htm' -f >/dev/null
  before=$(snapshot)
  drive
  expect_refusal "own entry over a kept one" "the account has no Lorvi-Q set-up of its own (found the context-menu entry ${keys[0]})"
  expect_unchanged "own entry over a kept one" "$before"
  clear_machine

  echo "- a Unix link to someone's file in the driver's own folder: the file stays, the line says what to do"
  make_docs
  make_marked_root
  ln -s "$drive_c/lq docs/notes.txt" "$root/planted.txt"
  before=$(docs)
  drive
  [ "$before" = "$(docs)" ] || fail "the link's target changed:"$'\n'"$(diff <(echo "$before") <(docs) || true)"
  [ -L "$root/planted.txt" ] || fail "the link is gone, though Wine cannot remove a link to a file as a link"
  echo "$said" | grep -E '^fixture: cannot remove everything in C:\\lq e2e \(error 1921\); C:\\lq e2e\\planted.txt is a link that Wine would follow: remove the link itself on the Unix side \(rm\); .*run again' >/dev/null ||
    fail "the fixture line does not name the link and what to do: $said"
  [ $rc = 2 ] || fail "a link to a file: exit code $rc, expected 2"
  clear_machine

  echo "- a link to a folder of documents in the driver's own folder"
  make_docs
  make_marked_root
  ln -s "$drive_c/lq docs" "$root/planted"
  before=$(docs)
  drive
  [ "$before" = "$(docs)" ] || fail "files in the link's target changed:"$'\n'"$(diff <(echo "$before") <(docs) || true)"
  # Windows removes the link as a link and the run goes on; Wine cannot
  # remove a link to a folder, and the run ends at that fixture.
  if [ -L "$root/planted" ]; then
    said_has 'fixture: cannot remove everything in C:\lq e2e' || fail "the link is still there, but the driver did not say so: $said"
  else
    [ $rc = 0 ] || fail "the link was removed, but the run failed ($rc): $said"
  fi
  clear_machine

  echo "- the Send To shortcut and the data folder are Unix links to someone's file and folder: refused, both stay"
  make_docs
  ln -s "$drive_c/lq docs/notes.txt" "$sendto/Lorvi-Q.LNK"
  ln -s "$drive_c/lq docs" "$appdata/lorviq"
  before=$(docs)
  drive
  expect_refusal "links as the shortcut and the data folder" \
    "the account has no Lorvi-Q set-up of its own (found the Send To shortcut $sendto_win\\Lorvi-Q.LNK; the data folder $appdata_win\\lorviq, a link)"
  [ "$before" = "$(docs)" ] || fail "the links' targets changed:"$'\n'"$(diff <(echo "$before") <(docs) || true)"
  clear_machine
}

# Starts the driver on a scenario in the background (its job in
# $driver_job, its output in $driver_out) and stops (SIGSTOP) the first
# tool it starts for which the command $2 (default: true) holds when the
# tool is seen; the tool's process id in $pid. The command is asked before
# the stop, as it may start Wine programs, which a tool stopped in its
# start-up would hold up (see interrupted_second_driver). Tools already
# there (of a scenario before, still ending) are not its. When no such tool comes before the driver ends (or
# within 120 s), it says so in one line, ends the driver it started and
# returns 1: the case stops there.
stop_tool_when() {
  local seen p
  seen=" $(session_processes "$tools" | tr '\n' ' ') "
  run "$driver" "$tool" "$1" >"$driver_out" 2>&1 &
  driver_job=$!
  pid=
  local started=$SECONDS
  while [ $((SECONDS - started)) -lt 120 ]; do
    for p in $(session_processes "$tools"); do
      case $seen in *" $p "*) continue ;; esac
      seen="$seen$p "
      ${2:-true} || continue
      kill -STOP $p 2>/dev/null || continue
      pid=$p
      return 0
    done
    if ! kill -0 $driver_job 2>/dev/null; then
      fail "$1: the driver ended before its tool was seen${2:+ where $2}; the case stops here: $(tr -d '\r' <"$driver_out" | tail -n 3)"
      wait $driver_job || true
      return 1
    fi
    sleep 0.05
  done
  fail "$1: no tool of its driver seen${2:+ where $2} within 120 s; the case stops here"
  end_drivers
  return 1
}
# Ends (SIGKILL) the drivers and tools of this session and waits for the
# driver's job.
end_drivers() {
  local p
  for p in $(session_processes "$tools|$drivers"); do kill -KILL "$p" 2>/dev/null || true; done
  wait $driver_job 2>/dev/null || true
}
share='\\127.0.0.1\lq-no-such-share\SendTo'
send_to_at_share() { [ "$(value_of "$folders\\Shell Folders" SendTo)" = "$share" ]; }
# The scenario's second tool, the one it opens with Send To at the share
# (its first registers everything): told by counting the tools
# stop_tool_when asks about, in no time, where the registry's value, read
# through reg, takes seconds on a busy machine, long enough for that tool to
# come and go while it is read. What the registry holds is checked once the
# run is cut short.
tools_asked=0
second_tool() { tools_asked=$((tools_asked + 1)); [ $tools_asked = 2 ]; }
# Kills the driver of this session, as a closed window or a crash would.
cut_short() {
  local driver_pid
  driver_pid=$(session_processes "$drivers")
  [ -n "$driver_pid" ] || fail "no driver of this session to cut short"
  kill -KILL $driver_pid 2>/dev/null || true
  kill -CONT $pid 2>/dev/null || true
  wait $driver_job || true
}
# A run of the first scenario cut short where its tool is stopped, and the
# tool seen to end with its driver; 1 when the case cannot go on.
cut_short_in() {
  stop_tool_when "$@" || return 1
  cut_short
  wait_for_end "$pid" 120 || fail "$1: the tool (process $pid) still runs 120 s after its driver was killed"
  kill -KILL $pid 2>/dev/null || true
}

interrupted_at_fixture() {
  local before at_fixture what exe scenario
  # What ends the run | the tool given | the scenario. A file that is no
  # program is copied, and fails to start once drive_root_current_directory
  # has put its script in C:\.
  local cases=(
    "the tool to copy is not there|C:\\lq e2e no such folder\\lq_setup.exe|$first"
    "the tool is no program, its scenario's script in C:\\|C:\\lq e2e.no program.exe|drive_root_current_directory"
  )
  for at_fixture in "${cases[@]}"; do
    IFS='|' read -r what exe scenario <<<"$at_fixture"
    echo "- a run that ends at a fixture ($what) leaves nothing behind"
    printf 'no program\r\n' >"$root.no program.exe"
    before=$(snapshot)
    rc=0
    said=$(run "$driver" "$exe" "$scenario" | tr -d '\r') || rc=$?
    echo "$said" | grep -E '^fixture: .*; the run stopped here: put right what this line names and run again' >/dev/null ||
      fail "$what: no fixture failure that says what to do; the driver said: $said"
    [ $rc = 2 ] || fail "$what: exit code $rc, expected 2"
    [ ! -e "$root" ] || fail "$what: the run that ended at a fixture left its working folder"
    expect_unchanged "a run that ends at a fixture ($what)" "$before"
    clear_machine
  done
}

interrupted_after_set_up() {
  echo "- a run that ends at a fixture after its scenario set things up removes them before it exits"
  # moved_tool_cancel registers everything, then copies the tool to a new
  # folder: a folder in the way of that copy, made while its first tool is
  # stopped, ends the run there.
  stop_tool_when moved_tool_cancel || return 1
  mkdir -p "$root/New Place/Lorvi-Q Viewer/lq_setup.exe"
  kill -CONT $pid 2>/dev/null || true
  rc=0
  wait $driver_job || rc=$?
  said=$(tr -d '\r' <"$driver_out")
  said_has 'fixture: cannot copy ' || fail "no fixture failure at the copy; the driver said: $said"
  [ $rc = 2 ] || fail "exit code $rc, expected 2"
  for key in "${keys[@]}"; do
    if run reg query "$key" >/dev/null 2>&1; then fail "$key is still there"; fi
  done
  [ ! -e "$sendto/Lorvi-Q.LNK" ] || fail "the shortcut is still there"
  [ ! -e "$root" ] || fail "the working folder is still there"
  if run reg query "$record" >/dev/null 2>&1; then fail "the record of the user's folders is still there"; fi
  drive
  [ $rc = 0 ] || fail "the next run: exit code $rc; it said: $said"
}

# The second driver needs the first to hold its lock, and no program of
# the session stopped in its start-up: every Wine program takes Wine's font
# mutex (\BaseNamedObjects\__WINE_FONT_MUTEX__) while it loads win32u, and
# one stopped holding it holds up the start of every other, the second
# driver too, until it ends (measured: a program holding it holds up
# "e2e_driver --list" for as long). A tool stopped there, as a busy machine
# makes likely, ends only when its driver gives up waiting for its window
# and kills it, and that driver then lets go of its lock before the second
# one asks for it. So the first driver itself is stopped (SIGSTOP), once
# its working folder's mark shows that it holds the lock: it is past its
# start-up then, and holds the lock however long the second one takes.
interrupted_second_driver() {
  local started mark="$root/lq e2e driver.txt" driver_pid=
  echo "- a second driver while one runs: it refuses, and the first goes on undisturbed"
  run "$driver" "$tool" "$first" >"$driver_out" 2>&1 &
  driver_job=$!
  started=$SECONDS
  # Its process first (a scan of every process), then its mark (one file).
  while [ -z "$driver_pid" ] && [ $((SECONDS - started)) -lt 120 ] && kill -0 $driver_job 2>/dev/null; do
    driver_pid=$(session_processes "$drivers")
  done
  while [ -n "$driver_pid" ] && [ ! -f "$mark" ] && [ $((SECONDS - started)) -lt 120 ] && kill -0 $driver_job 2>/dev/null; do
    sleep 0.05
  done
  if [ -z "$driver_pid" ] || ! kill -STOP $driver_pid 2>/dev/null || [ ! -f "$mark" ]; then
    fail "a second driver: the first was not seen holding its lock (its process running, its mark written); the case stops here: $(tr -d '\r' <"$driver_out" | tail -n 3)"
    end_drivers
    return 1
  fi
  drive
  kill -CONT $driver_pid 2>/dev/null || true
  expect_refusal "a second driver" \
    "no other run of the driver is under way (another e2e_driver.exe is running a test on this machine)" \
    "then run again"
  said_has "precondition not asked: the working folder C:\\lq e2e is the driver's own (another run is under way)" ||
    fail "the second driver asked more after finding the first: $said"
  rc=0
  wait $driver_job || rc=$?
  [ $rc = 0 ] || fail "the first driver failed ($rc) after the second one's refusal: $(tr -d '\r' <"$driver_out")"
}

interrupted_cut_short() {
  local said_line planted
  echo "- a run cut short while a scenario has AppData redirected, its tool open: the tool ends with the driver"
  # The scenario starts the tool once AppData is redirected: the tool is
  # stopped where it stands, and the driver, waiting for its dialog, killed.
  cut_short_in appdata_with_trail_byte || return 1
  planted=$(value_of "$folders\\User Shell Folders" AppData)
  [ "$planted" != "$appdata_value" ] || fail "AppData was not redirected when the run was cut short"
  # What its scenario set up, as if it had ticked a box.
  run reg add "${keys[0]}" -ve -d "$(run winepath -s 'C:\lq e2e' | tr -d '\r')\\Lorvi-Q Viewer\\lorviq.htm" -f >/dev/null

  echo "- the next run puts back what the one cut short left, and removes what its scenario set up"
  drive
  said_line="e2e: a run before this one (cut short, or kept for a look) left what is the driver's: put back User Shell Folders AppData from $planted to $appdata_value; removed the context-menu entry ${keys[0]}; removed its record HKCU\\Software\\lq e2e"
  echo "$said" | grep -xF "$said_line" >/dev/null || fail "the driver did not say: $said_line; it said: $said"
  [ $rc = 0 ] || fail "$first: exit code $rc after putting back; the driver said: $said"
  [ "$(value_of "$folders\\User Shell Folders" AppData)" = "$appdata_value" ] || fail "AppData is not back"
  if run reg query "$record" >/dev/null 2>&1; then fail "the record is still there"; fi
}

interrupted_cut_short_send_to() {
  echo "- a run cut short while a scenario has Send To at the share out of reach: the next run puts it back"
  tools_asked=0
  cut_short_in send_to_share_out_of_reach second_tool || return 1
  send_to_at_share || fail "Send To was not at the share when the run was cut short"
  drive
  [ $rc = 0 ] || fail "the run after one cut short with Send To redirected failed ($rc): $said"
  said_has "put back Shell Folders SendTo from $share to $sendto_win" || fail "the driver did not say it put Send To back: $said"
  [ "$(value_of "$folders\\Shell Folders" SendTo)" = "$sendto_win" ] || fail "Send To is not back"
}

interrupted_cut_short_drive_root() {
  echo "- a run cut short while a scenario has its script in C:\\: the next run removes it and runs that scenario again"
  cut_short_in drive_root_current_directory || return 1
  [ -f "$root_script" ] || fail "the script was not in C:\\ when the run was cut short"
  scenarios=drive_root_current_directory drive
  said_has "removed C:\\lorviq3.wsf" || fail "the driver did not say it removed C:\\lorviq3.wsf: $said"
  [ $rc = 0 ] || fail "the run after one cut short with its script in C:\\ failed ($rc): $(echo "$said" | grep -E '^(fixture|  FAIL)')"
  [ ! -e "$root_script" ] || fail "the script in C:\\ is still there after the next run"
}

# Each case on its own: one that cannot go on has said why in one line.
interrupted() {
  local c
  for c in at_fixture after_set_up second_driver cut_short cut_short_send_to cut_short_drive_root; do
    interrupted_$c || true
    clear_machine
  done
}


# A shortcut of the account's own that the link object loads: $1 (a
# Windows path) made by Wine's script host to point at $2.
make_real_shortcut() {
  printf '%s\r\n' 'var link = WScript.CreateObject("WScript.Shell").CreateShortcut(WScript.Arguments(0));' \
    'link.TargetPath = WScript.Arguments(1);' 'link.Save();' >"$root.link.js"
  run cscript 'C:\lq e2e.link.js' "$1" "$2" >/dev/null
  rm -f "$root.link.js"
}
lorvi_q_remedy='clear all three boxes, press 設定する'

own_account() {
  local scenario target before lookalike
  for scenario in tool_folder_ending_in_space send_to_ending_in_space; do
    echo "- a run cut short in $scenario: the next run clears every name as it is, a final space too, and so does the one after"
    cut_short_in $scenario || { clear_machine; continue; }
    ls -A "$root" | grep ' $' >/dev/null || fail "$scenario: no name ending in a space in the working folder when the run was cut short"
    drive
    [ $rc = 0 ] || fail "$scenario: the run after one cut short failed ($rc): $(echo "$said" | grep -E '^(fixture|  FAIL|precondition missing)')"
    [ ! -e "$root" ] || fail "$scenario: the run after one cut short left in its working folder: $(ls -A "$root")"
    drive
    [ $rc = 0 ] || fail "$scenario: the second run after one cut short failed ($rc): $(echo "$said" | grep -E '^(fixture|precondition missing)')"
    clear_machine
  done

  for target in empty full; do
    echo "- a Unix link to an $target folder in the driver's own folder: the folder stays, the line says to remove the link, the mark stays"
    make_docs
    mkdir -p "$drive_c/lq docs/empty"
    make_marked_root
    if [ $target = empty ]; then ln -s "$drive_c/lq docs/empty" "$root/planted"; else ln -s "$drive_c/lq docs" "$root/planted"; fi
    before=$(docs; find "$drive_c/lq docs" -type d | sort)
    drive
    [ "$before" = "$(docs; find "$drive_c/lq docs" -type d | sort)" ] || fail "a link to an $target folder: its target changed"
    [ -L "$root/planted" ] || fail "a link to an $target folder: the link is gone, though Wine cannot remove a link as a link"
    echo "$said" | grep -E '^fixture: cannot remove everything in C:\\lq e2e \(error 1921\); C:\\lq e2e\\planted is a link that Wine would follow: remove the link itself on the Unix side \(rm\); .*run again' >/dev/null ||
      fail "a link to an $target folder: the fixture line does not name the link and what to do: $(echo "$said" | grep -E '^fixture')"
    [ $rc = 2 ] || fail "a link to an $target folder: exit code $rc, expected 2"
    [ "$(cat "$root/lq e2e driver.txt" 2>/dev/null)" = "$(printf "$mark")" ] ||
      fail "a link to an $target folder: the run that ended at it left no mark: $(ls -A "$root")"
    rm "$root/planted"
    drive
    [ $rc = 0 ] && [ ! -e "$root" ] || fail "a link to an $target folder: the run once the link was gone: exit code $rc, $(ls -A "$root" 2>&1)"
    clear_machine
  done

  echo "- entries whose names start like the mark's go like any other, the mark last"
  make_marked_root
  for lookalike in 'lq e2e driver.txt.old' 'lq e2e notes.txt' 'lq e2e driver.tx'; do printf 'x\r\n' >"$root/$lookalike"; done
  drive
  [ $rc = 0 ] || fail "entries like the mark: exit code $rc: $(echo "$said" | grep -E '^(fixture|e2e: C:)')"
  [ ! -e "$root" ] || fail "entries like the mark: the run left its working folder with $(ls -A "$root")"
  clear_machine

  echo "- an empty data folder the run found, and the run cut short: the next run leaves it there"
  mkdir -p "$appdata/lorviq"
  if cut_short_in "$first"; then
    [ ! -e "$appdata/lorviq" ] || fail "the empty data folder was there when the run was cut short"
    drive
    [ $rc = 0 ] || fail "the run after one cut short with an empty data folder failed ($rc): $said"
    [ -d "$appdata/lorviq" ] && [ -z "$(ls -A "$appdata/lorviq")" ] ||
      fail "the empty data folder the record says the run found is not there at the end"
  fi
  clear_machine
}

not_the_drivers() {
  local target record_mark text type sids owner own
  # Keys of the tool's names with something in them that the tool does not
  # write: each is the account's, whatever points into the working folder.
  local key_cases=(
    "a value of the user's beside the page|C:\\lq e2e\\Lorvi-Q Viewer\\lorviq.htm|-v mine -d keep"
    "contexts of another type|C:\\lq e2e\\Lorvi-Q Viewer\\lorviq.htm|-v contexts -t REG_DWORD -d 50"
    "contexts of two bytes|C:\\lq e2e\\Lorvi-Q Viewer\\lorviq.htm|-v contexts -t REG_BINARY -d 3200"
    "another page in the working folder|C:\\lq e2e\\Lorvi-Q Viewer\\mine.htm|-v contexts -t REG_BINARY -d 32"
    "the page in a sibling of the working folder|C:\\lq e2e old\\Lorvi-Q Viewer\\lorviq.htm|-v contexts -t REG_BINARY -d 32"
  )
  local key_case name page extra
  for key_case in "${key_cases[@]}"; do
    IFS='|' read -r name page extra <<<"$key_case"
    make_marked_root
    # shellcheck disable=SC2086
    run reg add "${keys[0]}" -ve -d "$page" -f >/dev/null
    # shellcheck disable=SC2086
    run reg add "${keys[0]}" $extra -f >/dev/null
    refusal_case "a context-menu key of the tool's name: $name" \
      "the account has no Lorvi-Q set-up of its own (found the context-menu entry ${keys[0]})" "$lorvi_q_remedy"
  done

  for target in 'C:\lq docs\notes.txt' 'C:\lq e2e old\Lorvi-Q Viewer\LORVIQ3.WSF'; do
    make_docs
    mkdir -p "$root old/Lorvi-Q Viewer"
    printf 'x\r\n' >"$root old/Lorvi-Q Viewer/LORVIQ3.WSF"
    make_real_shortcut "$sendto_win\\Lorvi-Q.LNK" "$target"
    [ -f "$sendto/Lorvi-Q.LNK" ] || fail "no shortcut to $target made"
    refusal_case "a shortcut of the tool's name that the link object loads, pointing at $target" \
      "the account has no Lorvi-Q set-up of its own (found the Send To shortcut $sendto_win\\Lorvi-Q.LNK)" "$lorvi_q_remedy"
  done

  echo "- folder values left pointing where a scenario points them, with no record: each refusal says what to write back"
  run reg add "$folders\\User Shell Folders" -v AppData -t REG_EXPAND_SZ -d 'C:\lq e2e\ソフト\AppData' -f >/dev/null
  refusal_case "AppData into the working folder, no record" \
    "the account has no Lorvi-Q set-up of its own (found User Shell Folders AppData pointing at C:\\lq e2e\\ソフト\\AppData, with no record of the driver's to put it back from" \
    "write back AppData as %USERPROFILE%\\AppData\\Roaming (REG_EXPAND_SZ), and run again"
  if said_has "$lorvi_q_remedy"; then fail "AppData with no record: the refusal gives the Lorvi-Q remedy too"; fi
  run reg add "$folders\\Shell Folders" -v SendTo -t REG_SZ -d "$share" -f >/dev/null
  refusal_case "Send To at the share, no record" \
    "the account has no Lorvi-Q set-up of its own (found Shell Folders SendTo pointing at $share, with no record of the driver's to put it back from" \
    "delete SendTo, open the Send To folder once (Win+R, shell:sendto), which has Windows name it again, and run again"
  if said_has "$lorvi_q_remedy"; then fail "Send To with no record: the refusal gives the Lorvi-Q remedy too"; fi

  for record_mark in 'someone|REG_SZ' 'e2e_driver|REG_SZ' 'e2e_driver.exe|REG_EXPAND_SZ'; do
    IFS='|' read -r text type <<<"$record_mark"
    make_record unmarked 'C:\elsewhere\AppData' 'C:\elsewhere\SendTo'
    run reg add "$record" -v 'made by' -t $type -d "$text" -f >/dev/null
    refusal_case "a record whose mark says $text ($type)" \
      "the account has no Lorvi-Q set-up of its own (found the key HKCU\\Software\\lq e2e, which the driver did not write)" \
      "if the key is yours, export it with regedit"
  done

  # Under Wine the programs' own settings: the user's are named and kept,
  # the load orders a scenario gives are the driver's.
  run reg add "${wine_keys[0]}" -v Version -d win7 -f >/dev/null
  refusal_case "Wine settings of the user's for lq_setup.exe" \
    "the account has no Lorvi-Q set-up of its own (found Wine's settings for lq_setup.exe ${wine_keys[0]})" \
    "export the key with regedit if you want it back"
  run reg add "${wine_keys[1]}\\DllOverrides" -v d3d9 -d native -f >/dev/null
  refusal_case "a load order of the user's for plant_control.exe" \
    "the account has no Lorvi-Q set-up of its own (found Wine's settings for plant_control.exe ${wine_keys[1]})" \
    "export the key with regedit if you want it back"
  echo "- the load order a scenario gives, left by a run cut short: removed and named"
  run reg add "${wine_keys[0]}\\DllOverrides" -v uxtheme -d native,builtin -f >/dev/null
  drive
  [ $rc = 0 ] || fail "the run after a scenario's load order failed ($rc): $(echo "$said" | grep 'precondition missing')"
  said_has "removed Wine's settings ${wine_keys[0]}" || fail "the driver did not say it removed ${wine_keys[0]}: $said"
  if run reg query "${wine_keys[0]}" >/dev/null 2>&1; then fail "${wine_keys[0]} is still there"; fi
  clear_machine

  # A script in C:\ of the name drive_root_current_directory puts there,
  # its bytes not the driver's: someone's own, which a run keeps.
  local script_case bytes
  local script_cases=(
    "a script of someone's|<job>mine</job>\r\n"
    "the driver's bytes and a line after them|<job><script language=\"JScript\"></script></job>\r\nmine\r\n"
  )
  for script_case in "${script_cases[@]}"; do
    IFS='|' read -r name bytes <<<"$script_case"
    echo "- C:\\lorviq3.wsf, $name: a run leaves it as it is"
    printf "$bytes" >"$root_script"
    before=$(snapshot)
    drive
    [ $rc = 0 ] || fail "C:\\lorviq3.wsf, $name: exit code $rc: $(echo "$said" | grep -E '^(fixture|  FAIL|precondition missing)')"
    expect_unchanged "C:\\lorviq3.wsf, $name" "$before"
    clear_machine
  done

  make_marked_root
  printf 'theirs\r\n' >"$root/theirs.txt"
  refusal_case "the working folder belongs to another account of this machine (seam)" \
    "the working folder C:\\lq e2e is the driver's own (C:\\lq e2e belongs to S-1-5-21-" "$run_again" \
    LQ_E2E_SEAM=other-account-owner
  sids=$(echo "$said" | sed -n 's/.*belongs to \(S-[0-9-]*\), not to this account (\(S-[0-9-]*\)).*/\1 \2/p')
  owner=${sids% *} own=${sids#* }
  [ -n "$sids" ] && [ "${owner%-*}" = "${own%-*}" ] && [ "$owner" != "$own" ] ||
    fail "another account of this machine: not the account's machine part with another RID: $sids"

  for target in '\\127.0.0.10\share' '\\localhostile\share'; do
    refusal_case "a share of a host that only looks like this machine: $target (seam)" \
      "the scenarios name no host but this machine ($target names another host)" \
      "name a share of \\\\127.0.0.1 or \\\\localhost instead" LQ_E2E_SEAM="share:$target"
  done
  echo "- a share of \\\\localhost (seam): the run goes ahead"
  drive LQ_E2E_SEAM='share:\\localhost\lq-no-such-share'
  [ $rc = 0 ] || fail "a share of localhost: exit code $rc: $(echo "$said" | grep 'precondition missing')"
  clear_machine
}
$group
finish "driver $group"
