"""What the programs print and send, as the tests expect it, and where the
viewers they drive are installed on Windows."""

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
         "it)\n")
# A path that names no document or has no viewer, on each platform.
NOT_FOUND_WINDOWS = ("'{}' not found or Adobe Acrobat or Reader not "
                     "installed.\n")
NOT_FOUND_POSIX = "'{}' not found or no PDF viewer installed.\n"
# A destination asked of a viewer that takes none; the name is the viewer's.
NO_DESTINATION = "Jump to destination not supported by {}\n"
# A value that the viewer would misread: what, the viewer, the document.
CANNOT_BE_SENT = "{} cannot be sent to {}: '{}' not opened\n"

# Where the Windows viewers install, below drive C: name -> (path, family).
# The path alone picks the family (and Acrobat's DDE service), but for
# sioyek and the browsers, which go by their file name. The first of each
# family is the one that a test meeting every family drives.
INSTALLS = {
    "sumatra": ("Program Files/SumatraPDF/SumatraPDF.exe", "sumatra"),
    "foxit": ("Program Files/Foxit Software/Foxit Reader/FoxitReader.exe",
              "foxit"),
    "xchange": ("Program Files/Tracker Software/Viewer/PDFXCview.exe",
                "xchange"),
    # The Viewer's successor, with the same switches.
    "xchange editor": (
        "Program Files/Tracker Software/PDF Editor/PDFXEdit.exe", "xchange"),
    "acrobat": ("Program Files/Adobe/Acrobat DC/Acrobat/Acrobat.exe",
                "acrobat"),
    "reader dc": (
        "Program Files (x86)/Adobe/Acrobat Reader DC/Reader/AcroRd32.exe",
        "acrobat"),
    "reader 10": ("Program Files/Adobe/Reader 10.0/Reader/AcroRd32.exe",
                  "acrobat"),
    "reader 11": ("Program Files/Adobe/Reader 11.0/Reader/AcroRd32.exe",
                  "acrobat"),
    "sioyek": ("Program Files/sioyek/sioyek.exe", "sioyek"),
    "edge": ("Program Files (x86)/Microsoft/Edge/Application/msedge.exe",
             "browser"),
    "chrome": ("Program Files/Google/Chrome/Application/chrome.exe",
               "browser"),
    "firefox": ("Program Files/Mozilla Firefox/firefox.exe", "browser"),
    "brave": ("Users/ana/AppData/Local/BraveSoftware/Brave-Browser/"
              "Application/Brave.EXE", "browser"),
}
# name -> install path.
PATHS = {name: path for name, (path, _) in INSTALLS.items()}
SUMATRA = PATHS["sumatra"]
FOXIT = PATHS["foxit"]
XCHANGE = PATHS["xchange"]
ACROBAT_DC = PATHS["acrobat"]
READER_DC = PATHS["reader dc"]
READER_10 = PATHS["reader 10"]
READER_11 = PATHS["reader 11"]
SIOYEK = PATHS["sioyek"]


def first_of_each_family():
    """family -> the install path of its first viewer in INSTALLS."""
    firsts = {}
    for path, family in INSTALLS.values():
        firsts.setdefault(family, path)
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
