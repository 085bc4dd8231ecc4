#!/usr/bin/env bash
# Lays out the runnable program folder: stage.sh SOURCE_DIR APP_DIR.
# Data that lives in the folder (ini files, logs, the embedded database, templates edited
# by the receipt setup) is never replaced: resources are copied only when missing.
# The browser client is code, not data, so a newer copy replaces an older one.
set -euo pipefail
src=$1; app=$2
mkdir -p "$app"
if [ -d "$src/resources" ]; then
  (cd "$src/resources" && find . -type f -print0) | while IFS= read -r -d '' f; do
    if [ ! -e "$app/$f" ]; then
      mkdir -p "$app/$(dirname "$f")"
      cp -p "$src/resources/$f" "$app/$f"
    fi
  done
fi
if [ -d "$src/platform/web/client" ]; then
  mkdir -p "$app/client"
  cp -r -u -p "$src/platform/web/client/." "$app/client/"
fi
