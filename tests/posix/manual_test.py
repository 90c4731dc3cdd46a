#!/usr/bin/env python3
"""The manual page: groff and man build it without a warning, it has the
sections a manual page has, and it explains every option that the program's
own usage names, and the version it was built as."""

import os
import re
import subprocess
import unittest

MANUAL = os.environ["PDFJUMP_MANUAL"]
PDFJUMP = os.environ["PDFJUMP_EXE"]
VERSION = os.environ["PDFJUMP_VERSION"]
SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "VIEWERS",
            "EXIT STATUS",
            "ENVIRONMENT", "FILES", "EXAMPLES", "SEE ALSO"]


def rendered():
    """The page as man shows it, plain text, lines as wide as need be."""
    env = dict(os.environ, MANWIDTH="250", MANPAGER="cat", PAGER="cat",
               LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    result = subprocess.run(["man", "-l", MANUAL], env=env, check=True,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return result.stdout.decode()


def sections(text):
    """Section name -> its text."""
    found, name = {}, None
    for line in text.splitlines():
        if re.fullmatch(r"[A-Z][A-Z ]+", line):
            name = line
            found[name] = ""
        elif name:
            found[name] += line + "\n"
    return found


class Manual(unittest.TestCase):
    def test_groff_and_man_build_it_without_a_warning(self):
        for command in (["groff", "-man", "-ww", "-z", MANUAL],
                        ["man", "--warnings", "-l", MANUAL]):
            with self.subTest(command=command[0]):
                result = subprocess.run(
                    command, stdout=subprocess.DEVNULL,
                    stderr=subprocess.PIPE,
                    env=dict(os.environ, MANPAGER="cat", LC_ALL="C.UTF-8"))
                self.assertEqual(result.stderr.decode(), "")
                self.assertEqual(result.returncode, 0)

    def test_sections_in_order(self):
        self.assertEqual(list(sections(rendered())), SECTIONS)

    def test_header_carries_the_version(self):
        text = rendered()
        self.assertRegex(text.splitlines()[0], r"^PDFJUMP\(1\)\s")
        self.assertIn(f"pdfjump {VERSION}", text.splitlines()[-1])

    def test_every_option_of_the_usage_is_explained(self):
        usage = subprocess.run([PDFJUMP], stdout=subprocess.PIPE,
                               check=True).stdout.decode()
        # "\t-d destination (...)": the option and its value's name.
        options = re.findall(r"^\t(-\w) ([^\s(]\S*) ", usage, re.MULTILINE)
        self.assertEqual([o for o, _ in options], ["-d", "-p", "-s", "-e", "-c",
                                                  "-a"])
        found = sections(rendered())
        terms = [line.strip() for line in found["OPTIONS"].splitlines()
                 if re.match(r"^ {7}-", line)]
        for option, value in options:
            with self.subTest(option=option):
                self.assertIn(f"{option} {value}", terms)
                self.assertIn(f"[{option} {value}]", found["SYNOPSIS"])
        self.assertIn("--version", terms)
        self.assertIn("-h, --help", terms)
        self.assertIn("--viewers", terms)
        # The one option without a value.
        self.assertRegex(usage, r"\n\t-g \(")
        self.assertIn("-g", [term.split(" ")[0] for term in terms])
        self.assertIn("[-g]", found["SYNOPSIS"])

    def test_examples_hold_the_editors_settings(self):
        examples = sections(rendered())["EXAMPLES"]
        for setting in ('pdfjump -s "@:?c:ame)" "?am.pdf"',
                        '"-a", "sumatrapdf", "-s", "%LINE%:%TEX%", "%PDF%"',
                        '"pdfjump -s %n:%b %o"',
                        "'-g -a zathura -s @line:@tex @pdf'",
                        "$compiling_cmd = 'pdfjump -c %D';",
                        'pdfjump -e "emacsclient +%l %f" -s 120:intro.tex '
                        'thesis.pdf'):
            with self.subTest(setting=setting):
                self.assertIn(setting, examples)


if __name__ == "__main__":
    unittest.main()
