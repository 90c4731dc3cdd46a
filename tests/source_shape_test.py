#!/usr/bin/env python3
"""The shape of the program's source, as the guide describes it: each
platform's system headers only in its own folder, no two files that include
each other's headers, and no function of the program over 80 lines. The
source is clang-formatted, so a function at namespace scope starts at the
first column and ends at a line that is a lone closing brace."""

import os
import re
import sys
import unittest

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..")
SRC = os.path.join(SOURCE, "src")
LONGEST_FUNCTION = 80
INCLUDE = re.compile(r'^#include [<"]([^>"]+)[>"]', re.M)


def program_files():
    for folder, _, names in os.walk(SRC):
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                yield os.path.relpath(os.path.join(folder, name), SRC)


def text_of(relative):
    with open(os.path.join(SRC, relative), encoding="utf-8") as file:
        return file.read()


def stem(relative):
    """A file's header and source are one unit: foo.h and foo.cpp."""
    return os.path.splitext(os.path.basename(relative))[0]


def functions(text):
    """(first line, length, signature) of each namespace-scope function."""
    lines = text.split("\n")
    start = None
    opened = False
    for number, line in enumerate(lines, 1):
        if start is None:
            if (line[:1].isalpha() and not line.endswith(";") and
                    not re.match(r"(namespace|struct|enum|class|extern|using"
                                 r"|template|constexpr|const)\b", line)):
                start, opened = number, False
            else:
                continue
        if not opened:
            if line.endswith("{"):
                opened = True
            elif line.endswith(";"):  # a declaration over several lines
                start = None
        elif line == "}":
            yield start, number - start + 1, lines[start - 1]
            start = None


class SourceShape(unittest.TestCase):
    def test_system_headers_stay_in_their_platform_folder(self):
        for relative in program_files():
            includes = INCLUDE.findall(text_of(relative))
            folder = relative.split(os.sep)[0]
            for header in includes:
                if header in ("windows.h", "ddeml.h", "shellapi.h",
                              "shlwapi.h", "io.h"):
                    self.assertEqual(folder, "win32", f"{relative}: {header}")
                if header.startswith(("gio/", "glib")):
                    self.assertEqual(folder, "posix", f"{relative}: {header}")

    def test_no_two_files_include_each_other(self):
        uses = {}
        for relative in program_files():
            if relative.endswith("_test.cpp"):
                continue
            own = stem(relative)
            headers = {stem(h) for h in INCLUDE.findall(text_of(relative))
                       if h.endswith(".h")}
            uses.setdefault(own, set()).update(headers - {own})
        for unit, used in sorted(uses.items()):
            for other in sorted(used):
                self.assertNotIn(unit, uses.get(other, set()),
                                 f"{unit} and {other} include each other")

    def test_no_function_is_longer_than_the_limit(self):
        for relative in program_files():
            if relative.endswith("_test.cpp"):
                continue
            for first, length, signature in functions(text_of(relative)):
                self.assertLessEqual(
                    length, LONGEST_FUNCTION,
                    f"{relative}:{first}: {signature.strip()}")

    def test_the_length_check_sees_a_long_function(self):
        body = "\n".join(["  Step();"] * LONGEST_FUNCTION)
        long_one = f"void Long(int a,\n          int b) {{\n{body}\n}}\n"
        found = list(functions("#include <x>\n\n" + long_one))
        self.assertEqual([(f, n) for f, n, _ in found],
                         [(3, LONGEST_FUNCTION + 3)])


if __name__ == "__main__":
    unittest.main()
