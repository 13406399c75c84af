#!/usr/bin/env bash
# Signs a release the way a publisher does, with a throwaway self-signed
# code-signing certificate, and checks what comes out: the zip holds a
# signed exe that verifies against that certificate, is the unsigned
# release's exe once the signature is taken off, and SHA256SUMS matches.
# Works in a temporary folder: the checkout's dist/ and build/ stay as they are.
# usage: tests/release/signing_test.sh
set -euo pipefail
checkout=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/lq_sign.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Both releases from one copy of the sources, so that they are built from
# the same files even while the checkout is being edited.
root=$work/source
mkdir "$root"
tar -C "$checkout" --exclude=./build --exclude=./dist --exclude=./.wine --exclude=./.git -cf - . | tar -C "$root" -xf -

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The signer, and a stranger whose certificate must not vouch for it.
password=$(openssl rand -hex 16)
for who in signer stranger; do
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=lq_setup test $who" \
    -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
    -keyout "$who.key" -out "$who.pem" 2>/dev/null
done
printf '%s' "$password" >pass
openssl pkcs12 -export -inkey signer.key -in signer.pem -out signer.p12 -passout file:pass
rm pass

echo "- the unsigned release"
LQ_DIST_DIR=$work/unsigned LQ_BUILD_DIR=$work/build-unsigned \
  bash "$root/scripts/release.sh" >unsigned.log 2>&1 || { cat unsigned.log; fail "unsigned release failed"; exit 1; }
echo "- the signed release"
LQ_SIGN_PKCS12=$work/signer.p12 LQ_SIGN_PASSWORD=$password \
LQ_DIST_DIR=$work/signed LQ_BUILD_DIR=$work/build-signed \
  bash "$root/scripts/release.sh" >signed.log 2>&1 || { cat signed.log; fail "signed release failed"; exit 1; }
grep '^release: .*lq_setup.exe' signed.log
grep -qF -- "$password" unsigned.log signed.log && fail "the release printed the password"

for kind in unsigned signed; do
  zip=$(cd "$kind" && ls lq_setup-*.zip)
  # SHA256SUMS names the zip, and the zip is what it says.
  [ "$(cut -d' ' -f3 "$kind/SHA256SUMS")" = "$zip" ] || fail "$kind: SHA256SUMS names $(cut -d' ' -f3 "$kind/SHA256SUMS"), not $zip"
  (cd "$kind" && sha256sum --quiet -c SHA256SUMS) || fail "$kind: SHA256SUMS does not match $zip"
  mkdir "$kind.out"
  unzip -q "$kind/$zip" -d "$kind.out"
done
unsigned=unsigned.out/lq_setup.exe
signed=signed.out/lq_setup.exe
echo "- lq_setup.exe: $(stat -c %s "$unsigned") bytes unsigned, $(stat -c %s "$signed") signed"

# The zip's exe carries a SHA-256 Authenticode signature by the signer.
if osslsigncode verify -in "$signed" -CAfile signer.pem >verify.log 2>&1; then
  grep -q '^Message digest algorithm *: SHA256' verify.log || fail "the signature's digest is not SHA-256: $(grep -m1 'digest algorithm' verify.log)"
  grep -q 'Subject: /CN=lq_setup test signer' verify.log || fail "the signer is not the test certificate"
else
  cat verify.log; fail "the zip's exe does not verify against the signing certificate"
fi
osslsigncode verify -in "$signed" -CAfile stranger.pem >stranger.log 2>&1 &&
  fail "the zip's exe verifies against a certificate that did not sign it"
osslsigncode verify -in "$unsigned" -CAfile signer.pem >unsigned-verify.log 2>&1 &&
  fail "the unsigned release's exe verifies as signed"

# Only the signature was added: without it, the exe is the unsigned one.
if osslsigncode remove-signature -in "$signed" -out removed.exe >remove.log 2>&1; then
  cmp "$unsigned" removed.exe || fail "the signed exe without its signature is not the unsigned exe"
else
  cat remove.log; fail "no signature to take off the zip's exe"
fi
# The guides are the same in both.
for guide in guide-ja.txt guide-en.txt; do
  cmp "unsigned.out/$guide" "signed.out/$guide" || fail "$guide differs between the releases"
done

# Wrong password: no release, and the password is not shown.
if LQ_SIGN_PKCS12=$work/signer.p12 LQ_SIGN_PASSWORD=not-$password \
   LQ_DIST_DIR=$work/wrong LQ_BUILD_DIR=$work/build-wrong \
   bash "$root/scripts/release.sh" >wrong.log 2>&1; then
  fail "a release was made with the wrong password"
else
  grep -q '^release: signing failed' wrong.log || { cat wrong.log; fail "the release with the wrong password failed, but not at signing"; }
fi
ls wrong/lq_setup-*.zip wrong/SHA256SUMS >/dev/null 2>&1 && fail "the failed release left files in its folder"
grep -qF -- "$password" wrong.log && fail "the failed release printed the password"

[ $failures = 0 ] || { echo "FAILED: $failures"; exit 1; }
echo passed
