#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building and testing lq_setup.
# Safe to run again: it only asks apt for packages that are not installed yet.
set -euo pipefail

need=()
want() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' || need+=("$1"); }

# Host build and tests.
for p in cmake make g++ clang libclang-rt-14-dev googletest libgtest-dev; do want "$p"; done
# Cross-build, Wine with its 32-bit part, virtual X server, Japanese locale and font, readers for the tests.
if [ "${LQ_HOST_ONLY:-0}" != 1 ]; then
  for p in g++-mingw-w64-i686 wine wine32:i386 wine64 xvfb xdotool x11-apps imagemagick locales \
           fonts-ipafont-gothic fonts-wine liblnk-utils python3-pefile icoutils zip osslsigncode openssl; do want "$p"; done
fi

if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "install-deps: missing packages: ${need[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  case " ${need[*]} " in *":i386"*)
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386 ;;
  esac
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

if [ "${LQ_HOST_ONLY:-0}" != 1 ] && ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf8$'; then
  sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
