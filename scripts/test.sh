#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the C++ tests through CTest (on
# SQLite, and on PostgreSQL in a throwaway cluster this script starts when none is given),
# then the browser tests in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
bash scripts/build.sh

if [ -z "${TORVANE_TEST_PG:-}" ]; then
  eval "$(bash scripts/pg-throwaway.sh start)"
  trap 'bash scripts/pg-throwaway.sh stop "$TORVANE_PG_DIR"' EXIT
fi

status=0
(cd build && ctest --no-tests=error --output-on-failure -j "$(nproc)" --timeout 600) || status=$?

if [ -f tests/e2e/package.json ] && ls tests/e2e/*.test.mjs >/dev/null 2>&1; then
  (cd tests/e2e && { [ -d node_modules ] || npm ci --no-audit --no-fund; } && \
     TORVANE_APP_DIR="$PWD/../../build/app" node --test --test-concurrency=2 ./*.test.mjs) || status=$?
fi
exit $status
