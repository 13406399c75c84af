#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building and testing
# lq_setup, then checks that every command the test layers and scripts use
# is there.
set -euo pipefail
usage="usage: scripts/install-deps.sh

Installs the Debian packages that lq_setup's builds, tests and scripts need
and are not installed yet (as root; a few minutes the first time, about a
minute more for Wine's 32-bit part), sets up the Japanese locale, then checks
that each command they run is on PATH and names any that is not. Safe to run
again: with everything there it only checks.

  LQ_HOST_ONLY=1   only what the host, sanitize and fuzz layers need"
. "$(dirname "$0")/lib.sh"
lq_no_arguments "$@"

host_only=0
[ "${LQ_HOST_ONLY:-0}" = 1 ] && host_only=1

need=()
want() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' || need+=("$1"); }

# Host build and tests.
for p in cmake make g++ clang libclang-rt-14-dev googletest libgtest-dev; do want "$p"; done
# Cross-build, Wine with its 32-bit part, virtual X server, Japanese locale and font, readers for the tests.
if [ $host_only = 0 ]; then
  for p in g++-mingw-w64-i686 wine wine32:i386 wine64 xvfb xdotool x11-apps imagemagick locales \
           fonts-ipafont-gothic fonts-wine liblnk-utils python3-pefile icoutils zip unzip osslsigncode openssl \
           python3-yaml strace; do want "$p"; done
  # npm for the workflow linter: Debian's, unless a Node.js of another
  # source (whose package conflicts with Debian's npm) brings its own.
  command -v npm >/dev/null 2>&1 || want npm
fi

if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "install-deps: missing packages: ${need[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "install-deps: installing ${need[*]} (a few minutes)"
  export DEBIAN_FRONTEND=noninteractive
  case " ${need[*]} " in *":i386"*)
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386 ;;
  esac
  lq_run apt-get update -qq
  lq_run --out /dev/null apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

if [ $host_only = 0 ] && ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf8$'; then
  if [ "$(id -u)" != 0 ]; then
    echo "install-deps: the ja_JP.UTF-8 locale is missing (run as root to make it)" >&2
    exit 1
  fi
  sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
  lq_run --out /dev/null locale-gen
fi

# The CI workflow's linter, a fixed version, once for the machine (every
# copy of the sources a release test makes runs this script), where the
# release tests look for it.
action_validator=${XDG_CACHE_HOME:-$HOME/.cache}/lq_setup/action-validator-0.6.0
if [ $host_only = 0 ] && [ ! -x "$action_validator/node_modules/.bin/action-validator" ]; then
  echo "install-deps: installing the workflow linter @action-validator/cli into $action_validator"
  mkdir -p "$action_validator"
  lq_run --out /dev/null npm install --no-audit --no-fund --prefix "$action_validator" @action-validator/cli@0.6.0
fi

# A package can be installed and its command still not be found (PATH, a
# removed alternative): each command by name, with what needs it.
commands=(
  "host sanitize: cmake make g++"
  "fuzz: clang clang++"
)
if [ $host_only = 0 ]; then
  commands+=(
    "wine-tests windows: i686-w64-mingw32-g++-posix i686-w64-mingw32-gcc-posix i686-w64-mingw32-g++-win32 i686-w64-mingw32-gcc-win32 i686-w64-mingw32-windres"
    "wine-tests windows run.sh: wine wineboot wineserver winepath Xvfb xdotool iconv setsid timeout"
    "windows run.sh: lnkinfo import"
    "windows: wrestool zip unzip osslsigncode openssl npm script strace"
  )
fi
missing=0
for row in "${commands[@]}"; do
  for c in ${row#*: }; do
    if ! command -v "$c" >/dev/null 2>&1; then
      echo "install-deps: $c is missing (${row%%: *} need it), though its package is installed: is it on PATH?" >&2
      missing=1
    fi
  done
done
# The executable file check and the benchmark use Debian's own Python,
# where python3-pefile installs the module.
if [ $host_only = 0 ] && ! /usr/bin/python3 -c 'import pefile' 2>/dev/null; then
  echo "install-deps: /usr/bin/python3 cannot import pefile (windows needs it), though python3-pefile is installed" >&2
  missing=1
fi
exit $missing
