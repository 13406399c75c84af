#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs every
# test layer. Stops at the first layer that fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

echo "== host: unit tests on the stand-in"
cmake --preset host >/dev/null
cmake --build --preset host -j "$jobs"
ctest --preset host -j "$jobs"

echo "== sanitize: the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

echo "== fuzz: path.js escaping under libFuzzer, bounded in time"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz

echo "== wine-tests: the same unit tests cross-built, against Windows itself under Wine"
cmake --preset wine-tests >/dev/null
cmake --build --preset wine-tests -j "$jobs"
ctest --preset wine-tests

echo "== windows: lq_setup.exe cross-built, and end to end under Wine in the Japanese locale"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
ctest --preset windows
