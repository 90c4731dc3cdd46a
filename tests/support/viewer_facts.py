"""What a jump does in each viewer as the README's tables under "What each
viewer can do" say it: the rows that `pdfjump --viewers` prints for the
viewers installed, and how to read what it printed."""

import os
import re

README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")


def readme_rows(platform):
    """name -> the row's cells (name first), from the README's table "On
    Windows:" or "On Linux" (`platform` "Windows" or "Linux")."""
    with open(README, encoding="utf-8") as file:
        text = file.read()
    section = text[text.index("\n### What each viewer can do\n"):]
    section = section[section.index("\nOn " + platform):]
    rows = {}
    for line in section.splitlines()[1:]:
        if not line.startswith("|"):
            if rows:
                break
            continue
        cells = [cell.strip().replace("`", "")
                 for cell in line.strip("|").split("|")]
        if cells[0].startswith("---") or cells[0] == "viewer":
            continue
        rows[cells[0]] = cells
    return rows


def listed_rows(text):
    """The rows of `pdfjump --viewers`: whether the row is marked, and its
    columns (two blanks or more apart); the legend after them."""
    lines = text.splitlines()
    rows = [(line[:1] == "*", re.split(r" {2,}", line[3:].rstrip()))
            for line in lines if line[:3] in ("   ", "*  ")]
    legend = [line for line in lines if line[:3] not in ("   ", "*  ")]
    return rows, legend
