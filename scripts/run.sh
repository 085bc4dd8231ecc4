#!/usr/bin/env bash
# Installs what is missing, builds, stages build/app/ and starts the server there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd build/app
exec ./TorvaneWeb "$@"
