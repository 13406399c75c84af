#!/usr/bin/env bash
# Builds the release into dist/: lq_setup-VERSION.zip (lq_setup.exe and the
# user guides), lq_setup-VERSION-windows-tests.zip (the same lq_setup.exe,
# the end-to-end driver, its readers' own test, the unit tests built for
# Windows, the scripts that run them in Windows Sandbox, on a hosted runner
# or in an account, and a tester's instructions) and SHA256SUMS of both,
# the same bytes from any clean checkout. Given a code-signing certificate,
# both programs carry an Authenticode signature (SHA-256); otherwise they are
# the unsigned, reproducible build. dist/ is changed only by a release that
# succeeded: until then everything is made in a temporary folder inside it.
set -euo pipefail

usage="usage: scripts/release.sh [--help]

Builds dist/lq_setup-VERSION.zip, dist/lq_setup-VERSION-windows-tests.zip and
dist/SHA256SUMS with the windows preset's configuration. Takes no other
arguments; signing and folders are set in the environment:
  LQ_SIGN_PKCS12         certificate and private key, PKCS#12 (.p12/.pfx)
  LQ_SIGN_PASSWORD       its password (read from the environment only)
  LQ_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server (optional)
  LQ_DIST_DIR            where the release goes (default: dist)
  LQ_BUILD_DIR           the build folder, emptied first (default: build/release)
  SOURCE_DATE_EPOCH      the time of every zip entry (default: set in this script)"
lq_script=release
. "$(dirname "$0")/lib.sh"
lq_no_arguments "$@"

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
  lq_need openssl osslsigncode
  # A wrong password is found now, not after the whole build. The password
  # goes on a pipe; -legacy opens a file made with older ciphers (RC2, 3DES),
  # as Windows exports them.
  opened=0
  for legacy in "" -legacy; do
    # shellcheck disable=SC2086  # no option, or the one
    if why=$(printf '%s\n' "$sign_password" |
             openssl pkcs12 $legacy -in "$sign_pkcs12" -passin stdin -noout 2>&1); then
      opened=1; break
    fi
  done
  [ $opened = 1 ] || {
    echo "release: $sign_pkcs12 does not open with LQ_SIGN_PASSWORD (a wrong password, or not PKCS#12): ${why%%$'\n'*}" >&2
    exit 1; }
elif [ -n "$sign_timestamp" ]; then
  echo "release: LQ_SIGN_TIMESTAMP_URL without a certificate (LQ_SIGN_PKCS12)" >&2; exit 1
fi
cd "$(dirname "$0")/.."
root=$PWD

# Every time stamp in the zips; fixed here so that a rebuild of the same
# sources anywhere gives the same bytes. Move it on with each release.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1797724800}  # 2026-12-20 00:00:00 UTC
# zip writes local times: pin the zone so the machine's does not leak in.
export TZ=UTC LC_ALL=C

lq_run bash scripts/install-deps.sh

version=$(sed -n 's/^project(lq_setup VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }

# The build folder is emptied: refuse one that is not a build folder, ours
# (marked, so that one a release stopped before CMake wrote its cache is
# known again) or CMake's.
build_mark=$build/.lq_release_build
if [ -d "$build" ] && [ -n "$(ls -A "$build")" ] && [ ! -f "$build/CMakeCache.txt" ] && [ ! -f "$build_mark" ]; then
  echo "release: $build is neither empty nor a CMake build folder; not emptying it" >&2
  exit 1
fi

# Everything is made in a folder inside dist/, so that the last step is
# renames on one file system; a failure or Ctrl-C at any stage before that
# removes the folder and leaves dist/ as it was.
mkdir -p "$dist"
work=$(mktemp -d "$dist/.release.XXXXXX")
lq_at_exit 'rm -rf "$work"'
zipname=lq_setup-$version.zip
kitname=lq_setup-$version-windows-tests.zip

# The build of the windows preset, the one the tests check (toolchain, build
# type, flags: size, no runtime DLLs, no time stamp, no build paths), in a
# folder of its own.
echo "release: building lq_setup.exe and the test kit's programs in $build (the windows preset's configuration)"
rm -rf "$build"
mkdir -p "$build"
: >"$build_mark"
lq_run --log "$work/build.log" cmake --preset windows -B "$build" &&
lq_run --append --log "$work/build.log" \
  cmake --build "$build" --target lq_setup e2e_driver readback_test planted_dll plant_control -j "$(nproc 2>/dev/null || echo 2)" || {
  cat "$work/build.log" >&2; exit 1; }
# The unit tests as the wine-tests preset builds them (GoogleTest needs
# the posix thread model), stripped at the link, which keeps the link's
# zero time stamp (strip itself would write the time of the day).
unit_build=$build/unit-tests
echo "release: building the unit tests for Windows in $unit_build (the wine-tests preset's configuration)"
lq_run --append --log "$work/build.log" cmake --preset wine-tests -B "$unit_build" \
  "-DCMAKE_EXE_LINKER_FLAGS=-static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp -s" &&
lq_run --append --log "$work/build.log" \
  cmake --build "$unit_build" --target lq_core_tests -j "$(nproc 2>/dev/null || echo 2)" || {
  cat "$work/build.log" >&2; exit 1; }
exe=$build/ui/lq_setup.exe
driver=$build/tests/e2e/e2e_driver.exe
# The driver's readers' own test, which only a real Windows runs whole.
readers=$build/tests/e2e/readback_test.exe
unit_tests=$unit_build/tests/lq_core_tests.exe
# The DLL-planting scenario's marker DLL and its control program, which the
# driver takes from its own folder.
planting=("$build/tests/e2e/planted_dll.dll" "$build/tests/e2e/plant_control.exe")

# Nothing of the build machine may be in the binaries. (The driver names
# the cross-compiler's own headers, which are the same on every machine.)
if strings -a "$exe" | grep -F -e "$root" -e "$build" -e "$HOME" -e /usr/ -e /tmp/; then
  echo "release: $exe names a folder of this machine (above)" >&2
  exit 1
fi
for program in "$driver" "$readers" "$unit_tests"; do
  if strings -a "$program" | grep -F -e "$root" -e "$build" -e "$HOME/"; then
    echo "release: $program names a build folder (above)" >&2
    exit 1
  fi
done
# The file as the end-to-end tests check it: machine, imports, resources.
/usr/bin/python3 tests/e2e/check_exe.py "$exe" >/dev/null || {
  /usr/bin/python3 tests/e2e/check_exe.py "$exe" >&2; exit 1; }

# Authenticode with SHA-256, written to the copy that goes in the zips; the
# build's own programs stay the unsigned ones.
sign() {
  local built=$1 signed=$2
  local args=(sign -pkcs12 "$sign_pkcs12" -readpass - -h sha256 -in "$built" -out "$signed")
  [ -z "$sign_timestamp" ] || args+=(-ts "$sign_timestamp")
  printf '%s' "$sign_password" | osslsigncode "${args[@]}" >"$work/sign.log" 2>&1 || {
    echo "release: signing failed:" >&2; cat "$work/sign.log" >&2; exit 1; }
  # The signature is all that was added: taken off, the bytes are the
  # build's (padded to 8 bytes, as osslsigncode pads them for the signature).
  osslsigncode remove-signature -in "$signed" -out "$work/unsigned-again.exe" >/dev/null
  /usr/bin/python3 tests/release/check_release.py unsigned-again "$work/unsigned-again.exe" "$built" \
    >"$work/unsigned-again.log" || {
    echo "release: the signed $(basename "$built") is not the built one with a signature:" >&2
    cat "$work/unsigned-again.log" >&2; exit 1; }
  rm "$work/unsigned-again.exe"
}
stage=$work/stage
mkdir "$stage"
# The unit tests go as they are built (unsigned).
cp "$unit_tests" "$stage/"
for program in "$exe" "$driver" "$readers" "${planting[@]}"; do
  if [ -n "$sign_pkcs12" ]; then
    sign "$program" "$stage/$(basename "$program")"
  else
    cp "$program" "$stage/"
  fi
done

# The texts are kept as UTF-8 with LF, and get CR LF in the zips. The
# Japanese ones get Shift-JIS (code page 932), which Notepad on every
# Japanese Windows opens as it is; the tool's own texts read right only
# where 932 is the system code page. The English ones are read before that
# locale is set, on an English Windows too: UTF-8 with a byte-order mark,
# which Notepad reads on any locale, keeps the Japanese screen texts they
# quote. iconv stops on a character 932 lacks.
for text in docs/guide-ja.txt docs/guide-en.txt \
            tests/e2e/kit/instructions-ja.txt tests/e2e/kit/instructions-en.txt; do
  case $text in
    *-ja.txt) iconv -f UTF-8 -t CP932 "$text" | sed 's/$/\r/' ;;
    *) printf '\357\273\277'; sed 's/$/\r/' "$text" ;;
  esac >"$stage/$(basename "$text")"
done
# The kit's scripts are ASCII and get CR LF, as cmd reads its labels right
# only in such files.
for script in tests/e2e/kit/run-kit.cmd tests/e2e/kit/sandbox.cmd; do
  LC_ALL=C grep -q '[^ -~]' "$script" && { echo "release: $script is not ASCII" >&2; exit 1; }
  sed 's/$/\r/' "$script" >"$stage/$(basename "$script")"
done

# A zip of files in $stage with fixed names, order, modes and times; -X
# leaves out the owner and the extra time fields, -D the folder entry.
make_zip() {
  local zipfile=$1
  shift
  (
    cd "$stage"
    chmod 0644 "$@"
    touch -d "@$SOURCE_DATE_EPOCH" "$@"
    zip -X -D -q "$zipfile" "$@"
  )
}
make_zip "$work/$zipname" lq_setup.exe guide-ja.txt guide-en.txt
make_zip "$work/$kitname" lq_setup.exe e2e_driver.exe planted_dll.dll plant_control.exe \
  lq_core_tests.exe readback_test.exe run-kit.cmd sandbox.cmd instructions-ja.txt instructions-en.txt
(cd "$work" && sha256sum "$zipname" "$kitname" >SHA256SUMS)

# Into dist/, the sums last, with Ctrl-C held off for the three renames.
trap '' INT TERM HUP
mv -f "$work/$zipname" "$work/$kitname" "$dist/"
mv -f "$work/SHA256SUMS" "$dist/SHA256SUMS"

size=$(stat -c %s "$exe")
echo "release: $dist/$zipname"
echo "release: $dist/$kitname ($(stat -c %s "$dist/$kitname") bytes)"
echo "release: lq_setup.exe $size bytes ($(( (size + 1023) / 1024 )) KiB), sha256 $(sha256sum "$exe" | cut -d' ' -f1)"
if [ -n "$sign_pkcs12" ]; then
  signed=$stage/lq_setup.exe
  echo "release: signed lq_setup.exe $(stat -c %s "$signed") bytes, sha256 $(sha256sum "$signed" | cut -d' ' -f1)"
fi
cat "$dist/SHA256SUMS"
