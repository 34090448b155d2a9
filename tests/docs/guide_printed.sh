#!/usr/bin/env bash
# tests/docs/guide_printed.sh SOURCE WORK: Anleitung.html printed to PDF by
# headless Chromium, as an office prints it: every line of every code block
# is on the pages whole, wrapped where it is longer than the page is wide,
# not cut at the page's or the block's edge. The text is read back from the
# pages with Ghostscript, which leaves out what the printout cuts off.
set -euo pipefail
source=$1
work=$2
rm -rf "$work"
mkdir -p "$work/profile"
"$source/scripts/guide" html "$source/docs/anleitung.md" >"$work/Anleitung.html"
browser=$(command -v chromium || command -v chromium-browser || true)
for tool in "$browser" gs; do
  if [ -z "$tool" ] || ! command -v "$tool" >/dev/null; then
    echo "no ${tool:-chromium}: scripts/install-packages installs it" >&2
    exit 1
  fi
done
timeout 90 "$browser" --headless --no-sandbox --disable-gpu --disable-background-networking \
  --disable-component-update --disable-sync --no-first-run --user-data-dir="$work/profile" \
  --proxy-server=127.0.0.1:9 --no-pdf-header-footer --print-to-pdf="$work/Anleitung.pdf" \
  "file://$work/Anleitung.html" >/dev/null 2>&1
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -dTextFormat=0 \
  -sOutputFile="$work/pages.xml" "$work/Anleitung.pdf"
python3 - "$work/Anleitung.html" "$work/pages.xml" <<'PY'
import html
import re
import sys

page, pages = (open(path, encoding="utf-8").read() for path in sys.argv[1:3])
lines = [html.unescape(re.sub(r"<[^>]+>", "", line))
         for block in re.findall(r"<pre>(.*?)</pre>", page, re.S) for line in block.split("\n")]
lines = [line for line in lines if line.strip()]
# The code font's characters, page by page, row by row, left to right.
printed = []
for one_page in pages.split("<page>")[1:]:
    rows = {}
    for span in re.finditer(r'<span bbox="(\d+) (\d+) \d+ \d+" font="[^"]*Mono[^"]*"[^>]*>(.*?)</span>',
                            one_page, re.S):
        text = "".join(html.unescape(c) for c in re.findall(r'c="([^"]*)"', span.group(3)))
        rows.setdefault(int(span.group(2)), []).append((int(span.group(1)), text))
    printed += ["".join(text for _, text in sorted(row)) for _, row in sorted(rows.items())]
# A wrapped line goes on in the next row; spaces at the wrap may go.
flat = re.sub(r"\s+", "", "".join(printed))
cut = [line for line in lines if re.sub(r"\s+", "", line) not in flat]
pdf_pages = pages.count("<page>")
if not lines or not printed:
    sys.exit("Anleitung.pdf: %d code lines, %d printed rows in code font" % (len(lines), len(printed)))
for line in cut:
    print("Anleitung.pdf: cut when printed: %s" % line, file=sys.stderr)
if cut:
    sys.exit(1)
print("Anleitung.pdf: %d pages, all %d code lines whole" % (pdf_pages, len(lines)))
PY
