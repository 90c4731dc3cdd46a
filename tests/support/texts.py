"""What the programs print and send, as the tests expect it, and where the
viewers they drive are installed on Windows."""

from dataclasses import dataclass
from typing import Optional

USAGE = ("usage:\t{name} [options] [drive:]<pdfpath>\n"
         "options:\n"
         "\t-d destination (go to named dest. Surround in quotes if spaces "
         "embedded)\n"
         "\t-p page : (go to page)\n"
         "\t-s line:source (go to the page typeset from that line, by "
         "SyncTeX)\n"
         "\t-e command (the editor for inverse search: %f the source, %l "
         "its line, %% a %)\n"
         "\t-c pdfpath (close the document in Acrobat or Reader, to rebuild "
         "it)\n"
         "\t-a viewer (the viewer to show them in; default $PDFJUMP_VIEWER)\n"
         "\t-g (keep the keyboard where it is, for the documents after it)\n"
         "\t--viewers, alone: the viewers found here, and what a jump does "
         "in each\n")
# A path that names no document or has no viewer, on each platform.
NOT_FOUND_WINDOWS = ("'{}' not found or Adobe Acrobat or Reader not "
                     "installed.\n")
NOT_FOUND_POSIX = "'{}' not found or no PDF viewer installed.\n"
# A destination asked of a viewer that takes none; the name is the viewer's.
NO_DESTINATION = "Jump to destination not supported by {}\n"
# After the commands that a running Acrobat or Reader took: nothing in them
# brings its window forward.
ACROBAT_NOT_FORWARD = ("Focus: Acrobat or Reader cannot be brought forward; "
                       "its window may stay behind\n")
# A value that the viewer would misread: what, the viewer, the document.
CANNOT_BE_SENT = "{} cannot be sent to {}: '{}' not opened\n"


@dataclass(frozen=True)
class Arguments:
    """What pdfjump starts a viewer with, after the program, as templates:
    for a page, for a destination alone (None where the viewer refuses one)
    and for neither. {file} is the document as given, {abs} its absolute
    path, {page} the page's number and {page_text} the page as typed,
    {name} the destination, and {url} the document's file: URL (its
    fragment's parameters follow the '#' as the browsers read them) and
    {url_name} the destination as encoded in it."""
    page: tuple
    destination: Optional[tuple]
    plain: tuple = ("{file}",)
    # A second start for a page, once the viewer started is ready.
    page_then: Optional[tuple] = None

    def of(self, options):
        """The form for `options`: ["-p", N], ["-d", NAME] or none."""
        return {"-p": self.page, "-d": self.destination}[options[0]] \
            if options else self.plain


@dataclass(frozen=True)
class Install:
    path: str  # below drive C:
    family: str
    arguments: Arguments


# The families of more than one install.
XCHANGE_ARGUMENTS = Arguments(("/A", "page={page_text}", "{file}"), None)
# Nothing: the document and the jump go by DDE.
ACROBAT_ARGUMENTS = Arguments((), (), ())
BROWSER_ARGUMENTS = Arguments(("{url}#page={page}",),
                              ("{url}#nameddest={url_name}",), ("{url}",))

# Where the Windows viewers install, and what each is started with: name ->
# Install. The path alone picks the family (and Acrobat's DDE service), but
# for sioyek and the browsers, which go by their file name. The first of
# each family is the one that a test meeting every family drives.
INSTALLS = {
    "sumatra": Install(
        "Program Files/SumatraPDF/SumatraPDF.exe", "sumatra",
        Arguments(("-reuse-instance", "-page", "{page_text}", "{file}"),
                  ("-reuse-instance", "-nameddest", "{name}", "{file}"),
                  ("-reuse-instance", "{file}"))),
    "foxit": Install(
        "Program Files/Foxit Software/Foxit Reader/FoxitReader.exe", "foxit",
        Arguments(("{file}", "-n", "{page_text}"), None)),
    "xchange": Install("Program Files/Tracker Software/Viewer/PDFXCview.exe",
                       "xchange", XCHANGE_ARGUMENTS),
    # The Viewer's successor, with the same switches.
    "xchange editor": Install(
        "Program Files/Tracker Software/PDF Editor/PDFXEdit.exe", "xchange",
        XCHANGE_ARGUMENTS),
    "acrobat": Install("Program Files/Adobe/Acrobat DC/Acrobat/Acrobat.exe",
                       "acrobat", ACROBAT_ARGUMENTS),
    "reader dc": Install(
        "Program Files (x86)/Adobe/Acrobat Reader DC/Reader/AcroRd32.exe",
        "acrobat", ACROBAT_ARGUMENTS),
    "reader 10": Install("Program Files/Adobe/Reader 10.0/Reader/AcroRd32.exe",
                         "acrobat", ACROBAT_ARGUMENTS),
    "reader 11": Install("Program Files/Adobe/Reader 11.0/Reader/AcroRd32.exe",
                         "acrobat", ACROBAT_ARGUMENTS),
    # A start at the page, then the running one shows it from its top.
    "sioyek": Install(
        "Program Files/sioyek/sioyek.exe", "sioyek",
        Arguments(("--reuse-window", "--page", "{page}", "{file}"), None,
                  ("--reuse-window", "{file}"),
                  page_then=("--execute-command", "goto_page_with_page_number",
                             "--execute-command-data", "{page}"))),
    "edge": Install(
        "Program Files (x86)/Microsoft/Edge/Application/msedge.exe",
        "browser", BROWSER_ARGUMENTS),
    "chrome": Install("Program Files/Google/Chrome/Application/chrome.exe",
                      "browser", BROWSER_ARGUMENTS),
    "firefox": Install("Program Files/Mozilla Firefox/firefox.exe", "browser",
                       BROWSER_ARGUMENTS),
    "brave": Install("Users/ana/AppData/Local/BraveSoftware/Brave-Browser/"
                     "Application/Brave.EXE", "browser", BROWSER_ARGUMENTS),
}
# name -> install path.
PATHS = {name: install.path for name, install in INSTALLS.items()}
SUMATRA = PATHS["sumatra"]
FOXIT = PATHS["foxit"]
XCHANGE = PATHS["xchange"]
ACROBAT_DC = PATHS["acrobat"]
READER_DC = PATHS["reader dc"]
READER_10 = PATHS["reader 10"]
READER_11 = PATHS["reader 11"]
SIOYEK = PATHS["sioyek"]


def first_of_each_family():
    """family -> the Install of its first viewer in INSTALLS."""
    firsts = {}
    for install in INSTALLS.values():
        firsts.setdefault(install.family, install)
    return firsts


# Acrobat's DDE commands; `index` counts pages from 0.
def open_cmd(path):
    return f'[DocOpen("{path}")]'


def goto_cmd(path, index):
    return f'[DocGoTo("{path}",{index})]'


def dest_cmd(path, destination):
    return f'[DocGoToNameDest("{path}","{destination}")]'


def fileopen_cmd(path):
    return f'[FileOpen("{path}")]'


def close_cmd(path):
    return f'[DocClose("{path}")]'


def closing_cmds(path):
    """What -c sends Acrobat: DocClose closes only what DDE opened, so the
    document is opened by DDE first."""
    return [open_cmd(path), fileopen_cmd(path), close_cmd(path)]


def not_open(path, service):
    """The line of -c when no Acrobat server answers."""
    return (f"'{path}' is not open in Acrobat or Reader (no answer from DDE "
            f"service '{service}')\n")


def echoed(commands):
    """The lines by which a run shows the Acrobat commands it sends."""
    return "".join(f"cmd: {c}\n" for c in commands)


def crlf(text):
    """`text` as pdfjump.exe writes it to a file or a pipe: UTF-8, each line
    ended as the Windows C runtime ends it."""
    return text.replace("\n", "\r\n").encode()
