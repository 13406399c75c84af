#!/usr/bin/env bash
# Makes a Wine prefix fit for lq_setup: 32-bit Windows, or 64-bit Windows
# where the 32-bit tool runs under WOW64; Japanese dialog font, captions
# drawn without a window manager, and nothing ever offered for download.
# usage: scripts/wine-prefix.sh DIR [win32|win64]   (default win32; DISPLAY
# may be unset, no window is shown)
set -euo pipefail
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 DIR [win32|win64]" >&2; exit 2; }
arch=${2:-win32}
case $arch in win32|win64) ;; *) echo "$0: unknown architecture $arch (win32 or win64)" >&2; exit 2 ;; esac

export WINEPREFIX=$1 WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=ja_JP.UTF-8

# A prefix made half way is no prefix: if this one is new, it goes again.
fresh=0
[ -e "$WINEPREFIX" ] || fresh=1
cleanup() {
  rc=$?
  if [ $rc -ne 0 ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    if [ $fresh = 1 ]; then rm -rf "$WINEPREFIX"; fi
    echo "$0: could not make the prefix $WINEPREFIX" >&2
  fi
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"

# Output to a file: services started here must not hold a caller's pipe open.
log=$WINEPREFIX/setup.log
wineboot -i >"$log" 2>&1
wineserver -w
# Wine keeps an existing prefix's architecture whatever WINEARCH says.
grep -qx "#arch=$arch" "$WINEPREFIX/system.reg" || {
  echo "$0: $WINEPREFIX is not a $arch prefix ($(grep -m1 '^#arch=' "$WINEPREFIX/system.reg" || echo 'no #arch line'))" >&2
  exit 1
}

# Debian's 32-bit Wine does not find the fonts of its own data folder: without
# Marlett the caption's close box shows a letter "r". The 32-bit tool draws
# with the 32-bit Wine in a 64-bit prefix too; both look in windows/Fonts.
if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
fi

# regedit takes Japanese value names safely from a UTF-16LE file.
reg=$WINEPREFIX/lq_setup.reg
{
  printf '\xff\xfe'
  iconv -f UTF-8 -t UTF-16LE <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
"Decorated"="Y"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"ＭＳ Ｐゴシック"="IPAPGothic"
"ＭＳ ゴシック"="IPAGothic"
"MS UI Gothic"="IPAPGothic"
"MS Shell Dlg"="IPAPGothic"
"MS Shell Dlg 2"="IPAPGothic"
REG
} >"$reg"
# `wine` is the 32-bit loader, so this regedit is the 32-bit one and writes
# the view the 32-bit tool reads. In a 64-bit prefix Wine links the
# FontSubstitutes key of that view (Wow6432Node) to the 64-bit one; importing
# into the 64-bit view as well keeps both right should that ever change.
wine regedit /S "$reg" >>"$log" 2>&1
if [ "$arch" = win64 ]; then
  wine reg import "$reg" /reg:64 >>"$log" 2>&1
fi
wineserver -w
