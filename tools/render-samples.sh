#!/usr/bin/env bash
# Renders the sample templates with their fixtures into OUT_DIR (PDF, CSV, and PNG pages
# both from the engine and from the PDF through pdftoppm), for people to look at.
# render-samples.sh RENDER_TOOL SOURCE_DIR OUT_DIR
set -euo pipefail
tool=$1; src=$2; out=$3
mkdir -p "$out"
templates="$src/tests/platform/report/templates"
"$tool" --sample-logo "$out/logo.png"
for t in List List_e Receipt Receipt_e; do
  fixture="$templates/${t%_e}.json"
  "$tool" --pictures "$out" "$templates/$t.xml" "$fixture" "$out/$t"
  if command -v pdftoppm >/dev/null; then
    pdftoppm -r 110 -png "$out/$t.pdf" "$out/$t-pdf"
  fi
done
