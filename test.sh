#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test; failures are printed in full.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/ensure-packages.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORZEL_TESTS=ON -DVORZEL_SANITIZE=ON >/dev/null
cmake --build build-test -j "$(nproc)"
cd build-test
ctest --output-on-failure -j "$(nproc)" "$@"
