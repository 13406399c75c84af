#!/usr/bin/env bash
# Builds the release: dist/lq_setup-VERSION.zip (lq_setup.exe and the user
# guides) and dist/SHA256SUMS, the same bytes from any clean checkout.
# usage: scripts/release.sh
set -euo pipefail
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

build=$root/build/release
stage=$build/package
zipfile=dist/lq_setup-$version.zip
rm -rf "$build" "$zipfile" dist/SHA256SUMS
mkdir -p dist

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

# The guides are kept as UTF-8 with LF. The zip gets Shift-JIS (code page
# 932) with CR LF, which Notepad on every Japanese Windows opens as it is,
# BOM or not; the tool's own texts read right only where 932 is the system
# code page, so that is where both guides (the English one quotes the
# Japanese screen texts) are read. iconv stops on a character 932 lacks.
mkdir -p "$stage"
cp "$exe" "$stage/lq_setup.exe"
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
  zip -X -D -q "$root/$zipfile" "${files[@]}"
)
(cd dist && sha256sum "lq_setup-$version.zip" >SHA256SUMS)

size=$(stat -c %s "$exe")
echo "release: $zipfile"
echo "release: lq_setup.exe $size bytes ($(( (size + 1023) / 1024 )) KiB), sha256 $(sha256sum "$exe" | cut -d' ' -f1)"
cat dist/SHA256SUMS
