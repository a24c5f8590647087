"""Writes the code blocks of one section of a page (a heading of any level) as files: each
block is saved under the first name in backticks that looks like a file name (report.cpp,
CMakeLists.txt) in the text between it and the block before it.

usage: readme_files.py PAGE SECTION-TITLE FOLDER
"""
import os
import re
import sys

readme, title, folder = sys.argv[1:4]
text = open(readme, encoding="utf-8").read()
# The section runs from its heading to the next heading of its level or above; a line in a code
# block (a comment that starts with "#") is no heading.
lines = text.splitlines(keepends=True)
level = start = None
in_code = False
section = []
for line in lines:
    if line.startswith("```"):
        in_code = not in_code
    heading = None if in_code else re.match(r"(#+) (.*)\n", line)
    if start is None:
        if heading and heading.group(2) == title:
            level, start = len(heading.group(1)), True
    elif heading and len(heading.group(1)) <= level:
        break
    if start:
        section.append(line)
if start is None:
    sys.exit(f"{readme}: no section \"{title}\"")
section = "".join(section)

os.makedirs(folder, exist_ok=True)
written = 0
for prose, code in re.findall(r"(.*?)```[a-z]*\n(.*?)```\n", section, re.S):
    names = re.findall(r"`([\w.-]+\.\w+)`", prose)
    if not names:
        sys.exit(f"{readme}: a code block of \"{title}\" has no file name before it")
    with open(os.path.join(folder, names[0]), "w", encoding="utf-8") as out:
        out.write(code)
    written += 1
if written == 0:
    sys.exit(f"{readme}: \"{title}\" has no code blocks")
