#!/usr/bin/env python3
"""tests/docs/guide_as_text.py SOURCE: the guide's German quoting, and
LIESMICH.txt as scripts/guide writes it for Notepad.

- Running text quotes with „…“ only, each „ closed in its paragraph; code
  and commands keep their own quotes.
- LIESMICH.txt keeps no Markdown marks, and lists the sections up front.
- A line of LIESMICH.txt that starts with a number is a step or a section of
  the guide with that number, never a "Version 8" or "Windows 8.1" broken at
  the end of a line.
- Code with a space in it (a command, a line of output) is quoted in
  LIESMICH.txt, so it does not run into the prose.
Fails naming every place.
"""
import re
import subprocess
import sys

source = sys.argv[1]
guide_path = f"{source}/docs/anleitung.md"
with open(guide_path, encoding="utf-8") as f:
    guide = f.read()
text = subprocess.run([f"{source}/scripts/guide", "text", guide_path], check=True,
                      capture_output=True).stdout.decode("utf-8")
problems = []

# The guide's running text: without fenced code, paragraph by paragraph.
prose = re.sub(r"^```.*?^```", "", guide, flags=re.S | re.M)
for paragraph in re.split(r"\n\s*\n", prose):
    words = re.sub(r"`[^`]*`", "", paragraph)
    where = " ".join(paragraph.split())[:70]
    if '"' in words:
        problems.append(f"straight quotes, not „…“: {where}")
    # „ opens and “ closes; a quotation may hold a quoted word, as the window's
    # own text „… Bitte „Konvertieren“ klicken.“ does.
    depth = 0
    for mark in re.findall("[„“]", words):
        depth += 1 if mark == "„" else -1
        if depth < 0:
            break
    if depth != 0:
        problems.append(f"„ and “ do not pair: {where}")

lines = text.splitlines()
for number, line in enumerate(lines, 1):
    if re.search(r"^#|`|\*\*|^\||!\[", line):
        problems.append(f"LIESMICH.txt:{number}: Markdown marks: {line}")

headings = re.findall(r"^## +(.+)$", guide, flags=re.M)
contents = [line.strip() for line in lines[lines.index("Inhalt") + 2:]] if "Inhalt" in lines else []
if contents[:len(headings)] != [h.replace("`", "") for h in headings]:
    problems.append(f"LIESMICH.txt: no table of contents listing {headings}")

# Steps and sections of the guide as (number, first word).
numbered = {(n, re.sub(r"[`*]", "", word))
            for n, word in re.findall(r"^\s*(?:#+\s+)?(\d+)\.\s+(\S+)", prose, flags=re.M)}
for number, line in enumerate(lines, 1):
    if line.startswith("    "):  # code
        continue
    start = re.match(r"^\s*(\d[\d.]*)(\s+(\S+))?", line)
    if start and (start.group(1).rstrip("."), start.group(3) or "") not in numbered:
        problems.append(f"LIESMICH.txt:{number}: starts with a number that is no step: {line}")

flat = " ".join(text.split())
for code in re.findall(r"`([^`]*)`", prose):
    code = " ".join(code.split())
    if " " not in code:
        continue
    if f"„{code}“" not in flat and f'"{code}"' not in flat:
        problems.append(f"LIESMICH.txt: command not quoted: {code}")

if problems:
    print(f"{guide_path}:\n  " + "\n  ".join(problems), file=sys.stderr)
    sys.exit(1)
print(f"{len(lines)} lines of LIESMICH.txt, {len(headings)} sections, quotes paired")
