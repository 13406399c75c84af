#!/usr/bin/env bash
# The CI workflow that runs the kit on hosted Windows runners: it passes the
# workflow linter (@action-validator/cli, which scripts/install-deps.sh puts
# in the user's cache folder), which is seen to refuse a broken copy, and it says what
# the kit's run needs (check_release.py workflow), which is seen to refuse a
# copy without the time limits or the result files kept.
# usage: tests/release/workflow_test.sh
set -euo pipefail
[ $# = 0 ] || { echo "usage: $0 (no arguments)" >&2; exit 2; }
. "$(dirname "$0")/lib.sh"
cd "$work"
workflow=$checkout/.github/workflows/windows-kit.yml
linter=${XDG_CACHE_HOME:-$HOME/.cache}/lq_setup/action-validator-0.6.0/node_modules/.bin/action-validator
[ -x "$linter" ] || { fail "no workflow linter at $linter: run scripts/install-deps.sh"; finish; }

# (name, sed expression making the copy, linter's verdict, check's verdict)
cases=(
  "the workflow||0|0"
  "a time limit that is not a number|s/timeout-minutes: 30/timeout-minutes: thirty/|1|1"
  "a job without its time limit|/timeout-minutes: 30/d|0|1"
  "the result files kept only after a success|s/if: always()/if: success()/|0|1"
  "the kit run in an account|s/run-kit.cmd \\(.*\\) runner\$/run-kit.cmd \\1 account/|0|1"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name edit want_lint want_check <<<"$row"
  sed -e "${edit:-p;d}" "$workflow" >copy.yml
  [ -n "$edit" ] || cmp -s copy.yml "$workflow" || fail "$name: the copy is not the workflow"
  [ -z "$edit" ] || ! cmp -s copy.yml "$workflow" || fail "$name: the edit changed nothing"
  status=0
  "$linter" copy.yml >lint.out 2>&1 || status=$?
  [ $((status != 0)) = "$want_lint" ] || { head -c 2000 lint.out; fail "$name: the linter exits $status"; }
  status=0
  /usr/bin/python3 "$checkout/tests/release/check_release.py" workflow copy.yml >check.out 2>&1 || status=$?
  [ $((status != 0)) = "$want_check" ] || { cat check.out; fail "$name: check_release.py workflow exits $status"; }
done

finish
