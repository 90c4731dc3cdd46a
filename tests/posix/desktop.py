"""A private Linux desktop for one test: its own Xvfb, its own home and XDG
directories with a mimeapps.list naming the default viewer, and a way to find
and end every process that a pdfjump run started there.

Every process started through a Desktop carries a token in its environment
that no other process has; the viewers that pdfjump starts in sessions of
their own are found by it, and ended by their process ids. The test process
is made a child subreaper, so those viewers become its children once pdfjump
has ended and are reaped here."""

import ctypes
import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import uuid

import procs
import sample_pdf
import screen
import xvfb
from runs import Result

PR_SET_CHILD_SUBREAPER = 36
STANDIN = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                       "standin_viewer.py")

# What the tests add to a browser's start, never pdfjump: no first-run pages,
# no traffic, a profile of the test's own; Chromium will not run as root
# without --no-sandbox.
BROWSER_STARTS = {
    "chromium": ["/usr/bin/chromium", "--no-sandbox", "--no-first-run",
                 "--no-default-browser-check",
                 "--disable-background-networking",
                 "--disable-component-update", "--disable-sync",
                 "--password-store=basic", "--user-data-dir={profile}"],
    "firefox-esr": ["/usr/lib/firefox-esr/firefox-esr", "-profile",
                    "{profile}"],
}
# Firefox's first-run pages and background work, off.
FIREFOX_PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "startup.homepage_welcome_url": "",
    "startup.homepage_welcome_url.additional": "",
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.policy.firstRunURL": "",
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.auto": False,
    "extensions.update.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
}


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def set_up_module(entries=(), programs=()):
    """A test module's set-up: viewers that outlive pdfjump become our
    children, so that they can be reaped; a module whose desktop entries or
    programs are not installed is skipped."""
    become_subreaper()
    missing = [path for path in
               [f"/usr/share/applications/{entry}" for entry in entries] +
               list(programs) if not os.path.exists(path)]
    if missing:
        raise unittest.SkipTest(f"{', '.join(missing)} not installed: run "
                                "scripts/install-deps.sh")


# The files in the temporary folder by which Qt keys sioyek 2.0's shared
# memory and semaphore (a hash of its own key): a folder that holds them
# from the start can be cleared of what they key before sioyek starts.
_SIOYEK_KEY_HASH = "ebfcadeaedbbebf9fa08a2974bc41f170417abe845cc2dfc496be2f"
QT_KEY_FILES = ("qipc_sharedmemory_" + _SIOYEK_KEY_HASH,
                "qipc_systemsem_" + _SIOYEK_KEY_HASH)


class Desktop:
    def __init__(self, pdfjump):
        self.pdfjump = pdfjump
        self.root = tempfile.mkdtemp(prefix="pdfjump-desktop-")
        self.token = uuid.uuid4().hex
        self.home = os.path.join(self.root, "home")
        self.config = os.path.join(self.root, "config")
        self.data = os.path.join(self.root, "data")
        self.bin = os.path.join(self.root, "bin")
        self.docs = os.path.join(self.root, "docs")
        self.runtime = os.path.join(self.root, "runtime")
        for path in (self.home, self.config, self.bin, self.docs,
                     os.path.join(self.data, "applications")):
            os.makedirs(path)
        os.makedirs(self.runtime, mode=0o700)
        self.standin_log = os.path.join(self.root, "standin.jsonl")
        self.defaults = {}
        self.xvfb = None
        self.bus = None
        self.display = None
        self._start_xvfb()
        self.env = self._environment()

    # -- set-up -----------------------------------------------------------

    def _start_xvfb(self):
        try:
            self.xvfb, self.display = xvfb.start("1024x768x24")
        except RuntimeError:
            self.close()
            raise

    def _environment(self):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("DBUS_", "WAYLAND", "XDG_"))}
        env.update({
            "DISPLAY": self.display,
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "XDG_DATA_HOME": self.data,
            "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_DATA_DIRS": "/usr/local/share:/usr/share",
            "LANG": "C.UTF-8",
            "GDK_BACKEND": "x11",
            "QT_QPA_PLATFORM": "xcb",
            "NO_AT_BRIDGE": "1",
            "PDFJUMP_DESKTOP_TOKEN": self.token,
            "PDFJUMP_STANDIN_LOG": self.standin_log,
        })
        return env

    def start_session_bus(self):
        """A private D-Bus session bus (atril will not start without one);
        the services it activates carry the token too."""
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1",
             "--address=unix:path=" + os.path.join(self.runtime, "bus")],
            env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = (
            self.bus.stdout.readline().decode().strip())

    def use_own_temporary_folder(self):
        """A TMPDIR of the desktop's own: sioyek's instances find each
        other by a socket in the temporary folder, so desktops side by side
        would otherwise share one sioyek."""
        folder = os.path.join(self.root, "tmp")
        os.makedirs(folder, exist_ok=True)
        self.env["TMPDIR"] = folder
        # The files by which Qt keys sioyek's objects exist from the start,
        # and whatever another folder left under the same keys is gone: its
        # files' inodes are reused, and a sioyek that finds such an object
        # takes itself for a second instance and ends without a window.
        for name in QT_KEY_FILES:
            open(os.path.join(folder, name), "a").close()
        self._remove_qt_ipc()

    def freeze_session_bus(self, frozen):
        """Stops the private bus (SIGSTOP), so that it accepts connections
        and never answers, or lets it go on again."""
        os.kill(self.bus.pid, signal.SIGSTOP if frozen else signal.SIGCONT)

    def kill_session_bus(self):
        """Kills the private bus (SIGKILL), as a crash would: every
        connection to it is cut and its socket file stays behind. A new
        one on the same address is start_session_bus again."""
        self.bus.kill()
        self.bus.wait()
        self.bus.stdout.close()

    def bus_names(self):
        """The names that the private bus has owners for (ListNames); None
        when it does not answer within two seconds."""
        try:
            reply = subprocess.run(
                ["gdbus", "call", "--session", "--dest",
                 "org.freedesktop.DBus", "--object-path",
                 "/org/freedesktop/DBus", "--method",
                 "org.freedesktop.DBus.ListNames"],
                env=self.env, stdout=subprocess.PIPE,
                stderr=subprocess.DEVNULL, text=True, timeout=2)
        except subprocess.TimeoutExpired:
            return None
        if reply.returncode != 0:
            return None
        return re.findall(r"'([^']*)'", reply.stdout)

    def set_default(self, desktop_id, mime_type="application/pdf"):
        self.defaults[mime_type] = desktop_id
        with open(os.path.join(self.config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n")
            for mime, entry in sorted(self.defaults.items()):
                f.write(f"{mime}={entry}\n")

    def add_application(self, desktop_id, exec_line, mime_types):
        """A .desktop entry of our own in XDG_DATA_HOME."""
        path = os.path.join(self.data, "applications", desktop_id)
        with open(path, "w") as f:
            f.write("[Desktop Entry]\nType=Application\n"
                    f"Name={desktop_id}\nExec={exec_line}\n"
                    f"MimeType={';'.join(mime_types)};\n")

    def install_standin(self, *names, mime_type="application/pdf",
                        entry=None):
        """The stand-in under each of `names` in a private bin directory;
        the first becomes the default application for `mime_type`, by the
        desktop entry `entry` (standin-NAME.desktop when None). Gives its
        path."""
        for name in names:
            os.symlink(STANDIN, os.path.join(self.bin, name))
        path = os.path.join(self.bin, names[0])
        entry = entry or f"standin-{names[0]}.desktop"
        self.add_application(entry, f"{path} %f", [mime_type])
        self.set_default(entry, mime_type)
        return path

    def install_browser(self, name):
        """Debian's browser `name` as the default PDF viewer, started by a
        test-only wrapper of that name with BROWSER_STARTS and a fresh
        profile. Neither browser's desktop entry lists PDF files; the
        mimeapps.list names it all the same. Gives the wrapper's path."""
        profile = os.path.join(self.root, "profile-" + name)
        os.makedirs(profile)
        if name.startswith("firefox"):
            with open(os.path.join(profile, "user.js"), "w") as f:
                for pref, value in FIREFOX_PREFS.items():
                    f.write(f"user_pref({json.dumps(pref)}, "
                            f"{json.dumps(value)});\n")
        start = [part.format(profile=profile) for part in BROWSER_STARTS[name]]
        wrapper = os.path.join(self.bin, name)
        with open(wrapper, "w") as f:
            f.write("#!/bin/sh\nexec " + " ".join(shlex.quote(part)
                                                  for part in start)
                    + ' "$@"\n')
        os.chmod(wrapper, 0o755)
        entry = f"test-{name}.desktop"
        self.add_application(entry, f"{wrapper} %U", ["text/html"])
        self.set_default(entry)
        return wrapper

    def log_starts(self, *programs):
        """Each of `programs` (names on PATH) found first as a shim in the
        private bin directory that notes its start and runs the real one
        in its place, the process kept: what a run started shows even when
        it ended at once. Count them with starts_logged."""
        self.env["PATH"] = self.bin + os.pathsep + self.env.get(
            "PATH", os.defpath)
        for program in programs:
            real = shutil.which(program)
            shim = os.path.join(self.bin, program)
            with open(shim, "w") as f:
                f.write(f"#!/bin/sh\necho \"$$\" >> "
                        f"{shlex.quote(self._starts_log())}\n"
                        f"exec {shlex.quote(real)} \"$@\"\n")
            os.chmod(shim, 0o755)

    def _starts_log(self):
        return os.path.join(self.root, "starts.log")

    def starts_logged(self):
        """How many starts the shims of log_starts have noted."""
        try:
            with open(self._starts_log()) as f:
                return len(f.readlines())
        except FileNotFoundError:
            return 0

    def install_standin_at(self, length, name="evince"):
        """The stand-in as the default PDF viewer at a full path of exactly
        `length` characters. Gives that path."""
        directory = self.root
        while len(directory) + 1 + len(name) < length:
            step = min(200, length - len(directory) - 2 - len(name))
            directory = os.path.join(directory, "d" * max(step, 1))
        os.makedirs(directory, exist_ok=True)
        path = os.path.join(directory, name)
        if len(path) != length:
            raise ValueError(f"cannot make a path of {length} characters")
        os.symlink(STANDIN, path)
        self.add_application("standin-long.desktop", f"{path} %f",
                             ["application/pdf"])
        self.set_default("standin-long.desktop")
        return path

    def standin_starts(self):
        if not os.path.exists(self.standin_log):
            return []
        with open(self.standin_log, encoding="utf-8") as f:
            return [json.loads(line) for line in f]

    def write_sample(self, name="sample file.pdf", first_label=None):
        """The sample document of coloured pages, in the docs directory."""
        data = sample_pdf.build(first_label)
        with open(os.path.join(self.docs, name), "wb") as f:
            f.write(data)
        return name

    def write(self, name, data=b""):
        with open(os.path.join(self.docs, name), "wb") as f:
            f.write(data)
        return name

    # -- running ----------------------------------------------------------

    def start(self, arguments, extra_env=None):
        """pdfjump on `arguments`, started in the docs directory."""
        env = dict(self.env, **(extra_env or {}))
        return subprocess.Popen([self.pdfjump] + list(arguments),
                                cwd=self.docs, env=env,
                                stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)

    def finish(self, process, started, timeout=30):
        output, _ = process.communicate(timeout=timeout)
        return Result(process.returncode, output, time.monotonic() - started,
                      encoding="utf-8")

    def run(self, arguments, extra_env=None, timeout=30):
        started = time.monotonic()
        return self.finish(self.start(arguments, extra_env), started,
                           timeout)

    # -- what is on the display ---------------------------------------------

    def windows(self):
        """(name, x, y, width, height) of each viewable top-level window."""
        return [(name, x, y, width, height)
                for window, name, x, y, width, height in
                screen.windows(self.display)
                if screen.viewable(self.display, window)]

    def page_shown(self):
        """The sample page that some window shows across its middle, and
        that window's name; (None, None) when no window shows one."""
        image = screen.grab(self.display)
        for name, *box in self.windows():
            page = screen.shown(image, sample_pdf.PAGE_COLOURS, box)
            if page is not None:
                return page, name
        return None, None

    def page_in(self, title):
        """The sample page that the window whose name holds `title` shows
        across its middle; None when no such window shows one."""
        image = screen.grab(self.display)
        for name, *box in self.windows():
            if title in name:
                page = screen.shown(image, sample_pdf.PAGE_COLOURS, box)
                if page is not None:
                    return page
        return None

    def wait_for_page_in(self, title, expected, timeout=20):
        """Polls until the window named with `title` shows page `expected`.
        Gives the monotonic time it was first seen (None when not within
        `timeout` seconds) and the page shown last."""
        deadline = time.monotonic() + timeout
        page = None
        while time.monotonic() < deadline:
            page = self.page_in(title)
            if page == expected:
                return time.monotonic(), page
            time.sleep(0.05)
        return None, page

    def wait_for_page(self, expected, timeout=20):
        """Polls until a window shows page `expected`. Gives the monotonic
        time it was first seen (None when not within `timeout` seconds) and
        the page shown last."""
        deadline = time.monotonic() + timeout
        page = None
        while time.monotonic() < deadline:
            page, _ = self.page_shown()
            if page == expected:
                return time.monotonic(), page
            time.sleep(0.05)
        return None, page

    # -- processes ------------------------------------------------------------

    def processes(self):
        """Pids of live processes that carry this desktop's token, besides
        the ones the Desktop itself started."""
        return procs.find(f"PDFJUMP_DESKTOP_TOKEN={self.token}".encode(),
                          skip={p.pid for p in (self.xvfb, self.bus)
                                if p is not None})

    def session_leaders(self):
        """The processes of the desktop that lead a session of their own."""
        return [pid for pid in self.processes() if os.getsid(pid) == pid]

    def end_processes(self, find=None):
        """Ends every process that carries the token, or that `find` gives,
        by its id: TERM, then KILL for what is left after a second."""
        find = find or self.processes
        pids = find()
        for sig in (signal.SIGTERM, signal.SIGKILL):
            for pid in pids:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + 1.0
            while time.monotonic() < deadline:
                self._reap(pids)
                pids = [pid for pid in pids if pid in find()]
                if not pids:
                    return
                time.sleep(0.05)

    @staticmethod
    def _reap(pids):
        for pid in pids:
            try:
                os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                pass  # not ours to reap: its own parent does that

    def _remove_qt_ipc(self):
        """The System V shared memory and semaphore that Qt keys by files in
        the desktop's temporary folder (ftok(file, 'Q')), which sioyek makes
        and a signal leaves behind: a later desktop whose file got the same
        inode would find them and take its sioyek for a second instance."""
        folder = os.path.join(self.root, "tmp")
        # Closed already: the folder is gone with the desktop.
        if self.env.get("TMPDIR") != folder or not os.path.isdir(folder):
            return
        kinds = {"qipc_sharedmemory_": "-M", "qipc_systemsem_": "-S"}
        for name in os.listdir(folder):
            for prefix, kind in kinds.items():
                if name.startswith(prefix):
                    status = os.stat(os.path.join(folder, name))
                    key = (ord("Q") << 24 | (status.st_dev & 0xff) << 16 |
                           status.st_ino & 0xffff)
                    subprocess.run(["ipcrm", kind, hex(key)],
                                   stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, check=False)

    def close(self):
        self.end_processes()
        self._remove_qt_ipc()
        if self.bus is not None:
            self.bus.stdout.close()
            if self.bus.poll() is None:
                self.freeze_session_bus(False)  # a stopped bus does not end
        for process in (self.bus, self.xvfb):
            procs.stop(process)
        # A bus's activated services outlive it for a moment.
        self.end_processes()
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
