"""Writes the code blocks of one README section as files: each block is saved under the first
name in backticks that looks like a file name (report.cpp, CMakeLists.txt) in the text between
it and the block before it.

usage: readme_files.py README SECTION-TITLE FOLDER
"""
import os
import re
import sys

readme, title, folder = sys.argv[1:4]
text = open(readme, encoding="utf-8").read()
start = text.index("### " + title + "\n")
following = re.search(r"\n###? ", text[start + 1:])  # the next section, at either level
section = text[start:start + 1 + following.start() if following else len(text)]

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
