#!/usr/bin/env bash
# Makes a Wine prefix fit for lq_setup: 32-bit, Japanese dialog font, captions
# drawn without a window manager, and nothing ever offered for download.
# usage: scripts/wine-prefix.sh DIR   (DISPLAY may be unset; no window is shown)
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }

export WINEPREFIX=$1 WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=ja_JP.UTF-8
mkdir -p "$WINEPREFIX"

# Output to a file: services started here must not hold a caller's pipe open.
log=$WINEPREFIX/setup.log
wineboot -i >"$log" 2>&1
wineserver -w

# Debian's 32-bit Wine does not find the fonts of its own data folder: without
# Marlett the caption's close box shows a letter "r".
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
wine regedit /S "$reg" >>"$log" 2>&1
wineserver -w
