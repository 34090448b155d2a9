#!/usr/bin/env bash
# tests/docs/guide_in_browser.sh SOURCE WORK: Anleitung.html as shipped, shown
# in headless Chromium without network. Every picture loads from inside the
# page, at 96 DPI and at 144 DPI for screens at 150 % (about 1.5 times as
# wide), and shows the window alone in its frame; every link of the table of
# contents and of the text leads to a heading; the table of contents lists
# every section. The page as the browser shows it is saved as
# WORK/Anleitung.png.
set -euo pipefail
source=$1
work=$2
rm -rf "$work"
mkdir -p "$work/profile"
"$source/scripts/guide" html "$source/docs/anleitung.md" >"$work/Anleitung.html"

browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "no chromium: scripts/install-packages installs it" >&2
  exit 1
fi
# A copy that, once loaded, writes what it found into the page: each picture
# with the size of every image it offers (src, srcset, <source> of a
# <picture>), and each link within the page.
cat "$work/Anleitung.html" - >"$work/probe.html" <<'EOF'
<script>
addEventListener("load", async () => {
  const out = [];
  const size = image => image.complete ? image.naturalWidth + "x" + image.naturalHeight : "0x0";
  const load = url => new Promise(done => {
    const image = new Image();
    image.onload = image.onerror = () => done(size(image));
    image.src = url;
  });
  // Each image by itself, in its own pixels; the one the page shows as well.
  for (const [n, image] of [...document.images].entries()) {
    const sizes = [await load(image.getAttribute("src"))];
    // The data: addresses hold commas, so the candidates are told by their density.
    const sources = [image, ...(image.closest("picture")?.querySelectorAll("source") ?? [])];
    const srcset = sources.map(source => source.srcset).join(" ");
    for (const [, url, density] of srcset.matchAll(/(\S+)\s+([\d.]+x)/g)) {
      sizes.push(await load(url) + "@" + density);
    }
    out.push(`picture ${n + 1} ${sizes.join(" ")} shown ${size(image)}`);
  }
  for (const link of document.querySelectorAll('a[href^="#"]')) {
    const id = decodeURIComponent(link.getAttribute("href").slice(1));
    const target = document.getElementById(id);
    const where = link.closest("nav") ? "contents" : "text";
    out.push(`${target && /^H[1-6]$/.test(target.tagName) ? "link" : "broken"} ${where} #${id}`);
  }
  const sections = [...document.querySelectorAll("h2[id], h3[id]")].filter(h => !h.closest("nav"));
  out.push(`sections ${sections.length}`);
  const probe = document.createElement("pre");
  probe.id = "probe";
  probe.textContent = out.join("\n");
  document.body.append(probe);
});
</script>
EOF
chrome=("$browser" --headless --no-sandbox --disable-gpu --disable-background-networking
        --disable-component-update --disable-sync --no-first-run --user-data-dir="$work/profile"
        --proxy-server=127.0.0.1:9 --virtual-time-budget=10000)
timeout 90 "${chrome[@]}" --dump-dom "file://$work/probe.html" 2>/dev/null >"$work/probe.dom"
timeout 90 "${chrome[@]}" --window-size=1000,1400 --screenshot="$work/Anleitung.png" \
  "file://$work/Anleitung.html" >/dev/null 2>&1
sed -n '/<pre id="probe">/,/<\/pre>/p' "$work/probe.dom" | sed 's/<[^>]*>//g' >"$work/probe.txt"

problems=()
expected=$(grep -cE '^ *!\[[^]]*\]\([^)]+\)$' "$source/docs/anleitung.md")
count=$(grep -c '^picture ' "$work/probe.txt" || true)
if [ "$count" -ne "$expected" ] || [ "$expected" -eq 0 ]; then
  problems+=("the browser found $count pictures, the guide has $expected")
fi
while read -r _ n plain sharp _; do
  if [ "$sharp" = shown ]; then sharp=; fi
  width=${plain%x*}
  if [ "$width" -lt 100 ] || [ "${plain#*x}" -lt 100 ]; then
    problems+=("picture $n did not load: $plain")
  fi
  picture=$(grep -oE '^ *!\[[^]]*\]\([^)]+\)$' "$source/docs/anleitung.md" | sed -n "${n}p" |
    sed 's/.*(\(.*\))$/\1/')
  if [ -z "$sharp" ]; then
    problems+=("picture $n ($picture) offers no 144-DPI image (docs/${picture%.png}-144.png)")
  fi
  if [ -n "$sharp" ]; then
    sharp_width=${sharp%%x*}
    sharp=${sharp%@*}
    # The same window at 144 DPI: about 1.5 times as wide.
    if [ "$sharp_width" -lt $((width * 13 / 10)) ] || [ "$sharp_width" -gt $((width * 17 / 10)) ]; then
      problems+=("picture $n ($picture): $plain at 96 DPI, but $sharp")
    fi
  fi
done < <(grep '^picture ' "$work/probe.txt")
while read -r line; do problems+=("link to no heading: $line"); done < <(grep '^broken ' "$work/probe.txt")
sections=$(sed -n 's/^sections //p' "$work/probe.txt")
listed=$(grep -c '^link contents ' "$work/probe.txt" || true)
if [ -z "$sections" ] || [ "$listed" -ne "$sections" ]; then
  problems+=("the table of contents lists $listed of ${sections:-?} sections")
fi
# Each picture is the window alone, in the frame tests/ui/window_frame draws:
# its edge is one grey line all round, no desktop around it.
while read -r picture; do
  for file in "$source/docs/$picture" "$source/docs/${picture%.png}-144.png"; do
    [ -f "$file" ] || continue
    for edge in North:x1 South:x1 West:1x East:1x; do
      line=$(convert "$file" -gravity "${edge%:*}" -crop "${edge#*:}+0+0" +repage \
        -format '%k %[fx:int(255*p{0,0}.r)],%[fx:int(255*p{0,0}.g)],%[fx:int(255*p{0,0}.b)]' info:)
      if [ "$line" != "1 111,111,111" ]; then
        problems+=("${file##*/}: no window frame at its ${edge%:*} edge ($line)")
      fi
    done
  done
done < <(grep -oE '^ *!\[[^]]*\]\([^)]+\)$' "$source/docs/anleitung.md" | sed 's/.*(\(.*\))$/\1/')
# The screenshot shows a page, not a blank or an error.
colours=$(convert "$work/Anleitung.png" -format %k info:)
if [ "$colours" -lt 50 ]; then
  problems+=("$work/Anleitung.png: $colours colours, no page")
fi

cat "$work/probe.txt"
if [ ${#problems[@]} -gt 0 ]; then
  printf 'Anleitung.html: %s\n' "${problems[@]}" >&2
  exit 1
fi
links=$(grep -c '^link ' "$work/probe.txt" || true)
echo "Anleitung.html: $count pictures loaded, $links links lead to headings," \
  "screenshot $work/Anleitung.png ($colours colours)"
