#!/usr/bin/env bash
# Configures and builds everything into build/ and stages build/app/.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TORVANE_JOBS:-$(nproc)}
cmake -S . -B build -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build build -j "$jobs"
