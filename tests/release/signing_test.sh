#!/usr/bin/env bash
# Signs a release the way a publisher does, with a throwaway self-signed
# code-signing certificate and a time stamp from a throwaway time-stamp
# server on 127.0.0.1, and checks what comes out: both programs, in the
# release zip and in the test kit, carry a signature that verifies against
# that certificate, with the time stamp, and are the unsigned release's
# programs once the signature is taken off; SHA256SUMS matches; the password
# is on the command line of no program the release starts; a .pfx exported
# with the older ciphers of older Windows signs too; a release with the wrong
# password is refused before it builds, and one whose signing fails after
# the build leaves the last good release whole.
# usage: tests/release/signing_test.sh
set -euo pipefail
usage() { echo "usage: $0"; }
[ "${1:-}" = --help ] && [ $# = 1 ] && { usage; exit 0; }
[ $# = 0 ] || { usage >&2; exit 2; }
. "$(dirname "$0")/lib.sh"
cd "$work"
root=$work/source
copy_sources "$root"

# The signer, and a stranger whose certificate must not vouch for it.
password=$(openssl rand -hex 16)
for who in signer stranger; do
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=lq_setup test $who" \
    -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
    -keyout "$who.key" -out "$who.pem" 2>/dev/null
done
printf '%s' "$password" >pass
openssl pkcs12 -export -inkey signer.key -in signer.pem -out signer.p12 -passout file:pass
# The same, as older Windows versions export it: the certificate under RC2
# with a 40-bit key, the key under 3DES, which OpenSSL 3 opens only with
# -legacy.
openssl pkcs12 -export -legacy -inkey signer.key -in signer.pem -out signer-legacy.pfx -passout file:pass
if openssl pkcs12 -in signer-legacy.pfx -passin file:pass -noout 2>/dev/null; then
  fail "signer-legacy.pfx opens without -legacy: it is not the older kind a release must retry with -legacy"
fi
rm pass

# check_command_lines NAME: NAME's release, run with trace_programs=1, gave
# the password on the command line of none of its programs, and the trace
# holds the programs it is for, so that it saw them.
check_command_lines() {
  local trace=$work/$1.exec program
  for program in '"openssl", "pkcs12"' '"osslsigncode", "sign"'; do
    grep -qF -- "$program" "$trace" ||
      fail "$1: no $program among the $(wc -l <"$trace" 2>/dev/null || echo 0) programs the trace saw"
  done
  if grep -F -- "$password" "$trace" >"$work/$1.leaked"; then
    fail "$1: the password on a command line, in the process list for every user to read:"
    sed "s/$password/<the password>/g" "$work/$1.leaked" | cut -c1-400
  fi
}

# The time-stamp authority: its certificate, the configuration that
# `openssl ts -reply` reads, and the server that answers on 127.0.0.1.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=lq_setup test TSA" \
  -addext extendedKeyUsage=critical,timeStamping -addext keyUsage=critical,digitalSignature \
  -keyout tsa.key -out tsa.pem 2>/dev/null
echo 01 >tsa.serial
cat >tsa.cnf <<EOF
[ tsa ]
default_tsa = test_tsa
[ test_tsa ]
serial = $work/tsa.serial
signer_cert = $work/tsa.pem
signer_key = $work/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ordering = no
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
EOF
# Stopped with the other steps when the test ends.
lq_start --err tsa.err /usr/bin/python3 "$checkout/tests/release/timestamp_server.py" tsa.cnf tsa.url tsa.log
for _ in $(seq 100); do [ -s tsa.url ] && break; sleep 0.1; done
[ -s tsa.url ] || { cat tsa.err; fail "the time-stamp server did not start"; finish; }
tsa_url=$(cat tsa.url)
# osslsigncode asks through curl: no proxy may come between it and 127.0.0.1.
export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1

echo "- the unsigned release"
run_release unsigned "$root" || { cat unsigned.log; fail "unsigned release failed"; finish; }
echo "- the signed release, time-stamped by $tsa_url"
trace_programs=1 LQ_SIGN_PKCS12=$work/signer.p12 LQ_SIGN_PASSWORD=$password LQ_SIGN_TIMESTAMP_URL=$tsa_url \
  run_release signed "$root" || { cat signed.log; fail "signed release failed"; finish; }
check_command_lines signed
grep '^release: .*lq_setup.exe' signed.log
grep -qF -- "$password" unsigned.log signed.log && fail "the release printed the password"
queries=$(cat tsa.log 2>/dev/null | grep -c answered || true)
[ "$queries" = 5 ] ||
  fail "the time-stamp server answered $queries queries, expected 5 (lq_setup.exe and the kit's four programs)"

for kind in unsigned signed; do
  (cd "$kind" && sha256sum --quiet -c SHA256SUMS) || fail "$kind: SHA256SUMS does not match its zips"
  for zip in "$kind"/*.zip; do
    out=$kind.out/$(basename "$zip" .zip)
    mkdir -p "$out"
    unzip -q "$zip" -d "$out"
    grep -qF "  $(basename "$zip")" "$kind/SHA256SUMS" || fail "$kind: SHA256SUMS does not name $(basename "$zip")"
  done
done
release=$(cd signed.out && ls | grep -v -- -windows-tests)
kit=$release-windows-tests
echo "- lq_setup.exe: $(stat -c %s "unsigned.out/$release/lq_setup.exe") bytes unsigned," \
  "$(stat -c %s "signed.out/$release/lq_setup.exe") signed"

# (signed file, the unsigned release's file it must be once unsigned)
programs=(
  "$release/lq_setup.exe|$release/lq_setup.exe"
  "$kit/lq_setup.exe|$release/lq_setup.exe"
  "$kit/e2e_driver.exe|$kit/e2e_driver.exe"
  "$kit/readback_test.exe|$kit/readback_test.exe"
  "$kit/planted_dll.dll|$kit/planted_dll.dll"
  "$kit/plant_control.exe|$kit/plant_control.exe"
)
for row in "${programs[@]}"; do
  IFS='|' read -r program unsigned_program <<<"$row"
  signed=signed.out/$program
  name=$(echo "$program" | tr / _)
  log=verify-$name.log
  removed=unsigned-again-$name
  # A SHA-256 Authenticode signature by the signer, with the server's time stamp.
  if osslsigncode verify -in "$signed" -CAfile signer.pem -TSA-CAfile tsa.pem >"$log" 2>&1; then
    grep -q '^Message digest algorithm *: SHA256' "$log" ||
      fail "$program: the signature's digest is not SHA-256: $(grep -m1 'digest algorithm' "$log")"
    grep -q 'Subject: /CN=lq_setup test signer' "$log" || fail "$program: the signer is not the test certificate"
    grep -q '^Timestamp Server Signature verification: ok' "$log" ||
      fail "$program: no verified time stamp: $(grep -i -m1 timestamp "$log" || echo none reported)"
    grep -q 'Issuer: /CN=lq_setup test TSA' "$log" || fail "$program: the time stamp is not the test server's"
  else
    cat "$log"; fail "$program does not verify against the signing certificate"
  fi
  osslsigncode verify -in "$signed" -CAfile stranger.pem -TSA-CAfile tsa.pem >stranger.log 2>&1 &&
    fail "$program verifies against a certificate that did not sign it"
  osslsigncode verify -in "unsigned.out/$unsigned_program" -CAfile signer.pem >unsigned-verify.log 2>&1 &&
    fail "the unsigned release's $unsigned_program verifies as signed"
  # Only the signature was added: without it, the program is the unsigned
  # one, but for the padding osslsigncode puts before a signature.
  if osslsigncode remove-signature -in "$signed" -out "$removed" >remove.log 2>&1; then
    check_release unsigned-again "$removed" "unsigned.out/$unsigned_program"
  else
    cat remove.log; fail "no signature to take off $program"
  fi
done
# The kit's lq_setup.exe is the very file of the release zip, signature and all.
cmp "signed.out/$kit/lq_setup.exe" "signed.out/$release/lq_setup.exe" ||
  fail "the signed kit's lq_setup.exe is not the signed release's"
# The texts are the same in both.
for text in "$release/guide-ja.txt" "$release/guide-en.txt" "$kit/instructions-ja.txt" "$kit/instructions-en.txt"; do
  cmp "unsigned.out/$text" "signed.out/$text" || fail "$text differs between the releases"
done

echo "- the release signed with the .pfx of the older kind"
if trace_programs=1 LQ_SIGN_PKCS12=$work/signer-legacy.pfx LQ_SIGN_PASSWORD=$password run_release legacy "$root"; then
  check_command_lines legacy
  unzip -q -d legacy.out "legacy/$release.zip" lq_setup.exe
  osslsigncode verify -in legacy.out/lq_setup.exe -CAfile signer.pem >verify-legacy.log 2>&1 ||
    { cat verify-legacy.log; fail "the release signed with signer-legacy.pfx does not verify against its certificate"; }
else
  cat legacy.log; fail "the release with a .pfx of the older kind failed"
fi

# Wrong password, into the folder of the last good release: refused before
# anything is built, without showing the password, and that release stays
# whole.
before=$(sums_of signed)
start=$SECONDS
if LQ_SIGN_PKCS12=$work/signer.p12 LQ_SIGN_PASSWORD=not-$password run_release wrong "$root" "$work/signed"; then
  fail "a release was made with the wrong password"
else
  grep -q "^release: $work/signer.p12 does not open with LQ_SIGN_PASSWORD" wrong.log ||
    { cat wrong.log; fail "the release with the wrong password failed, but not for the password"; }
fi
[ ! -e build-wrong ] || fail "the release with the wrong password built before it checked the password"
[ $((SECONDS - start)) -le 5 ] || fail "the wrong password was found after $((SECONDS - start)) s"
[ "$(sums_of signed)" = "$before" ] || {
  diff <(echo "$before") <(sums_of signed) || true
  fail "the refused release changed the last good release in its folder (above)"
}
grep -qF -- "$password" wrong.log && fail "the refused release printed the password"

# A signing that fails after the whole build (the time-stamp server does
# not answer): it says so and leaves the last good release whole, with
# nothing of its own beside it.
if LQ_SIGN_PKCS12=$work/signer.p12 LQ_SIGN_PASSWORD=$password LQ_SIGN_TIMESTAMP_URL=http://127.0.0.1:9/ \
   run_release no-tsa "$root" "$work/signed"; then
  fail "a release was made with a time-stamp server that does not answer"
else
  grep -q '^release: signing failed' no-tsa.log || { cat no-tsa.log; fail "the release without its time-stamp server failed, but not at signing"; }
fi
[ "$(sums_of signed)" = "$before" ] || {
  diff <(echo "$before") <(sums_of signed) || true
  fail "the failed release changed the last good release in its folder (above)"
}
grep -qF -- "$password" no-tsa.log && fail "the failed release printed the password"

finish
