#!/usr/bin/env python3
"""Where the keyboard is after a jump, as the window manager records it
(_NET_ACTIVE_WINDOW): the viewer's window by default, and with -g the editor
that had it before the run; the page is shown either way. Under two real
window managers on Xvfb, openbox and KDE's kwin_x11 (which prevents focus
stealing), each with a private bus and an xterm standing in for the editor,
active before every run. Each viewer is started twice: a first jump with -g,
two to the running viewer (the default, then -g), and, once the viewer has
been ended, a first jump by default. The two window managers' desktops run
side by side, the viewers one after another on each."""

import concurrent.futures
import os
import subprocess
import sys
import time
import unittest

import procs
import sample_pdf
import screen
from desktop import Desktop, become_subreaper
from viewer_table import BY_NAME, OWN_SERVER

PDFJUMP = os.environ["PDFJUMP_EXE"]
VIEWERS = ("zathura", "okular", "qpdfview", "evince", "atril", "sioyek",
           "mupdf", "xpdf", "chromium")
# How each window manager is started, and what it needs in its environment.
MANAGERS = {
    "openbox": (["openbox"], {}),
    # Its compositor needs OpenGL, which Xvfb has not.
    "kwin": (["kwin_x11"], {"KWIN_COMPOSE": "N", "QT_QPA_PLATFORM": "xcb"}),
}
# The runs of each viewer: what is asked, and whether the viewer is running
# by then. A jump to a running viewer goes to the page after the last.
STEPS = (
    ("first jump, -g", ["-g"], 2),
    ("running, default", [], 3),
    ("running, -g", ["-g"], 4),
    ("first jump, default", [], 5),
)
# xpdf's remote client now and then ends before its server has seen the
# command (see reuse_test.py): such a jump is made again, up to three times,
# and counted.
RESENT = []
TIMES = []  # (manager, viewer, step, seconds the run took)
# The activation token each run is given, as a desktop gives a program that
# it starts: passed on to the viewer by default, not with -g.
TOKEN = {"XDG_ACTIVATION_TOKEN": "pdfjump-focus-test"}
# The viewers that show the page from its top: sioyek, whose first window
# kwin makes as large as the screen, where its pages are drawn too small to
# reach the window's middle; near the document's end the page's top is
# higher still, under the page before it, cut by the window's top.
FROM_TOP = ("sioyek",)



def setUpModule():
    become_subreaper()
    needed = ["/usr/bin/openbox", "/usr/bin/kwin_x11", "/usr/bin/xterm",
              "/usr/bin/xdotool"] + [
        f"/usr/share/applications/{BY_NAME[name].entry}"
        for name in VIEWERS if name != "chromium"] + ["/usr/bin/chromium"]
    missing = [path for path in needed if not os.path.exists(path)]
    if missing:
        raise unittest.SkipTest(f"{', '.join(missing)} not installed: run "
                                "scripts/install-deps.sh")


def tearDownModule():
    for manager, viewer, step in RESENT:
        print(f"{manager}: {viewer} lost a remote command and was sent it "
              f"again: {step}", file=sys.stderr)
    if TIMES:
        print("\nrun times:", file=sys.stderr)
        for manager, viewer, step, seconds in TIMES:
            print(f"  {manager:8} {viewer:9} {step:20} {seconds:.3f} s",
                  file=sys.stderr)


class Display:
    """A desktop under a window manager: its Desktop (Xvfb, home, bus),
    the manager and the editor's xterm, which carry no token of the desktop
    and outlive the viewers' ends."""

    def __init__(self, manager):
        self.manager = manager
        self.desk = Desktop(PDFJUMP)
        self.wm = None
        self.editor = None
        try:
            self.desk.start_session_bus()
            self.desk.use_own_temporary_folder()
            own = {key: value for key, value in self.desk.env.items()
                   if key != "PDFJUMP_DESKTOP_TOKEN"}
            command, extra = MANAGERS[manager]
            self.wm = subprocess.Popen(command, env=dict(own, **extra),
                                       stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            self._wait_for_manager()
            # In the bottom right corner, off the middle of the viewers'
            # windows, where the page is read.
            self.editor = subprocess.Popen(
                ["xterm", "-geometry", "30x8-0-0", "-title", "editor"],
                env=own, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.editor_window = self._wait_for_editor()
            for name in ("alpha", "beta"):
                self.desk.write_sample(name + ".pdf")
        except BaseException:
            self.close()
            raise

    def xdotool(self, *arguments):
        """xdotool's output, or None when it fails."""
        result = subprocess.run(["xdotool", *arguments], env=self.desk.env,
                                stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True,
                                timeout=10)
        return result.stdout.strip() if result.returncode == 0 else None

    def _wait_for_manager(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            supported = subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTED"], env=self.desk.env,
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                text=True).stdout
            if "_NET_ACTIVE_WINDOW" in supported:
                return
            time.sleep(0.1)
        raise RuntimeError(f"{self.manager} did not come up")

    def _wait_for_editor(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            found = self.xdotool("search", "--pid", str(self.editor.pid))
            if found:
                return found.split()[0]
            time.sleep(0.1)
        raise RuntimeError("the editor's window did not come up")

    def focus_editor(self):
        """The editor is given the keyboard, as the user's click would."""
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            self.xdotool("windowactivate", self.editor_window)
            if self.active()[0] == self.editor_window:
                return
            time.sleep(0.1)
        raise RuntimeError("the editor could not be given the keyboard")

    def active(self):
        """The active window's id, its process (None when it names none)
        and its title."""
        window = self.xdotool("getactivewindow")
        if window is None:
            return None, None, ""
        pid = self.xdotool("getwindowpid", window)
        return (window, int(pid) if pid else None,
                self.xdotool("getwindowname", window) or "")

    def window_class(self, window):
        return subprocess.run(
            ["xprop", "-id", window, "WM_CLASS"], env=self.desk.env,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True).stdout

    def pages_in(self, document, from_top=False):
        """The sample pages that the visible windows titled with `document`
        show across their middles (mupdf has a window a jump), or
        `from_top` the pages that sioyek may have placed (placed_pages)."""
        found = self.xdotool("search", "--onlyvisible", "--name", document)
        if not found:
            return set()
        image = screen.grab(self.desk.display)
        pages = set()
        for window in found.split():
            geometry = self.xdotool("getwindowgeometry", "--shell", window)
            if not geometry:
                continue
            values = dict(line.split("=", 1) for line in geometry.split())
            x, y, width, height = (int(values[key]) for key in
                                   ("X", "Y", "WIDTH", "HEIGHT"))
            box = (x, y, width, height)
            if from_top:
                pages |= placed_pages(image, box)
            else:
                pages.add(screen.shown(image, sample_pdf.PAGE_COLOURS, box))
        return pages

    def wait_for_page(self, document, page, timeout, from_top=False):
        """Whether a window titled with `document` showed `page` within
        `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if page in self.pages_in(document) or (
                    from_top and page in self.pages_in(document, True)):
                return True
            time.sleep(0.1)
        return False

    def stacking(self):
        """The managed windows' ids, the lowest first."""
        listing = subprocess.run(
            ["xprop", "-root", "_NET_CLIENT_LIST_STACKING"],
            env=self.desk.env, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True).stdout
        return [int(value, 16) for value in
                listing.partition("#")[2].replace(",", " ").split()]

    def above_editor(self, document):
        """Whether a window titled with `document` is stacked over the
        editor's."""
        order = self.stacking()
        editor = order.index(int(self.editor_window))
        found = self.xdotool("search", "--onlyvisible", "--name", document)
        return any(int(window) in order[editor + 1:]
                   for window in (found or "").split())

    def end_viewers(self):
        """Every process that a run started here, by its id; the manager
        and the editor stay. Chromium rewrites its environment, so its
        processes are found by the profile of this desktop on their command
        lines."""
        self.desk.end_processes()
        root = self.desk.root.encode()
        # The bus names its socket in the desktop's folder.
        own = {process.pid for process in
               (self.desk.bus, self.desk.xvfb, self.wm, self.editor)
               if process is not None}
        self.desk.end_processes(lambda: [
            int(entry) for entry in os.listdir("/proc")
            if entry.isdigit() and int(entry) not in own and
            root in procs.cmdline(entry)])

    def close(self):
        self.end_viewers()
        for process in (self.editor, self.wm):
            procs.stop(process)
        self.desk.close()


def placed_pages(image, box, run=8):
    """The sample pages that sioyek may have placed down the middle column
    of `box`, each a page whose top shows (`run` pixels or more of its
    colour one under the other, not a letter's edge): the one at the box's
    top, as a running sioyek places it; the one whose top is nearest the
    middle, as a first start does; and where a page cut by the box's top
    comes first, the one after it, as where the document's end stops the
    scroll. A page that starts at the box's top is cut unless it is as tall
    as a page wholly inside."""
    x, top, width, height = box
    column = x + width // 2
    first, end = max(top, 0), min(top + height, image.height)
    runs = []  # [colour, first row, rows]
    for y in range(first, end):
        found = screen.nearest(image.at(column, y), sample_pdf.PAGE_COLOURS,
                               tolerance=30)
        if runs and runs[-1][0] == found and runs[-1][1] + runs[-1][2] == y:
            runs[-1][2] += 1
        else:
            runs.append([found, y, 1])
    pages = [r for r in runs if r[0] is not None and r[2] >= run]
    if not pages:
        return set()
    inside = [r[2] for r in pages if r[1] > first and r[1] + r[2] < end]
    whole = max(inside, default=0)
    cut = pages[0][1] <= first + 2 and pages[0][2] < whole - 2
    topped = pages[1:] if cut else pages
    placed = set()
    if topped and topped[0][1] <= first + 2:
        placed.add(topped[0][0])
    if cut and topped:
        placed.add(topped[0][0])
    middle = first + (end - first) // 2
    if topped:
        placed.add(min(topped, key=lambda r: abs(r[1] - middle))[0])
    return placed


def viewer_owns(display, viewer, window, pid, title, document):
    """Whether the active window is the viewer's: its process runs the
    viewer's program (Chromium rewrites its environment, so the desktop's
    token cannot tell its process); a window that names no process (mupdf,
    xpdf) by its class and the document in its title."""
    if window is None or window == display.editor_window:
        return False
    if pid is None:
        return (document in title and
                viewer.split("-")[0] in display.window_class(window).lower())
    try:
        program = os.path.basename(os.readlink(f"/proc/{pid}/exe"))
    except OSError:
        return False
    return program == BY_NAME[viewer].process


# Debian's mupdf script runs mupdf-x11 for a page, where the table names the
# companion that a destination starts.
PAGE_PROGRAMS = {"mupdf": "mupdf-x11"}


def viewer_tokens(display, viewer):
    """For each process of the viewer's program that a run started here,
    whether it was given the activation token."""
    program = PAGE_PROGRAMS.get(viewer, BY_NAME[viewer].process)
    token = "=".join(next(iter(TOKEN.items()))).encode()
    tokens = []
    for pid in display.desk.processes():
        try:
            if os.path.basename(os.readlink(f"/proc/{pid}/exe")) != program:
                continue
            with open(f"/proc/{pid}/environ", "rb") as environ:
                tokens.append(token in environ.read().split(b"\0"))
        except OSError:
            pass
    return tokens


def run_viewer(display, viewer):
    """Each step of STEPS for `viewer` on `display`: (step, the run's
    output, the page seen or None, the active window after it, whether it
    is the viewer's, whether it is the editor's)."""
    row = BY_NAME[viewer]
    desk = display.desk
    if row.browser:
        desk.install_browser(viewer)
    else:
        desk.set_default(row.entry)
    results = []
    for step, options, page in STEPS:
        if step == "first jump, default":
            display.end_viewers()
        display.focus_editor()
        arguments = options + ["-p", str(page), "alpha.pdf"]
        started = time.monotonic()
        run = desk.run(arguments, extra_env=TOKEN)
        TIMES.append((display.manager, viewer, step,
                      time.monotonic() - started))
        wait = 3 if viewer == "xpdf" else 20
        from_top = viewer in FROM_TOP
        seen = display.wait_for_page("alpha", page, wait, from_top)
        for _ in range(3 if viewer == "xpdf" else 0):
            if seen:
                break
            RESENT.append((display.manager, viewer, step))
            desk.run(arguments, extra_env=TOKEN)
            seen = display.wait_for_page("alpha", page, 5)
        if not seen:
            screen.save(desk.display, os.path.abspath(
                f"{display.manager}-{viewer}-page-{page}.png"))
        # What the window manager records once everything has settled.
        time.sleep(0.5)
        window, pid, title = display.active()
        results.append({
            "step": step, "output": run.text, "seen": seen,
            "active": (window, pid, title),
            "viewer": viewer_owns(display, viewer, window, pid, title,
                                  "alpha"),
            "editor": window == display.editor_window,
            "above": display.above_editor("alpha"),
            "tokens": viewer_tokens(display, viewer)})
    display.end_viewers()
    return results


def run_manager(manager):
    """Every viewer in turn on one desktop of `manager`: the results by
    viewer."""
    display = Display(manager)
    try:
        return {viewer: run_viewer(display, viewer) for viewer in VIEWERS}
    finally:
        display.close()


class FocusTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with concurrent.futures.ThreadPoolExecutor(len(MANAGERS)) as pool:
            futures = {name: pool.submit(run_manager, name)
                       for name in MANAGERS}
            cls.results = {name: future.result()
                           for name, future in futures.items()}

    def test_the_default_brings_the_viewer_forward(self):
        for manager, viewers in self.results.items():
            for viewer, steps in viewers.items():
                for result in steps:
                    if "-g" in result["step"]:
                        continue
                    with self.subTest(manager=manager, viewer=viewer,
                                      step=result["step"]):
                        self.assertTrue(result["seen"], result)
                        self.assertTrue(result["viewer"], result)

    def test_background_leaves_the_keyboard_in_the_editor(self):
        for manager, viewers in self.results.items():
            for viewer, steps in viewers.items():
                for result in steps:
                    if "-g" not in result["step"]:
                        continue
                    with self.subTest(manager=manager, viewer=viewer,
                                      step=result["step"]):
                        self.assertTrue(result["seen"], result)
                        self.assertTrue(result["editor"], result)

    def test_the_activation_token_is_passed_on_unless_kept_back(self):
        """The first jump's viewer has the run's token by default and not
        with -g (Chromium rewrites its environment, so it is left out)."""
        for manager, viewers in self.results.items():
            for viewer, steps in viewers.items():
                if BY_NAME[viewer].browser:
                    continue
                for result in steps:
                    if not result["step"].startswith("first jump"):
                        continue
                    with self.subTest(manager=manager, viewer=viewer,
                                      step=result["step"]):
                        self.assertTrue(result["tokens"], result)
                        self.assertEqual(set(result["tokens"]),
                                         {"-g" not in result["step"]})

    def test_the_run_says_what_the_manager_did(self):
        """No line that a viewer could not be brought forward or kept back
        where it was; the line that the manager raised it without the
        keyboard only where its window is over the editor's."""
        raised = "Focus: the desktop raised"
        for manager, viewers in self.results.items():
            for viewer, steps in viewers.items():
                for result in steps:
                    with self.subTest(manager=manager, viewer=viewer,
                                      step=result["step"]):
                        self.assertNotIn("cannot be", result["output"])
                        if raised in result["output"]:
                            self.assertTrue(result["above"], result)


if __name__ == "__main__":
    unittest.main()
