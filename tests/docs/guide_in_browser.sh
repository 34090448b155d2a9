#!/usr/bin/env bash
# tests/docs/guide_in_browser.sh SOURCE WORK: the guide as shipped. Anleitung.html
# is shown in headless Chromium, which saves WORK/Anleitung.png; every picture
# in it has to load from inside the page. LIESMICH.txt keeps no Markdown marks.
set -euo pipefail
source=$1
work=$2
rm -rf "$work"
mkdir -p "$work/profile"
"$source/scripts/guide" html "$source/docs/anleitung.md" >"$work/Anleitung.html"
"$source/scripts/guide" text "$source/docs/anleitung.md" >"$work/LIESMICH.txt"

browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "no chromium: scripts/install-packages installs it" >&2
  exit 1
fi
# A copy that writes what each picture loaded as into the page once all loaded.
{
  cat "$work/Anleitung.html"
  echo '<script>addEventListener("load", () => { document.body.dataset.pictures ='
  echo '  [...document.images].map(i => i.complete ? i.naturalWidth + "x" + i.naturalHeight : "0x0").join(" "); });</script>'
} >"$work/probe.html"
chrome=("$browser" --headless --no-sandbox --disable-gpu --disable-background-networking
        --disable-component-update --disable-sync --no-first-run --user-data-dir="$work/profile"
        --virtual-time-budget=5000)
# No network: the page has to be whole by itself.
dom=$(timeout 60 "${chrome[@]}" --dump-dom --proxy-server=127.0.0.1:9 "file://$work/probe.html" 2>/dev/null)
timeout 60 "${chrome[@]}" --window-size=1000,1400 --screenshot="$work/Anleitung.png" \
  "file://$work/Anleitung.html" >/dev/null 2>&1

expected=$(grep -cE '^ *!\[[^]]*\]\([^)]+\)$' "$source/docs/anleitung.md")
pictures=$(sed -n 's/.*data-pictures="\([^"]*\)".*/\1/p' <<<"$dom")
echo "pictures: $pictures"
count=$(wc -w <<<"$pictures")
if [ "$count" -ne "$expected" ] || [ "$expected" -eq 0 ]; then
  echo "the browser found $count pictures, the guide has $expected" >&2
  exit 1
fi
for size in $pictures; do
  if [ "${size%x*}" -lt 100 ] || [ "${size#*x}" -lt 100 ]; then
    echo "a picture did not load: $size" >&2
    exit 1
  fi
done
# The screenshot shows a page, not a blank or an error.
colours=$(convert "$work/Anleitung.png" -format %k info:)
if [ "$colours" -lt 50 ]; then
  echo "$work/Anleitung.png: $colours colours, no page" >&2
  exit 1
fi
if grep -nE '^#|`|\*\*|^\||!\[' "$work/LIESMICH.txt" >&2; then
  echo "LIESMICH.txt keeps Markdown marks" >&2
  exit 1
fi
echo "Anleitung.html: $count pictures loaded, screenshot $work/Anleitung.png ($colours colours)"
