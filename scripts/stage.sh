#!/usr/bin/env bash
# Lays out the runnable program folder: stage.sh SOURCE_DIR APP_DIR.
# Data that lives in the folder (ini files, logs, the embedded database, templates edited
# by the receipt setup) is never replaced: resources are copied only when missing. A report
# template still as an earlier version of the project shipped it (nobody edited it) is brought
# up to date; that is told from the checkout's history, and without one it is kept.
# The browser client is code, not data, so a newer copy replaces an older one.
set -euo pipefail
src=$1; app=$2
mkdir -p "$app"
declare -A shipped=()
if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
  while read -r old new path; do
    shipped["$path $old"]=1; shipped["$path $new"]=1
  done < <(git -C "$src" log --format= --raw --no-abbrev -- resources/files/Reports 2>/dev/null |
             awk -F'\t' '{ split($1, a, " "); print a[3], a[4], $2 }')
fi
if [ -d "$src/resources" ]; then
  while IFS= read -r -d '' f; do
    f=${f#./}
    if [ ! -e "$app/$f" ]; then
      mkdir -p "$app/$(dirname "$f")"
      cp -p "$src/resources/$f" "$app/$f"
    elif [[ $f == files/Reports/* ]] && ! cmp -s "$src/resources/$f" "$app/$f" &&
         [ -n "${shipped["resources/$f $(git hash-object "$app/$f")"]:-}" ]; then
      cp -p "$src/resources/$f" "$app/$f.tmp-stage" && mv -f "$app/$f.tmp-stage" "$app/$f"
    fi
  done < <(cd "$src/resources" && find . -type f -print0)
fi
if [ -d "$src/platform/web/client" ]; then
  mkdir -p "$app/client"
  cp -r -u -p "$src/platform/web/client/." "$app/client/"
fi
