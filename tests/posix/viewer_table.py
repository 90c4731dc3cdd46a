"""The Linux viewers and browsers that the end-to-end tests drive, one row a
program: what Debian installs for it, how pdfjump reaches it and what it
does. Each test takes the viewers it needs by filtering these rows, so a new
viewer is one row here."""

from dataclasses import dataclass
from typing import Optional

# How a start goes.
# Every call opens a window of its own; nothing follows its start.
WINDOW_PER_CALL = "window per call"
# A local server of its own hands a later start to the running one, with a
# bus or none; its socket in the temporary folder shows the one started
# ready, and desktops side by side each need a temporary folder of their own.
OWN_SERVER = "own server"
# One instance, reached by the viewer's form on the session bus.
SINGLE_INSTANCE = "single instance over the bus"
# A browser: one argument, the document's file: URL, which a running browser
# takes in a tab of its own.
BROWSER = "browser"

# The viewer's form on the session bus.
# Started with --unique; a running one that shows the document takes the
# jump by a call of its own.
UNIQUE = "--unique"
# The evince family's daemon finds the document's window, or starts it.
DAEMON = "daemon"
# zathura: the instance that shows the document, called by its own name.
INSTANCE = "instance"
# xpdf's own remote server: the bus only keeps the starts apart, and a jump
# to the running one is a start of xpdf's client.
REMOTE = "remote"

# What -s shows.
LINE = "line"  # the viewer's own search marks the line
PAGE = "page"  # the page alone
PLACE = "place"  # the URL puts the line at the top of the view, unmarked

# How a running viewer holds its documents.
WINDOW_A_DOCUMENT = "a window a document"
ONE_WINDOW = "one window, one document at a time"
TABS = "one window, a tab a document"


@dataclass(frozen=True)
class Row:
    name: str  # the program's name, as the desktop entry starts it
    # The desktop entry that Debian's package installs for PDF files; None
    # where the tests give it one of their own.
    entry: Optional[str]
    package: Optional[str]  # the Debian package of that entry
    real: bool  # the real program here, or only the stand-in at its name
    bus: Optional[str]  # its form on the session bus, None for none
    start: str
    marks: str  # with a bus of the desktop's own
    windows: Optional[str]  # None for a window per call
    destinations: bool  # takes named destinations
    editor: bool  # takes -e for its inverse search
    # The program whose processes show the documents: a companion that
    # pdfjump starts, or the one that a wrapper script runs.
    process: str
    # Of no use without a session bus: atril shows nothing, Firefox hands
    # a second request to the running one only over D-Bus.
    needs_bus: bool = False

    @property
    def browser(self):
        return self.start == BROWSER

    @property
    def reuses(self):
        """A jump to a document that it shows reaches the running one."""
        return self.start != WINDOW_PER_CALL

    @property
    def one_window(self):
        return self.windows in (ONE_WINDOW, TABS)

    @property
    def reached_on_bus(self):
        """A running one that shows the document takes a jump by a call of
        its own on the bus, with no process started for it."""
        return self.bus in (UNIQUE, DAEMON, INSTANCE)

    @property
    def marks_without_bus(self):
        return self.marks == LINE and self.bus is None


ROWS = (
    Row("evince", "org.gnome.Evince.desktop", "evince", True, DAEMON,
        SINGLE_INSTANCE, LINE, WINDOW_A_DOCUMENT, True, False, "evince"),
    Row("atril", "atril.desktop", "atril", True, DAEMON, SINGLE_INSTANCE,
        LINE, WINDOW_A_DOCUMENT, True, False, "atril", needs_bus=True),
    # Not packaged by Debian 12.
    Row("xreader", "xreader.desktop", None, False, DAEMON, SINGLE_INSTANCE,
        LINE, WINDOW_A_DOCUMENT, True, False, "xreader"),
    Row("okular", "okularApplication_pdf.desktop", "okular", True, UNIQUE,
        SINGLE_INSTANCE, LINE, ONE_WINDOW, True, True, "okular"),
    Row("zathura", "org.pwmt.zathura-pdf-poppler.desktop",
        "zathura-pdf-poppler", True, INSTANCE, SINGLE_INSTANCE, LINE,
        WINDOW_A_DOCUMENT, False, True, "zathura"),
    # Debian's mupdf and xpdf are scripts that run these; pdfjump starts
    # them itself for a destination.
    Row("mupdf", "mupdf.desktop", "mupdf", True, None, WINDOW_PER_CALL, PAGE,
        None, True, False, "mupdf-gl"),
    Row("xpdf", "xpdf.desktop", "xpdf", True, REMOTE, SINGLE_INSTANCE, PAGE,
        ONE_WINDOW, True, False, "xpdf.real"),
    Row("qpdfview", "qpdfview.desktop", "qpdfview", True, UNIQUE,
        SINGLE_INSTANCE, LINE, TABS, False, False, "qpdfview"),
    # Not packaged by Debian 12; nothing of it on the bus.
    Row("papers", "org.gnome.Papers.desktop", None, False, None,
        WINDOW_PER_CALL, PAGE, None, True, False, "papers"),
    Row("sioyek", "sioyek.desktop", "sioyek", True, None, OWN_SERVER, LINE,
        ONE_WINDOW, False, True, "sioyek"),
    # The real browsers are started by the tests' own wrappers and entries
    # (desktop.py); the others only as the stand-in at their name.
    Row("chromium", "chromium.desktop", "chromium", True, None, BROWSER,
        PLACE, TABS, True, False, "chromium"),
    Row("firefox-esr", "firefox-esr.desktop", "firefox-esr", True, None,
        BROWSER, PLACE, TABS, True, False, "firefox-esr", needs_bus=True),
) + tuple(
    Row(name, None, None, False, None, BROWSER, PLACE, TABS, True, False,
        name)
    for name in ("firefox", "chromium-browser", "google-chrome",
                 "google-chrome-stable", "microsoft-edge", "brave-browser"))

BY_NAME = {row.name: row for row in ROWS}
