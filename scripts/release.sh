#!/usr/bin/env bash
# Builds the release: lq_setup-VERSION.zip (lq_setup.exe and the user guides)
# and SHA256SUMS in dist/, the same bytes from any clean checkout. Given a
# code-signing certificate, the exe in the zip carries an Authenticode
# signature (SHA-256); otherwise it is the unsigned, reproducible build.
# usage: scripts/release.sh
#   LQ_SIGN_PKCS12         certificate and private key, PKCS#12 (.p12/.pfx)
#   LQ_SIGN_PASSWORD       its password (read from the environment only)
#   LQ_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server (optional)
#   LQ_DIST_DIR            where the release goes (default: dist)
#   LQ_BUILD_DIR           the build folder, emptied first (default: build/release)
set -euo pipefail
# Folders and files given relative to where the script was started from.
dist=$(realpath -m "${LQ_DIST_DIR:-$(dirname "$0")/../dist}")
build=$(realpath -m "${LQ_BUILD_DIR:-$(dirname "$0")/../build/release}")

# The password stays a variable of this shell: no program started from here
# inherits it, and it reaches osslsigncode on a pipe, never a command line.
sign_pkcs12=${LQ_SIGN_PKCS12:-}
sign_password=${LQ_SIGN_PASSWORD:-}
sign_timestamp=${LQ_SIGN_TIMESTAMP_URL:-}
unset LQ_SIGN_PASSWORD
if [ -n "$sign_pkcs12" ] || [ -n "$sign_password" ]; then
  [ -n "$sign_pkcs12" ] && [ -n "$sign_password" ] || {
    echo "release: signing needs both LQ_SIGN_PKCS12 and LQ_SIGN_PASSWORD" >&2; exit 1; }
  [ -r "$sign_pkcs12" ] || { echo "release: cannot read $sign_pkcs12" >&2; exit 1; }
  sign_pkcs12=$(realpath "$sign_pkcs12")
elif [ -n "$sign_timestamp" ]; then
  echo "release: LQ_SIGN_TIMESTAMP_URL without a certificate (LQ_SIGN_PKCS12)" >&2; exit 1
fi
cd "$(dirname "$0")/.."
root=$PWD

# Every time stamp in the zip; fixed here so that a rebuild of the same
# sources anywhere gives the same bytes. Move it on with each release.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1797724800}  # 2026-12-20 00:00:00 UTC
# zip writes local times: pin the zone so the machine's does not leak in.
export TZ=UTC LC_ALL=C

bash scripts/install-deps.sh

version=$(sed -n 's/^project(lq_setup VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }

# The build folder is emptied: refuse one that is not a build folder.
if [ -d "$build" ] && [ -n "$(ls -A "$build")" ] && [ ! -f "$build/CMakeCache.txt" ]; then
  echo "release: $build is neither empty nor a CMake build folder; not emptying it" >&2
  exit 1
fi
stage=$build/package
zipname=lq_setup-$version.zip
zipfile=$dist/$zipname
rm -rf "$build" "$zipfile" "$dist/SHA256SUMS"
mkdir -p "$dist"
# A release that failed half way leaves no zip or sums behind.
done=0
cleanup() { [ $done = 1 ] || rm -f "$zipfile" "$dist/SHA256SUMS"; }
trap cleanup EXIT

# The same build as the tested one: the shared toolchain and CMake files
# give the flags (size, no runtime DLLs, no time stamp, no build paths).
cmake -S . -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target lq_setup -j "$(nproc 2>/dev/null || echo 2)"
exe=$build/ui/lq_setup.exe

# Nothing of the build machine may be in the binary.
if strings -a "$exe" | grep -F -e "$root" -e "$HOME" -e /usr/ -e /tmp/; then
  echo "release: $exe names a build folder (above)" >&2
  exit 1
fi
# The file as the end-to-end tests check it: machine, imports, resources.
/usr/bin/python3 tests/e2e/check_exe.py "$exe" >/dev/null || {
  /usr/bin/python3 tests/e2e/check_exe.py "$exe" >&2; exit 1; }

mkdir -p "$stage"
if [ -n "$sign_pkcs12" ]; then
  # Authenticode with SHA-256, written to the copy that goes in the zip; the
  # build's own exe stays the unsigned one.
  sign_args=(sign -pkcs12 "$sign_pkcs12" -readpass - -h sha256 -in "$exe" -out "$stage/lq_setup.exe")
  [ -z "$sign_timestamp" ] || sign_args+=(-ts "$sign_timestamp")
  printf '%s' "$sign_password" | osslsigncode "${sign_args[@]}" >"$build/sign.log" 2>&1 || {
    echo "release: signing failed:" >&2; cat "$build/sign.log" >&2; exit 1; }
  # The signature is all that was added: taken off, the bytes are the build's.
  osslsigncode remove-signature -in "$stage/lq_setup.exe" -out "$build/unsigned-again.exe" >/dev/null
  cmp -s "$exe" "$build/unsigned-again.exe" || {
    echo "release: the signed exe is not the built one with a signature" >&2; exit 1; }
else
  cp "$exe" "$stage/lq_setup.exe"
fi

# The guides are kept as UTF-8 with LF. The zip gets Shift-JIS (code page
# 932) with CR LF, which Notepad on every Japanese Windows opens as it is,
# BOM or not; the tool's own texts read right only where 932 is the system
# code page, so that is where both guides (the English one quotes the
# Japanese screen texts) are read. iconv stops on a character 932 lacks.
for lang in ja en; do
  iconv -f UTF-8 -t CP932 "docs/guide-$lang.txt" | sed 's/$/\r/' >"$stage/guide-$lang.txt"
done

# Fixed names, order, modes and times; -X leaves out the owner and the
# extra time fields, -D the folder entry.
files=(lq_setup.exe guide-ja.txt guide-en.txt)
(
  cd "$stage"
  chmod 0644 "${files[@]}"
  touch -d "@$SOURCE_DATE_EPOCH" "${files[@]}"
  zip -X -D -q "$zipfile" "${files[@]}"
)
(cd "$dist" && sha256sum "$zipname" >SHA256SUMS)
done=1

size=$(stat -c %s "$exe")
echo "release: $zipfile"
echo "release: lq_setup.exe $size bytes ($(( (size + 1023) / 1024 )) KiB), sha256 $(sha256sum "$exe" | cut -d' ' -f1)"
if [ -n "$sign_pkcs12" ]; then
  signed=$stage/lq_setup.exe
  echo "release: signed lq_setup.exe $(stat -c %s "$signed") bytes, sha256 $(sha256sum "$signed" | cut -d' ' -f1)"
fi
cat "$dist/SHA256SUMS"
