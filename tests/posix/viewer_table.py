"""The Linux viewers and browsers that the end-to-end tests drive, one row a
program: what Debian installs for it, how pdfjump reaches it and what it
does. Each test takes the viewers it needs by filtering these rows, so a new
viewer is one row here."""

from dataclasses import dataclass
from typing import Optional

from texts import Arguments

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

# Destinations that pdfjump refuses to send a viewer that would misread
# them (okular splits its argument at the last '#'; okular and mupdf-gl
# read a number as a page), and the words of the refusal.
NAME_WITH_HASH = "a name holding '#'"
NAME_LIKE_A_PAGE = "digits, with a sign and blanks around them allowed"
NAME_OF_DIGITS = "digits alone"
REFUSALS = {
    NAME_WITH_HASH: "Destination with '#'",
    NAME_LIKE_A_PAGE: "Destination that reads as a page number",
    NAME_OF_DIGITS: "Destination that reads as a page number",
}


def misreads(rule, name):
    """Whether a viewer that misreads names by `rule` would misread
    `name`."""
    if rule == NAME_WITH_HASH:
        return "#" in name
    if rule == NAME_LIKE_A_PAGE:
        name = name.strip(" \t\n\v\f\r")
        name = name[1:] if name[:1] in ("+", "-") else name
    return name != "" and all("0" <= c <= "9" for c in name)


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
    editor: bool  # takes -e for its inverse search
    # The program whose processes show the documents: a companion that
    # pdfjump starts, or the one that a wrapper script runs.
    process: str
    arguments: Arguments  # its start without a session bus
    # Of no use without a session bus: atril shows nothing, Firefox hands
    # a second request to the running one only over D-Bus.
    needs_bus: bool = False
    # Its start with a session bus of the desktop's own, where it differs.
    bus_arguments: Optional[Arguments] = None
    # The program beside it that pdfjump starts for a destination.
    companion: Optional[str] = None
    # The destinations that pdfjump refuses to send it (NAME_...).
    refuses: tuple = ()
    # Its window comes forward after a jump, and with -g the window that had
    # the keyboard keeps it (focus_test.py, under two window managers).
    comes_forward: bool = True
    stays_back: bool = True

    @property
    def programs(self):
        """Its program, and the companion beside it where there is one."""
        return (self.name,) + ((self.companion,) if self.companion else ())

    def refusal(self, name):
        """The words by which pdfjump refuses to send it the destination
        `name`, or None."""
        return next((REFUSALS[rule] for rule in self.refuses
                     if misreads(rule, name)), None)

    def start_for(self, options, bus=False):
        """The program that a jump with `options` starts (its name) and its
        argument templates, with a session bus that answers or without
        one; None for the arguments where pdfjump refuses the jump."""
        program = self.companion if options[:1] == ["-d"] and \
            self.companion else self.name
        form = self.bus_arguments if bus and self.bus_arguments else \
            self.arguments
        return program, form.of(options)

    @property
    def destinations(self):
        """Takes named destinations."""
        return self.arguments.destination is not None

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


# Debian's evince and the programs of its family.
EVINCE_ARGUMENTS = Arguments(("-i", "{page}", "{file}"),
                             ("-n", "{name}", "{file}"))
# A page and a destination in the document's file: URL.
BROWSER_ARGUMENTS = Arguments(("{url}#page={page}",),
                              ("{url}#nameddest={name}",), ("{url}",))


ROWS = (
    Row("evince", "org.gnome.Evince.desktop", "evince", True, DAEMON,
        SINGLE_INSTANCE, LINE, WINDOW_A_DOCUMENT, False, "evince",
        arguments=EVINCE_ARGUMENTS),
    Row("atril", "atril.desktop", "atril", True, DAEMON, SINGLE_INSTANCE,
        LINE, WINDOW_A_DOCUMENT, False, "atril", arguments=EVINCE_ARGUMENTS,
        needs_bus=True),
    # Not packaged by Debian 12.
    Row("xreader", "xreader.desktop", None, False, DAEMON, SINGLE_INSTANCE,
        LINE, WINDOW_A_DOCUMENT, False, "xreader",
        arguments=EVINCE_ARGUMENTS),
    Row("okular", "okularApplication_pdf.desktop", "okular", True, UNIQUE,
        SINGLE_INSTANCE, LINE, ONE_WINDOW, True, "okular",
        arguments=Arguments(("-p", "{page}", "{file}"), ("{file}#{name}",)),
        bus_arguments=Arguments(("--unique", "-p", "{page}", "{file}"),
                                ("--unique", "{file}#{name}"),
                                ("--unique", "{file}")),
        refuses=(NAME_WITH_HASH, NAME_LIKE_A_PAGE)),
    Row("zathura", "org.pwmt.zathura-pdf-poppler.desktop",
        "zathura-pdf-poppler", True, INSTANCE, SINGLE_INSTANCE, LINE,
        WINDOW_A_DOCUMENT, True, "zathura",
        arguments=Arguments(("-P", "{page}", "{file}"), None)),
    # Debian's mupdf and xpdf are scripts that run these; pdfjump starts
    # them itself for a destination.
    Row("mupdf", "mupdf.desktop", "mupdf", True, None, WINDOW_PER_CALL, PAGE,
        None, False, "mupdf-gl",
        arguments=Arguments(("{file}", "{page}"), ("{file}", "{name}")),
        companion="mupdf-gl", refuses=(NAME_OF_DIGITS,)),
    # With a bus, a start of xpdf's remote client to the server pdfjump.
    Row("xpdf", "xpdf.desktop", "xpdf", True, REMOTE, SINGLE_INSTANCE, PAGE,
        ONE_WINDOW, False, "xpdf.real",
        arguments=Arguments(("{file}", "{page}"), ("{file}", "+{name}")),
        bus_arguments=Arguments(
            ("-remote", "pdfjump", "{abs}", "{page}"),
            ("-remote", "pdfjump", "{abs}", "+{name}"),
            ("-remote", "pdfjump", "{abs}")),
        companion="xpdf.real"),
    Row("qpdfview", "qpdfview.desktop", "qpdfview", True, UNIQUE,
        SINGLE_INSTANCE, LINE, TABS, False, "qpdfview",
        arguments=Arguments(("{file}#{page}",), None),
        bus_arguments=Arguments(("--unique", "{file}#{page}"), None,
                                ("--unique", "{file}"))),
    # Not packaged by Debian 12; nothing of it on the bus.
    Row("papers", "org.gnome.Papers.desktop", None, False, None,
        WINDOW_PER_CALL, PAGE, None, False, "papers",
        arguments=EVINCE_ARGUMENTS),
    # Its own command shows the page from its top, once it is ready.
    Row("sioyek", "sioyek.desktop", "sioyek", True, None, OWN_SERVER, LINE,
        ONE_WINDOW, True, "sioyek",
        arguments=Arguments(
            ("--reuse-window", "--page", "{page}", "{file}"), None,
            ("--reuse-window", "{file}"),
            page_then=("--execute-command", "goto_page_with_page_number",
                       "--execute-command-data", "{page}"))),
    # The real browsers are started by the tests' own wrappers and entries
    # (desktop.py); the others only as the stand-in at their name.
    Row("chromium", "chromium.desktop", "chromium", True, None, BROWSER,
        PLACE, TABS, False, "chromium", arguments=BROWSER_ARGUMENTS),
    Row("firefox-esr", "firefox-esr.desktop", "firefox-esr", True, None,
        BROWSER, PLACE, TABS, False, "firefox-esr",
        arguments=BROWSER_ARGUMENTS, needs_bus=True),
) + tuple(
    Row(name, None, None, False, None, BROWSER, PLACE, TABS, False, name,
        arguments=BROWSER_ARGUMENTS)
    for name in ("firefox", "chromium-browser", "google-chrome",
                 "google-chrome-stable", "microsoft-edge", "brave-browser"))

BY_NAME = {row.name: row for row in ROWS}
