#!/usr/bin/env python3
"""A private Wine prefix on a virtual display, shared by the end-to-end tests
of one build directory.

    winebed.py setup DIR     make a fresh prefix, start Xvfb and a wineserver
    winebed.py cleanup DIR   stop what setup started

Tests open the bed with Bed(DIR). Everything the tests install lives under
the prefix's drive C, addressed by a path relative to it ("viewers/x.exe").
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

# The program's own texts, as the tests expect them.
USAGE = ("usage:\t{name} [options] [drive:]<pdfpath>\n"
         "options:\n"
         "\t-d destination (go to named dest. Surround in quotes if spaces "
         "embedded)\n"
         "\t-p page : (go to page)\n")
NOT_FOUND = "'{}' not found or Adobe Acrobat or Reader not installed.\n"

BASE_ENV = {
    "WINEDEBUG": "-all",
    # No Mono or Gecko installer dialogs, and the host's menus and file
    # associations stay out of the prefix.
    "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
    "LC_ALL": "C",
}


def _env(root, display):
    env = {k: v for k, v in os.environ.items() if not k.startswith("WINE")}
    env.update(BASE_ENV)
    env["WINEPREFIX"] = str(Path(root) / "prefix")
    env["DISPLAY"] = display
    return env


def _is_our_xvfb(pid):
    try:
        return b"Xvfb" in Path(f"/proc/{pid}/cmdline").read_bytes()
    except OSError:
        return False


def _stop_xvfb(state):
    pid = state.get("xvfb_pid")
    if pid and _is_our_xvfb(pid):
        os.kill(pid, signal.SIGTERM)
        for _ in range(50):
            if not _is_our_xvfb(pid):
                break
            time.sleep(0.1)


def _reg(env, *args):
    subprocess.run(["wine", "reg", *args], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def setup(root):
    root = Path(root).resolve()  # Wine wants an absolute prefix
    state_file = root / "state.json"
    if state_file.exists():
        cleanup(root)
    shutil.rmtree(root, ignore_errors=True)
    root.mkdir(parents=True)

    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp", "-screen",
         "0", "1280x1024x24"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        display = ":" + pipe.readline().strip()
    state = {"display": display, "xvfb_pid": xvfb.pid}
    state_file.write_text(json.dumps(state))

    env = _env(root, display)
    (root / "prefix").mkdir()
    # Kept running between tests, so that each program starts quickly; its
    # output must not hold the caller's pipes open.
    subprocess.run(["wineserver", "-p"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Plain wineboot: the prefix initialises itself on first use, and "-i"
    # on top of that leaves a second services.exe that stalls COM by 10 s.
    subprocess.run(["wineboot"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Wine maps .pdf to its browser launcher; the tests set their own.
    _reg(env, "delete", r"HKCR\.pdf", "/f")
    _reg(env, "add", r"HKCR\.txt", "/ve", "/d", "txtfile", "/f")
    _reg(env, "add", r"HKCR\txtfile\shell\open\command", "/ve", "/d",
         'notepad.exe "%1"', "/f")
    # A crashing viewer must not leave a dialog waiting for a click.
    _reg(env, "add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog",
         "/t", "REG_DWORD", "/d", "0", "/f")
    print(f"wine bed ready in {root} on display {display}")


def cleanup(root):
    root = Path(root).resolve()
    try:
        state = json.loads((root / "state.json").read_text())
    except (OSError, ValueError):
        return
    subprocess.run(["wineserver", "-k"], env=_env(root, state["display"]),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _stop_xvfb(state)
    (root / "state.json").unlink(missing_ok=True)
    print(f"wine bed in {root} stopped")


def wait_until(condition, timeout, what):
    """Polls `condition` until it holds; fails saying `what` it never got."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"still not {what} after {timeout} s")
        time.sleep(0.1)


class Result:
    def __init__(self, status, output, seconds):
        self.status = status
        self.output = output  # bytes, as the program wrote them
        self.seconds = seconds

    @property
    def lines(self):
        """The output as text lines, CRLF or LF ended."""
        return self.output.decode("latin-1").replace("\r\n", "\n")


class Bed:
    def __init__(self, root=None):
        self.root = Path(root or os.environ["PDFJUMP_WINEBED"]).resolve()
        state = json.loads((self.root / "state.json").read_text())
        self.display = state["display"]
        self.env = _env(self.root, self.display)
        self.drive_c = self.root / "prefix" / "drive_c"

    # Paths: `rel` is relative to drive C, with forward slashes.
    def host(self, rel):
        return self.drive_c / rel

    @staticmethod
    def win(rel):
        return "C:\\" + rel.replace("/", "\\")

    def reg(self, *args):
        _reg(self.env, *args)

    def associate(self, extension, command, progid="pdfjumptest.document"):
        """Makes `command` the open command of files ending in `extension`."""
        self.reg("add", "HKCR\\" + extension, "/ve", "/d", progid, "/f")
        self.reg("add", "HKCR\\" + progid + r"\shell\open\command", "/ve",
                 "/d", command, "/f")

    def dissociate(self, extension):
        subprocess.run(["wine", "reg", "delete", "HKCR\\" + extension, "/f"],
                       env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def write(self, rel, data=b"%PDF-1.4\n%%EOF\n"):
        path = self.host(rel)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data if isinstance(data, bytes) else data.encode())
        return path

    def run(self, exe, args, cwd="docs", stdout_file=None, timeout=120):
        """Runs a Windows program (host path) with `args` in C:\\<cwd>."""
        workdir = self.host(cwd)
        workdir.mkdir(parents=True, exist_ok=True)
        out = open(stdout_file, "wb") if stdout_file else None
        started = time.monotonic()
        try:
            proc = subprocess.run(["wine", str(exe), *args], env=self.env,
                                  cwd=workdir, stdout=out or subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, timeout=timeout)
        finally:
            if out:
                out.close()
        output = Path(stdout_file).read_bytes() if out else proc.stdout
        return Result(proc.returncode, output, time.monotonic() - started)

    def install(self, source, rel):
        """Copies a program into the prefix; gives its Windows path."""
        target = self.host(rel)
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source, target)
        return self.win(rel)


class StandIn:
    """A stand-in viewer installed at `rel`, logging each start beside itself."""

    def __init__(self, bed, source, rel, stay_ms=0):
        self.bed = bed
        self.rel = rel
        self.windows_path = bed.install(source, rel)
        self.log = bed.host(rel + ".log")
        self.log.unlink(missing_ok=True)
        bed.host(rel + ".stay").write_text(str(stay_ms))

    def starts(self):
        """One dict per start: pid, tick, created (ms), cmdline, args, argw,
        cwd, exit."""
        records = []
        pids = {}
        if not self.log.exists():
            return records
        text = self.log.read_bytes().decode("ascii")
        # A start still being written shows from its last whole line.
        for line in text[:text.rfind("\n") + 1].splitlines():
            word, _, rest = line.partition(" ")
            if word == "start":
                pid, tick = rest.split()
                record = {"pid": pid, "tick": int(tick), "args": [],
                          "argw": [], "exit": None}
                pids[pid] = record
                records.append(record)
            elif word == "created":
                records[-1]["created"] = int(rest)
            elif word == "exit":
                pid, tick = rest.split()
                pids[pid]["exit"] = int(tick)
            else:
                value = b"" if rest == "-" else bytes.fromhex(rest)
                if word == "arg":
                    records[-1]["args"].append(value)
                elif word == "argw":
                    records[-1]["argw"].append(value)
                else:
                    records[-1][word] = value
        return records

    def wait_until_ended(self, timeout=20):
        """Waits until every start has logged its exit."""
        wait_until(lambda: all(r["exit"] is not None for r in self.starts()),
                   timeout, f"{self.rel} ended")


if __name__ == "__main__":
    commands = {"setup": setup, "cleanup": cleanup}
    if len(sys.argv) != 3 or sys.argv[1] not in commands:
        sys.exit("usage: winebed.py setup|cleanup DIR")
    commands[sys.argv[1]](sys.argv[2])
