#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it: ./run.sh [project file]
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/ensure-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
exec ./build/bin/vorzel "$@"
