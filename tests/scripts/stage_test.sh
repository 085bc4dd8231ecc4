#!/usr/bin/env bash
# Staging a newer checkout over a program folder: a template nobody edited is brought up to
# date, one the owner edited and the owner's own files stay, and what is missing is copied.
set -euo pipefail
stage=$1/scripts/stage.sh
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
src=$work/src; app=$work/app
mkdir -p "$src/resources/files/Reports" "$app/files/Reports"
git() { command git -C "$src" -c user.name=t -c user.email=t@t "$@"; }
git init -q
printf 'old A\n' > "$src/resources/files/Reports/A_e.xml"
printf 'old B\n' > "$src/resources/files/Reports/B_e.xml"
git add -A && git commit -qm one
cp "$src/resources/files/Reports/"*.xml "$app/files/Reports/"
printf 'new A\n' > "$src/resources/files/Reports/A_e.xml"
printf 'new B\n' > "$src/resources/files/Reports/B_e.xml"
printf 'new C\n' > "$src/resources/files/Reports/C_e.xml"
git add -A && git commit -qm two
printf 'old B, edited\n' > "$app/files/Reports/B_e.xml"
printf 'mine\n' > "$app/files/Reports/Mine.xml"

bash "$stage" "$src" "$app"

fail=0
expect() { [ "$(cat "$app/files/Reports/$1")" = "$2" ] || { echo "$1: '$(cat "$app/files/Reports/$1")', expected '$2'"; fail=1; }; }
expect A_e.xml 'new A'
expect B_e.xml 'old B, edited'
expect C_e.xml 'new C'
expect Mine.xml 'mine'
[ -z "$(find "$app" -name '*.tmp-stage')" ] || { echo "a temporary file was left"; fail=1; }
exit $fail
