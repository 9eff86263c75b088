#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; arguments go to Google Benchmark.
set -euo pipefail
cd "$(dirname "$0")"
# Lua's compiler, which the code checker is set against, and the two image libraries the
# effects are set against, are the benchmarks' own needs.
bash scripts/ensure-packages.sh liblua5.4-dev libvips-dev libmagickcore-6.q16-dev
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORZEL_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target vorzel_bench
exec ./build-bench/bin/vorzel_bench "$@"
