#!/usr/bin/env python3
"""The Debian package, made afresh by CPack from this build: what it holds
and depends on, lintian's verdict, and, installed with apt-get as a user
installs it, /usr/bin/pdfjump opening a document at its page in a real
viewer, its manual page, its completions in bash, zsh and fish, and its
removal, which leaves no file behind.

Installing needs root; those cases skip themselves otherwise. Test runs in
other trees on the same machine take turns through a lock that all of them
share, and a pdfjump package that was installed before the test is left
alone: the test then fails rather than remove it."""

import fcntl
import os
import shutil
import subprocess
import time
import unittest
from pathlib import Path

import completions
from desktop import Desktop, become_subreaper

BUILD = Path(os.environ["PDFJUMP_BUILD_DIR"])
CPACK = os.environ["PDFJUMP_CPACK"]
VERSION = os.environ["PDFJUMP_VERSION"]
LOCK = Path("/run/lock/pdfjump-deb-test.lock")
# Debian's places for each file.
CONTENTS = {
    "/usr/bin/pdfjump",
    "/usr/share/man/man1/pdfjump.1.gz",
    "/usr/share/bash-completion/completions/pdfjump",
    "/usr/share/zsh/vendor-completions/_pdfjump",
    "/usr/share/fish/vendor_completions.d/pdfjump.fish",
    "/usr/share/doc/pdfjump/copyright",
    "/usr/share/doc/pdfjump/changelog.gz",
}
ALL_OPTIONS = {"-d", "-p", "-s", "-e", "-c", "-a", "-g", "-h", "--help",
               "--version", "--viewers"}
APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600",
       # A machine that leaves manual pages and documents out of what dpkg
       # installs (as Debian's container images do) still gets this one's.
       "-o", "DPkg::Options::=--path-include=/usr/share/man/man1/pdfjump.*",
       "-o", "DPkg::Options::=--path-include=/usr/share/doc/pdfjump/*"]


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, **kwargs)


def installed():
    result = run(["dpkg-query", "-W", "-f=${Status}", "pdfjump"])
    return result.returncode == 0 and result.stdout.endswith(" installed")


def setUpModule():
    global package
    out = BUILD / "deb_test"
    shutil.rmtree(out, ignore_errors=True)
    subprocess.run([CPACK, "--config", str(BUILD / "CPackConfig.cmake"),
                    "-B", str(out)], check=True, stdout=subprocess.DEVNULL)
    arch = run(["dpkg", "--print-architecture"], check=True).stdout.strip()
    package = out / f"pdfjump_{VERSION}_{arch}.deb"
    # apt reads a local package as its own unprivileged user.
    out.chmod(0o755)


class Package(unittest.TestCase):
    def test_contents_where_debian_puts_them(self):
        listing = run(["dpkg-deb", "-c", str(package)], check=True).stdout
        files = {line.split()[-1][1:] for line in listing.splitlines()
                 if not line.startswith("d")}
        self.assertEqual(files, CONTENTS)
        for line in listing.splitlines():
            self.assertIn(" root/root ", line)

    def test_dependencies_come_from_the_binary(self):
        depends = run(["dpkg-deb", "-f", str(package), "Depends"],
                      check=True).stdout
        names = {part.split()[0] for part in depends.split(",")}
        self.assertLessEqual({"libc6", "libglib2.0-0", "libxcb1", "zlib1g"}, names)

    def test_lintian_finds_no_error_and_no_warning(self):
        result = run(["lintian", "--fail-on", "error,warning",
                      "--tag-display-limit", "0", str(package)])
        self.assertEqual([line for line in result.stdout.splitlines()
                          if line[:2] in ("E:", "W:")], [])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


@unittest.skipUnless(os.geteuid() == 0,
                     "installing the package needs root: run as root")
class Installed(unittest.TestCase):
    def setUp(self):
        become_subreaper()
        LOCK.parent.mkdir(parents=True, exist_ok=True)
        self.lock = open(LOCK, "w")
        self.addCleanup(self.lock.close)
        # Runs from other trees install the same package: one at a time.
        fcntl.lockf(self.lock, fcntl.LOCK_EX)
        if installed():
            self.fail("a pdfjump package is installed already; this test "
                      "installs and removes one, so it leaves that alone")
        self.addCleanup(self.remove_if_installed)

    def remove_if_installed(self):
        if installed():
            run(APT + ["remove", "--purge", "pdfjump"])

    def test_install_use_and_remove(self):
        result = run(APT + ["install", f"./{package.name}"], cwd=package.parent,
                     env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertTrue(installed())
        files = run(["dpkg", "-L", "pdfjump"], check=True).stdout.split("\n")
        self.assertLessEqual(CONTENTS, set(files))

        self.check_version()
        self.check_page_in_a_viewer()
        self.check_manual()
        self.check_completions()

        result = run(APT + ["remove", "--purge", "pdfjump"],
                     env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertFalse(installed())
        left = [path for path in files if path and os.path.lexists(path)
                and not os.path.isdir(path)]
        self.assertEqual(left, [])
        self.assertFalse(os.path.lexists("/usr/share/doc/pdfjump"))

    def check_version(self):
        result = run(["/usr/bin/pdfjump", "--version"])
        self.assertEqual((result.stdout, result.returncode),
                         (f"pdfjump {VERSION}\n", 0))

    def check_page_in_a_viewer(self):
        with Desktop("/usr/bin/pdfjump") as desk:
            desk.set_default("mupdf.desktop")
            desk.write_sample("sample.pdf")
            started = time.monotonic()
            process = desk.start(["-p", "3", "sample.pdf"])
            seen, shown = desk.wait_for_page(3)
            result = desk.finish(process, started)
            self.assertEqual((result.text, result.status), ("Page: 3\n", 0))
            self.assertIsNotNone(seen, f"mupdf shows page {shown}, not 3")

    def check_manual(self):
        env = dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH="100",
                   LC_ALL="C.UTF-8")
        where = run(["man", "-w", "pdfjump"], env=env)
        self.assertEqual(where.stdout.strip(),
                         "/usr/share/man/man1/pdfjump.1.gz")
        page = run(["man", "pdfjump"], env=env)
        self.assertEqual(page.returncode, 0, page.stderr)
        self.assertIn("pdfjump - show a PDF document", page.stdout)
        self.assertIn("\nOPTIONS\n", page.stdout)

    def check_completions(self):
        # Each shell left to find the completion where it looks by default.
        home = Path(package.parent)
        registration, answers = completions.bash(["pdfjump -"], home)
        self.assertEqual(registration, "complete -F _pdfjump pdfjump")
        self.assertEqual(answers[0][0], ALL_OPTIONS, "bash")
        self.assertEqual(completions.zsh(["pdfjump -"], home)[0][0],
                         ALL_OPTIONS, "zsh")
        self.assertEqual(completions.fish(["pdfjump -"], home)[0],
                         ALL_OPTIONS, "fish")


if __name__ == "__main__":
    unittest.main()
