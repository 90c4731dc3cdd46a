// Drives the whole run loop from one byte string, against the recording fake
// platform, and checks every run against an independent model of what the
// program must print, start and send.
//
// Input: pieces separated by NUL bytes. The first piece steers the platform:
// its first byte's bit 0 picks the earlier release, bit 2 the POSIX host,
// bit 3 puts the companion programs (mupdf-gl, xpdf.real) beside the POSIX
// viewers, bit 4 takes the next piece for the Exec line of the last desktop
// entry below, bit 5 has mupdf, env and /usr/bin/flatpak missing from PATH,
// bit 6 makes every absolute path fail and bit 7 puts the Windows working
// directory on a UNC share. Its second byte's bit 0 registers a DDE name for
// the machine's .pdf ProgID, bit 1 one for the user's choice, bits 2 and 3
// say how long each started viewer runs, bit 4 makes the Windows working
// directory long, and bits 5 and 6 give POSIX its session bus: 0 none, 1 one
// that answers, 2 one that never does, 3 one that answers with a zathura on
// it showing the first argument's document. Each further byte gives, in its
// bits 3 and up, the association of one argument in turn (modulo the viewers or
// desktop entries of the host below) and, in bits 0 to 2 and cycling, the
// outcome of each launch, DDE initialisation, connection and execute. The
// remaining pieces are the argument vector, program name first.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "run.h"
#include "shell_words.h"
#include "viewers_posix.h"
#include "viewers_win32.h"
#include "windows_arguments.h"

namespace {

using namespace win32;

struct Setting {
  bool earlier = false;         // the earlier release's Windows table
  bool posix = false;           // the POSIX host instead of the Windows one
  bool companions = false;      // mupdf-gl and xpdf.real beside the viewers
  bool missing = false;         // mupdf, env and /usr/bin/flatpak not on PATH
  bool noAbsolutePath = false;  // the platform makes no absolute path
  bool uncDirectory = false;    // Windows works in \\server\share
  bool registered = false;      // HKCR\.pdf's ProgID names a DDE service
  bool userChoice = false;      // so does the ProgID the user chose
  bool longDirectory = false;   // Windows works in a folder of 200 letters
  std::int64_t lifeMs = -1;     // of every started viewer; negative: for good
  fake::Platform::BusState bus = fake::Platform::BusNone;  // POSIX
  std::string zathuraShows;  // the path a running zathura records, if any
};

// Where relative paths are taken from: the fake prefixes this to every path
// it makes absolute.
const char kWindowsDirectory[] = "C:\\docs\\";
const char kUncDirectory[] = "\\\\server\\share\\";
const char kPosixDirectory[] = "/home/me/docs/";

std::string WindowsDirectory(const Setting& setting) {
  if (setting.longDirectory) return "C:\\" + std::string(200, 'w') + "\\";
  return setting.uncDirectory ? kUncDirectory : kWindowsDirectory;
}

const char* const kMachineProgId = "AcroExch.Document.DC";
const char* const kMachineService = "AcroViewR15";
const char* const kUserProgId = "Acrobat.Document.DC";
const char* const kUserService = "AcroViewA24";

struct Viewer {
  std::string path;  // empty: no association
  ViewerFamily family;
  const char* service;         // current release
  const char* earlierService;  // earlier release
  const char* name;            // as -c names it
};

const std::vector<Viewer>& Viewers() {
  static const std::vector<Viewer> viewers = {
      {"", ViewerAcrobat, "", "", ""},
      {"C:\\Program Files\\SumatraPDF\\SumatraPDF.exe", ViewerSumatra, "", "",
       "SumatraPDF"},
      {"C:\\PROGRAMS\\SUMATRA.EXE", ViewerSumatra, "", "", "SumatraPDF"},
      {"C:\\Program Files\\Foxit Software\\Foxit Reader\\FoxitReader.exe",
       ViewerFoxit, "", "", "Foxit Reader"},
      {"C:\\Program Files\\Tracker Software\\PDF Viewer\\PDFXCview.exe",
       ViewerXChange, "", "", "PDF-XChange Viewer"},
      {"C:\\Program Files\\Adobe\\Reader 10.0\\Reader\\AcroRd32.exe",
       ViewerAcrobat, "acroviewR10", "acroviewR10", "Acrobat or Reader"},
      {"C:\\Program Files\\Adobe\\Reader 11.0\\Reader\\AcroRd32.exe",
       ViewerAcrobat, "acroviewR11", "acroview", "Acrobat or Reader"},
      {"C:\\Program Files\\Adobe\\Acrobat DC\\Acrobat\\Acrobat.exe",
       ViewerAcrobat, "acroview", "acroview", "Acrobat or Reader"},
      {"C:\\Viewers\\viewer.exe", ViewerAcrobat, "acroview", "acroview",
       "Acrobat or Reader"},
      // As long as an association result can be.
      {"C:\\" + std::string(240, 'v') + "\\Foxit\\FR.exe", ViewerFoxit, "", "",
       "Foxit Reader"},
      {"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
       ViewerBrowser, "", "", "Microsoft Edge"},
      {"C:\\Program Files\\Mozilla Firefox\\FIREFOX.EXE", ViewerBrowser, "", "",
       "Firefox"},
      // An earlier row wins the tie.
      {"C:\\Sumatra\\chrome.exe", ViewerSumatra, "", "", "SumatraPDF"},
      {"C:/Users/ana/AppData/Local/Vivaldi/Application/vivaldi.exe",
       ViewerBrowser, "", "", "Vivaldi"},
      {"C:\\Program Files\\Tracker Software\\PDF Editor\\PDFXEdit.exe",
       ViewerXChange, "", "", "PDF-XChange Editor"},
      {"C:\\Programs\\PDF-XChange\\Reader 10.0\\AcroRd32.exe", ViewerXChange,
       "", "", "PDF-XChange Editor"},
  };
  return viewers;
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "invariant broken: %s\n  %s\n", what, detail.c_str());
  std::abort();
}

void Require(bool holds, const char* what, const std::string& detail = "") {
  if (!holds) Fail(what, detail);
}

std::int32_t WrappedPage(const std::string& text) {
  std::uint64_t number = 0;
  for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9';
       ++i) {
    number = (number * 10 + static_cast<std::uint64_t>(text[i] - '0')) %
             (std::uint64_t{1} << 32);
  }
  const std::int64_t wide =
      number >= (std::uint64_t{1} << 31)
          ? static_cast<std::int64_t>(number) - (std::int64_t{1} << 32)
          : static_cast<std::int64_t>(number);
  return static_cast<std::int32_t>(wide);
}

bool EndsInDotPdf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.size() - dot != 4) return false;
  std::string extension = path.substr(dot);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == ".pdf";
}

bool Has(const std::string& text, char c) {
  return text.find(c) != std::string::npos;
}

// Walks the output, the launches and the executed texts of one run in step
// with the arguments.
struct Check {
  const std::string& out;
  const fake::Platform& platform;
  const std::vector<std::size_t>& lookupAt;  // each lookup's place in calls
  std::size_t at = 0;                        // in the output
  std::size_t lookups = 0;     // FindAssociatedExecutable calls seen
  std::size_t launches = 0;    // launches seen
  std::size_t executed = 0;    // executed texts matched
  std::size_t entryOpens = 0;  // opens through a desktop entry seen
  // What the run must have asked of the platform so far: scripted outcomes
  // taken, connects, processes closed.
  std::size_t outcomes = 0;
  std::size_t connects = 0;
  std::size_t closes = 0;
  std::size_t busConnects = 0;  // POSIX: documents that ask the session bus
  std::size_t pagesSent = 0;    // pages sent to a running zathura

  // The next scripted outcome, as the fake hands them out.
  bool Take(unsigned bit) {
    const std::string& script = platform.outcomes;
    const unsigned char byte =
        static_cast<unsigned char>(script[outcomes++ % script.size()]);
    return (byte & (1u << bit)) != 0;
  }

  void Line(const std::string& expected) {
    Require(out.compare(at, expected.size(), expected) == 0,
            "expected line missing",
            "expected: " + expected + "\n  got: " + out.substr(at, 300));
    at += expected.size();
  }
  bool Next(const std::string& expected) const {
    return out.compare(at, expected.size(), expected) == 0;
  }
};

void Usage(Check& check, const std::string& name) {
  check.Line("usage:\t" + name + " [options] [drive:]<pdfpath>\n");
  check.Line("options:\n");
  check.Line(
      "\t-d destination (go to named dest. Surround in quotes if spaces "
      "embedded)\n");
  check.Line("\t-p page : (go to page)\n");
  check.Line(
      "\t-s line:source (go to the page typeset from that line, by SyncTeX)\n");
  check.Line(
      "\t-c pdfpath (close the document in Acrobat or Reader, to rebuild "
      "it)\n");
}

std::vector<std::string> LookupsOf(const fake::Platform& platform) {
  static const std::string kPrefix = "FindAssociatedExecutable ";
  std::vector<std::string> paths;
  for (const std::string& call : platform.calls) {
    if (call.compare(0, kPrefix.size(), kPrefix) == 0) {
      paths.push_back(call.substr(kPrefix.size()));
    }
  }
  return paths;
}

std::vector<std::string> ExpectedArguments(ViewerFamily family,
                                           const OpenRequest& request,
                                           const std::string& path) {
  const bool page = request.pageNumber > 0;
  const bool destination = !request.destination.empty();
  switch (family) {
    case ViewerSumatra:
      if (page) return {"-reuse-instance", "-page", request.pageText, path};
      if (destination) {
        return {"-reuse-instance", "-nameddest", request.destination, path};
      }
      return {"-reuse-instance", path};
    case ViewerFoxit:
      if (page) return {path, "-n", request.pageText};
      return {path};
    case ViewerXChange:
      if (page) return {"/A", "page=" + request.pageText, path};
      return {path};
    case ViewerAcrobat:
    case ViewerBrowser:
      break;
  }
  return {};
}

// The refusal that must come before a launch, if any; the length refusal
// of the composed parameters is judged separately.
// Characters as the limits count them: every byte but a UTF-8 continuation
// byte.
std::size_t Characters(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) >> 6) != 2;
  return count;
}

bool HasLatin1Form(const std::string& utf8) {
  std::string bytes;
  return fake::ToLatin1(utf8, bytes);
}

std::string ExpectedRefusal(ViewerFamily family, const OpenRequest& request,
                            const std::string& path) {
  const bool wantsDestination =
      request.pageNumber <= 0 && !request.destination.empty();
  switch (family) {
    case ViewerFoxit:
      if (wantsDestination) {
        return "Jump to destination not supported by Foxit Reader\n";
      }
      break;
    case ViewerXChange:
      if (wantsDestination) {
        return "Jump to destination not supported by XChangeViewer\n";
      }
      break;
    case ViewerAcrobat:
      if (Has(path, '"')) {
        return "Double quote in path cannot be sent to Acrobat: '" + path +
               "' not opened\n";
      }
      if (!HasLatin1Form(path)) {
        return "Character outside the ANSI code page in path cannot be sent "
               "to Acrobat: '" +
               path + "' not opened\n";
      }
      if (!wantsDestination) break;
      if (Has(request.destination, '"')) {
        return "Double quote in destination cannot be sent to Acrobat: '" +
               path + "' not opened\n";
      }
      if (!HasLatin1Form(request.destination)) {
        return "Character outside the ANSI code page in destination cannot "
               "be sent to Acrobat: '" +
               path + "' not opened\n";
      }
      if (Characters(path) + Characters(request.destination) + 24 > 519) {
        return "Acrobat command longer than 519 characters: '" + path +
               "' not opened\n";
      }
      break;
    case ViewerSumatra:
    case ViewerBrowser:
      break;
  }
  return std::string();
}

// RFC 3986: a byte stays itself when it is unreserved (ALPHA, DIGIT and
// "-._~") or one of `more`; every other byte is %XX in upper-case hex.
std::string Percent(const std::string& text, const std::string& more) {
  const std::string unreserved =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  std::string out;
  for (const char c : text) {
    if (c != '\0' && (unreserved.find(c) != std::string::npos ||
                      more.find(c) != std::string::npos)) {
      out += c;
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X",
                    static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += escape;
    }
  }
  return out;
}

// The URL a browser is started with for `path`, relative to the working
// directory that the fake platform puts before it.
// What the fake's AbsolutePath gives on Windows: a drive's path from its
// root and a UNC path as they are, any other after the current folder.
std::string WindowsAbsolute(const Setting& setting, const std::string& path) {
  const bool absolute = (path.size() >= 3 && path[1] == ':' &&
                         (path[2] == '\\' || path[2] == '/')) ||
                        path.compare(0, 2, "\\\\") == 0;
  return absolute ? path : WindowsDirectory(setting) + path;
}

std::string ExpectedUrl(const std::string& path, const OpenRequest& request,
                        const Setting& setting) {
  // In the path, a segment's characters (pchar) but ';', as GLib's URLs
  // have it; the browsers read the fragment as search parameters, so there
  // only the unreserved ones.
  const std::string segment = "!$&'()*+,=:@";
  std::string url;
  if (setting.posix) {
    const std::string absolute = path[0] == '/' ? path : kPosixDirectory + path;
    url = "file://" + Percent(absolute, segment + "/");
  } else {
    std::string slashed = WindowsAbsolute(setting, path);
    for (char& c : slashed) {
      if (c == '\\') c = '/';
    }
    // The long-path prefix, which names the same file without it.
    std::string prefix = slashed.substr(0, 8);
    for (char& c : prefix) c = static_cast<char>(std::toupper(c));
    if (prefix == "//?/UNC/") {
      slashed.erase(2, 6);
    } else if (prefix.compare(0, 4, "//?/") == 0) {
      slashed.erase(0, 4);
    }
    const bool drive = slashed.size() >= 3 &&
                       std::isalpha(static_cast<unsigned char>(slashed[0])) &&
                       slashed[1] == ':' && slashed[2] == '/';
    if (drive) {
      url = "file://" + Percent("/" + slashed, segment + "/");
    } else if (slashed.compare(0, 2, "//") != 0) {
      return std::string();
    } else {
      // //server/share/x.pdf: the server is the URL's host; with none, no
      // URL.
      const std::size_t slash = slashed.find('/', 2);
      if (slash == std::string::npos) return std::string();
      const std::string host = slashed.substr(2, slash - 2);
      if (host.empty() || host == "." || host == "?") return std::string();
      url = "file://" + Percent(host, "") +
            Percent(slashed.substr(slash), segment + "/");
    }
  }
  if (request.pageNumber > 0) {
    url += "#page=" + std::to_string(request.pageNumber);
  } else if (!request.destination.empty()) {
    url += "#nameddest=" + Percent(request.destination, "");
  }
  return url;
}

std::string NoAbsolutePath(const std::string& path) {
  return "No absolute path for '" + path + "': not opened\n";
}

// A Windows browser's document, once it has its viewer and is a PDF.
bool CheckBrowserDocument(Check& check, const std::string& path,
                          const std::string& viewerPath,
                          const OpenRequest& request, const Setting& setting) {
  if (setting.noAbsolutePath) {
    check.Line(NoAbsolutePath(path));
    return false;
  }
  const std::string url = ExpectedUrl(path, request, setting);
  if (url.empty()) {
    check.Line(NoAbsolutePath(path));
    return false;
  }
  if (url.size() > 519) {
    check.Line("Viewer parameters longer than 519 characters: '" + path +
               "' not opened\n");
    return false;
  }
  Require(check.launches < check.platform.launches.size(),
          "browser not launched", path);
  const fake::Platform::Launch& launch =
      check.platform.launches[check.launches++];
  Require(launch.executable == viewerPath, "launched another program",
          launch.executable);
  if (check.Take(0)) ++check.closes;
  Require(launch.hasParameters && launch.parameters == url,
          "browser not started with the URL alone", launch.parameters);
  Require(SplitLikeWindows(launch.parameters) == std::vector<std::string>{url},
          "URL does not read back as one argument", launch.parameters);
  return true;
}

std::vector<std::string> AcrobatCommands(const OpenRequest& request,
                                         const std::string& path) {
  std::vector<std::string> commands = {"[DocOpen(\"" + path + "\")]"};
  if (request.pageNumber > 0) {
    commands.push_back("[DocGoTo(\"" + path + "\"," +
                       std::to_string(std::int64_t{request.pageNumber} - 1) +
                       ")]");
  } else if (!request.destination.empty()) {
    commands.push_back("[DocGoToNameDest(\"" + path + "\",\"" +
                       request.destination + "\")]");
  }
  return commands;
}

// The desktop entries the association may give: Debian's viewers, others,
// wrappers, env, flatpak and entries that would run the document. The last
// one's Exec line may come from the input.
struct PosixEntry {
  std::string id;  // empty: no association
  std::string name;
  std::string exec;
};

std::vector<PosixEntry>& PosixEntries() {
  static std::vector<PosixEntry> entries = {
      {"", "", ""},
      {"evince.desktop", "Document Viewer", "evince %U"},
      {"atril.desktop", "Atril", "/usr/bin/atril %U"},
      {"okular.desktop", "Okular", "okular %U"},
      {"zathura.desktop", "Zathura", "zathura %U"},
      {"mupdf.desktop", "MuPDF", "mupdf %f"},
      {"mupdf-gl.desktop", "", "/usr/bin/mupdf-gl %f"},
      {"mupdf-x11.desktop", "", "/usr/lib/mupdf/mupdf-x11 %f"},
      {"xpdf.desktop", "Xpdf", "xpdf %f"},
      {"xpdf.real.desktop", "", "xpdf.real %f"},
      {"qpdfview.desktop", "qpdfview", "qpdfview --unique %F"},
      {"gimp.desktop", "GNU Image Manipulation Program", "gimp %U"},
      {"acroread.desktop", "Adobe Reader",
       "'/opt/Adobe/Reader 11.0/bin/acroread' %U"},
      // As long as an association result can be.
      {"long.desktop", "", "/" + std::string(249, 'v') + "/okular %U"},
      {"sh.desktop", "", "sh -c 'mupdf \"$1\"' sh %f"},
      {"bash.desktop", "Bash", "bash -c 'mupdf \"$0\"' %f"},
      {"env.desktop", "", "env VAR=1 mupdf %f"},
      {"python.desktop", "Py", "python3 /opt/viewer.py %f"},
      {"wine.desktop", "Wine",
       "env WINEPREFIX=/home/me/.wine wine start /ProgIDOpen "
       "AcroExch.Document.DC %f"},
      {"org.gnome.Evince.desktop", "Evince",
       "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=evince "
       "--file-forwarding org.gnome.Evince @@u %U @@"},
      {"org.kde.okular.desktop", "Okular",
       "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=okular "
       "--file-forwarding org.kde.okular @@u %U @@"},
      {"org.pwmt.zathura.desktop", "",
       "flatpak run --file-forwarding org.pwmt.zathura @@ %f @@"},
      {"com.example.MuPDF.desktop", "",
       "/usr/bin/flatpak run --command=mupdf --file-forwarding "
       "com.example.MuPDF --x @@ %F @@"},
      {"script.desktop", "Script", "sh %f"},
      {"envdoc.desktop", "", "env -u HOME %f"},
      {"snap.desktop", "Okular (snap)",
       "env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/"
       "okular_okular.desktop /snap/bin/okular %U"},
      {"firefox-esr.desktop", "Firefox ESR",
       "/usr/lib/firefox-esr/firefox-esr %u"},
      {"chromium.desktop", "Chromium", "/usr/bin/chromium %U"},
      {"google-chrome.desktop", "Google Chrome",
       "/opt/google/chrome/google-chrome-stable %U"},
      {"fuzzed.desktop", "Fuzzed", "evince %U"},
  };
  return entries;
}

const char* const kCompanions[] = {"/usr/bin/mupdf-gl", "/usr/bin/xpdf.real",
                                   "/usr/lib/mupdf/mupdf-gl"};

std::string BaseName(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

std::string Folder(const std::string& path) {
  return path.substr(0, path.rfind('/') + 1);
}

bool IsDigits(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Digits with blanks around them and an optional sign: okular's page form.
bool OkularPage(const std::string& text) {
  const char* blanks = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return false;
  const std::size_t last = text.find_last_not_of(blanks);
  std::string core = text.substr(first, last - first + 1);
  if (core[0] == '+' || core[0] == '-') core.erase(0, 1);
  return IsDigits(core);
}

// What a POSIX viewer is started with: the program and its arguments, the
// notice before it, or the refusal instead of it.
struct PosixStart {
  std::vector<std::string> argv;
  std::string notice;
  std::string refusal;
  bool overBus = false;  // the session bus is asked first
  bool reused = false;   // a running zathura takes it: nothing is started
};

PosixStart Start(std::vector<std::string> argv) {
  PosixStart start;
  start.argv = std::move(argv);
  return start;
}

bool IsBrowserName(const std::string& base) {
  for (const char* browser :
       {"firefox", "firefox-esr", "chromium", "chromium-browser",
        "google-chrome", "google-chrome-stable", "microsoft-edge",
        "brave-browser"}) {
    if (base == browser) return true;
  }
  return false;
}

// The family's start, for a viewer whose base name is one of the families.
PosixStart ExpectedFamilyStart(const std::string& viewer,
                               const OpenRequest& request,
                               const std::string& path,
                               const Setting& setting) {
  const bool companions = setting.companions;
  const bool noAbsolutePath = setting.noAbsolutePath;
  const std::string base = BaseName(viewer);
  const bool page = request.pageNumber > 0;
  const bool named = !page && !request.destination.empty();
  const std::string number = std::to_string(request.pageNumber);
  const std::string& name = request.destination;
  const std::string notOpened = ": '" + path + "' not opened\n";
  auto refuse = [](const std::string& message) {
    PosixStart refused;
    refused.refusal = message;
    return refused;
  };
  auto companion = [&](const std::string& own, const std::string& other) {
    if (base == own) return viewer;
    const std::string beside = Folder(viewer) + own;
    for (const char* present : kCompanions) {
      if (companions && beside == present) return beside;
    }
    return other;
  };
  if (base == "evince" || base == "atril") {
    if (page) return Start({viewer, "-i", number, path});
    if (named) return Start({viewer, "-n", name, path});
    return Start({viewer, path});
  }
  if (base == "okular") {
    if (page) return Start({viewer, "-p", number, path});
    if (named && Has(name, '#')) {
      return refuse("Destination with '#' cannot be sent to okular" +
                    notOpened);
    }
    if (named && OkularPage(name)) {
      return refuse(
          "Destination that reads as a page number cannot be sent to okular" +
          notOpened);
    }
    if (named) return Start({viewer, path + "#" + name});
    return Start({viewer, path});
  }
  if (base == "zathura") {
    if (page) return Start({viewer, "-P", number, path});
    if (named) return refuse("Jump to destination not supported by zathura\n");
    return Start({viewer, path});
  }
  if (base == "mupdf" || base == "mupdf-gl" || base == "mupdf-x11") {
    if (page) return Start({viewer, path, number});
    if (!named) return Start({viewer, path});
    const std::string program = companion("mupdf-gl", "");
    if (program.empty()) {
      return refuse("Jump to destination not supported by " + base + "\n");
    }
    if (IsDigits(name)) {
      return refuse(
          "Destination that reads as a page number cannot be sent to "
          "mupdf-gl" +
          notOpened);
    }
    return Start({program, path, name});
  }
  if (base == "xpdf" || base == "xpdf.real") {
    if (page) return Start({viewer, path, number});
    if (named) return Start({companion("xpdf.real", viewer), path, "+" + name});
    return Start({viewer, path});
  }
  if (IsBrowserName(base)) {
    if (noAbsolutePath) return refuse(NoAbsolutePath(path));
    return Start({viewer, ExpectedUrl(path, request, setting)});
  }
  if (base == "qpdfview") {
    if (page) return Start({viewer, path + "#" + number});
    if (named) {
      return refuse("Jump to destination not supported by qpdfview\n");
    }
    return Start({viewer, path});
  }
  Fail("not a family", viewer);
}

bool IsFamilyName(const std::string& base) {
  static const char* const kNames[] = {"evince",         "atril",
                                       "okular",         "zathura",
                                       "mupdf",          "mupdf-gl",
                                       "mupdf-x11",      "xpdf",
                                       "xpdf.real",      "qpdfview",
                                       "firefox",        "firefox-esr",
                                       "chromium",       "chromium-browser",
                                       "google-chrome",  "google-chrome-stable",
                                       "microsoft-edge", "brave-browser"};
  for (const char* name : kNames) {
    if (base == name) return true;
  }
  return false;
}

// A field code that GIO fills with the document, its directory or name.
bool HasDocumentCode(const std::string& word) {
  bool percent = false;
  for (const char c : word) {
    if (percent && std::strchr("fFuUdDnN", c) != nullptr && c != '\0') {
      return true;
    }
    percent = !percent && c == '%';
  }
  return false;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         text.compare(0, prefix.size(), prefix) == 0;
}

// What the fake's FindProgram answers.
std::string FakeProgram(const std::string& name, const Setting& setting) {
  if (setting.missing &&
      (name == "mupdf" || name == "env" || name == "/usr/bin/flatpak")) {
    return "";
  }
  return Has(name, '/') ? name : "/usr/bin/" + name;
}

// Whether GIO would end up running the document as a program: walks the
// chain of programs that run the next one.
bool ModelRunsDocument(std::vector<std::string> words) {
  static const std::vector<std::string> kShells = {
      "sh",   "bash", "dash", "zsh", "ksh",  "mksh",
      "yash", "posh", "fish", "csh", "tcsh", "rbash"};
  std::size_t at = 0;
  while (at < words.size()) {
    if (HasDocumentCode(words[at])) return true;
    const std::string base = BaseName(words[at]);
    const std::size_t n = words.size();
    if (base == "env") {
      std::size_t i = at + 1;
      for (; i < n; ++i) {
        const std::string& w = words[i];
        if (w == "--") {
          ++i;
          break;
        }
        if (w.empty() || (w[0] != '-' && !Has(w, '='))) break;
        if (w[0] != '-') continue;
        if (StartsWith(w, "--")) {
          const std::string option = w.substr(0, w.find('='));
          const bool inline_value = option.size() != w.size();
          if (option.size() > 2 &&
              StartsWith(std::string("--split-string"), option)) {
            for (std::size_t j = i; j < n; ++j) {
              if (HasDocumentCode(words[j])) return true;
            }
            return false;
          }
          if (!inline_value && option.size() > 2 &&
              (StartsWith(std::string("--unset"), option) ||
               StartsWith(std::string("--chdir"), option))) {
            ++i;
          }
          continue;
        }
        const std::size_t split = w.find('S');
        const std::size_t value = w.find_first_of("uC");
        if (split != std::string::npos &&
            (value == std::string::npos || split < value)) {
          for (std::size_t j = i; j < n; ++j) {
            if (HasDocumentCode(words[j])) return true;
          }
          return false;
        }
        if (value == w.size() - 1) ++i;
      }
      at = i;
      continue;
    }
    bool shell = false;
    for (const std::string& name : kShells) shell = shell || base == name;
    if (shell) {
      for (std::size_t i = at + 1; i < n; ++i) {
        const std::string& w = words[i];
        if (HasDocumentCode(w)) return true;
        if (w == "-" || w == "--") {
          return i + 1 < n && HasDocumentCode(words[i + 1]);
        }
        if (w.empty() || (w[0] != '-' && w[0] != '+')) return false;
        const bool valueFollows =
            w == "--rcfile" || w == "--init-file" ||
            (!StartsWith(w, "--") && (Has(w, 'o') || Has(w, 'O')));
        if (valueFollows && i + 1 < n) {
          if (HasDocumentCode(words[i + 1])) return true;
          ++i;
        }
      }
      return false;
    }
    if (base == "flatpak" && at + 1 < n && words[at + 1] == "run") {
      std::size_t i = at + 2;
      std::string command;
      while (i < n && !words[i].empty() && words[i][0] == '-') {
        if (StartsWith(words[i], "--command=")) command = words[i].substr(10);
        ++i;
      }
      if (i == n) return false;
      if (HasDocumentCode(words[i]) || HasDocumentCode(command)) return true;
      if (command.empty()) return false;
      std::vector<std::string> inside = {command};
      for (std::size_t j = i + 1; j < n; ++j) {
        if (words[j] != "@@" && words[j] != "@@u") inside.push_back(words[j]);
      }
      words = inside;
      at = 0;
      continue;
    }
    return false;
  }
  return false;
}

bool IsFile(const std::string& w) {
  return w == "%f" || w == "%F" || w == "%u" || w == "%U";
}

// A word of the viewer's own that the family's arguments replace.
bool Droppable(const std::string& w) {
  return w == "%i" || w == "%c" || w == "%k" ||
         (w.size() >= 2 && w[0] == '-' && !HasDocumentCode(w));
}

// How the entry's words run a family's viewer; `program` empty: not driven.
struct ModelViewer {
  std::vector<std::string> runner;
  std::string program;
  std::string marker;
};

ModelViewer ModelReadEntry(const std::vector<std::string>& words) {
  const ModelViewer none;
  const std::size_t n = words.size();
  std::size_t k = 0;
  if (n > 0 && BaseName(words[0]) == "env") {
    k = 1;
    while (k < n && words[k].find('=') != std::string::npos &&
           words[k][0] != '=' && words[k][0] != '-' &&
           !HasDocumentCode(words[k])) {
      ++k;
    }
  }
  if (k >= n) return none;
  ModelViewer viewer;
  if (BaseName(words[k]) == "flatpak" && k + 1 < n && words[k + 1] == "run") {
    std::size_t j = k + 2;
    bool forwarding = false;
    std::string command;
    for (; j < n && StartsWith(words[j], "-"); ++j) {
      if (HasDocumentCode(words[j])) return none;
      forwarding = forwarding || words[j] == "--file-forwarding";
      if (StartsWith(words[j], "--command=")) command = words[j].substr(10);
    }
    if (!forwarding || j == n || Has(words[j], '%')) return none;
    // Before the block, the marker, the file, the closing marker, after.
    int state = 0;
    for (std::size_t t = j + 1; t < n; ++t) {
      const std::string& w = words[t];
      if (state == 0 && (w == "@@" || w == "@@u")) {
        viewer.marker = w;
        state = 1;
      } else if (state == 1 && IsFile(w)) {
        state = 2;
      } else if (state == 2 && w == "@@") {
        state = 3;
      } else if ((state == 0 || state == 3) && Droppable(w)) {
      } else {
        return none;
      }
    }
    if (state != 3) return none;
    if (!command.empty()) {
      if (!IsFamilyName(BaseName(command))) return none;
      viewer.program = command;
    } else if (words[j] == "org.gnome.Evince") {
      viewer.program = "evince";
    } else if (words[j] == "org.kde.okular") {
      viewer.program = "okular";
    } else if (words[j] == "org.pwmt.zathura") {
      viewer.program = "zathura";
    } else {
      return none;
    }
    viewer.runner.assign(words.begin(),
                         words.begin() + static_cast<std::ptrdiff_t>(j) + 1);
    return viewer;
  }
  int files = 0;
  for (std::size_t t = k + 1; t < n; ++t) {
    if (IsFile(words[t])) {
      ++files;
    } else if (!Droppable(words[t])) {
      return none;
    }
  }
  if (files > 1 || !IsFamilyName(BaseName(words[k]))) return none;
  viewer.runner.assign(words.begin(),
                       words.begin() + static_cast<std::ptrdiff_t>(k));
  viewer.program = words[k];
  return viewer;
}

// The opening of `path` with an entry: refusal, notice and argv as in
// A family's start turned into its form for a session bus: okular and
// qpdfview single-instance, xpdf a client of the remote server "pdfjump"
// (what the server's commands can carry whole only), zathura none when one
// already shows the document as GLib names it.
void ModelBusForm(PosixStart& start, const std::string& base,
                  const OpenRequest& request, const std::string& path,
                  const Setting& setting) {
  if (!start.refusal.empty() || start.argv.empty()) return;
  const bool named = request.pageNumber <= 0 && !request.destination.empty();
  const std::string absolute = setting.noAbsolutePath ? ""
                               : path[0] == '/'       ? path
                                                      : kPosixDirectory + path;
  const char* unsendable = "\n,()";
  const bool xpdf = (base == "xpdf" || base == "xpdf.real") &&
                    !absolute.empty() &&
                    absolute.find_first_of(unsendable) == std::string::npos &&
                    (!named || request.destination.find_first_of(unsendable) ==
                                   std::string::npos);
  if (!xpdf && base != "evince" && base != "atril" && base != "okular" &&
      base != "zathura" && base != "qpdfview") {
    return;
  }
  start.overBus = true;
  if (setting.bus != fake::Platform::BusAnswers) return;
  if (base == "okular" || base == "qpdfview") {
    start.argv.insert(start.argv.begin() + 1, "--unique");
  } else if (xpdf) {
    std::vector<std::string> argv = {start.argv[0], "-remote", "pdfjump",
                                     absolute};
    argv.insert(argv.end(), start.argv.begin() + 2, start.argv.end());
    start.argv = argv;
  } else if (base == "zathura" && !absolute.empty() &&
             absolute == setting.zathuraShows) {
    start.reused = true;
  }
}

// PosixStart; no argv (and no refusal) when the entry opens it.
PosixStart ExpectedPosixOpening(const PosixEntry& entry,
                                const OpenRequest& request,
                                const std::string& path,
                                const Setting& setting) {
  const std::vector<std::string> words = SplitShellWords(entry.exec);
  const std::string name = entry.name.empty() ? entry.id : entry.name;
  PosixStart opening;
  if (ModelRunsDocument(words)) {
    opening.refusal = "Desktop entry " + name +
                      " would run the document as a program: '" + path +
                      "' not opened\n";
    return opening;
  }
  const ModelViewer viewer = ModelReadEntry(words);
  const bool page = request.pageNumber > 0;
  if (!viewer.program.empty() && viewer.marker.empty()) {
    const std::string program = FakeProgram(viewer.program, setting);
    const std::string runner = viewer.runner.empty()
                                   ? program
                                   : FakeProgram(viewer.runner[0], setting);
    if (!program.empty() && !runner.empty()) {
      PosixStart start = ExpectedFamilyStart(program, request, path, setting);
      ModelBusForm(start, BaseName(program), request, path, setting);
      if (!viewer.runner.empty() && start.refusal.empty()) {
        std::vector<std::string> argv = {runner};
        argv.insert(argv.end(), viewer.runner.begin() + 1, viewer.runner.end());
        argv.insert(argv.end(), start.argv.begin(), start.argv.end());
        start.argv = argv;
      }
      return start;
    }
  } else if (!viewer.program.empty() && !setting.noAbsolutePath &&
             !IsBrowserName(BaseName(viewer.program))) {
    const std::string runner = FakeProgram(viewer.runner[0], setting);
    if (!runner.empty()) {
      const std::string base = BaseName(viewer.program);
      PosixStart start = ExpectedFamilyStart(base, request, path, setting);
      if (!start.refusal.empty()) return start;
      const bool named = !page && !request.destination.empty();
      if ((base == "okular" && named) || (base == "qpdfview" && page)) {
        start.refusal = std::string("Jump to ") +
                        (page ? "page" : "destination") + " not supported by " +
                        base + " in flatpak\n";
        return start;
      }
      // The document comes right after the program for mupdf and xpdf, last
      // for the others.
      const std::size_t document =
          StartsWith(base, "mupdf") || StartsWith(base, "xpdf")
              ? 1
              : start.argv.size() - 1;
      std::vector<std::string> argv = {runner};
      argv.insert(argv.end(), viewer.runner.begin() + 1, viewer.runner.end());
      for (std::size_t i = 1; i < start.argv.size(); ++i) {
        if (i == document) {
          argv.push_back(viewer.marker);
          argv.push_back(path[0] == '/' ? path : "/home/me/docs/" + path);
          argv.push_back("@@");
        } else if (start.argv[i] == "@@" || start.argv[i] == "@@u") {
          start.refusal =
              "Destination that flatpak takes for a marker cannot be sent "
              "to " +
              base + ": '" + path + "' not opened\n";
          start.argv.clear();
          return start;
        } else {
          argv.push_back(start.argv[i]);
        }
      }
      start.argv = argv;
      return start;
    }
  }
  if (page || !request.destination.empty()) {
    opening.notice = "Jump to page or destination not supported by " + name +
                     ": opening '" + path + "' only\n";
  }
  return opening;
}

// The rest of a POSIX document's check, once it has an entry and is a PDF.
bool CheckPosixDocument(Check& check, const std::string& path,
                        const std::string& desktopId,
                        const OpenRequest& request, const Setting& setting) {
  const PosixEntry* entry = nullptr;
  for (const PosixEntry& candidate : PosixEntries()) {
    if (candidate.id == desktopId) entry = &candidate;
  }
  Require(entry != nullptr, "association outside the entries", desktopId);
  const PosixStart start = ExpectedPosixOpening(*entry, request, path, setting);
  if (!start.refusal.empty()) {
    check.Line(start.refusal);
    return false;
  }
  check.Line(start.notice);
  if (start.overBus) ++check.busConnects;
  if (start.reused) {
    // The running zathura shows it: sent the page's index, nothing started.
    if (request.pageNumber > 0) {
      const auto& sent = check.platform.numberCalls;
      Require(check.pagesSent < sent.size() &&
                  sent[check.pagesSent++] ==
                      "org.pwmt.zathura.PID-55 GotoPage " +
                          std::to_string(request.pageNumber - 1),
              "the page not sent to the running zathura", path);
    }
    return true;
  }
  if (start.argv.empty()) {
    const auto& opens = check.platform.entryOpens;
    Require(check.entryOpens < opens.size(), "document not opened", path);
    const fake::Platform::EntryOpen& open = opens[check.entryOpens++];
    Require(open.desktopId == desktopId && open.documentPath == path,
            "opened with another entry or document", open.desktopId);
    return true;
  }
  // Whatever the entry, the document is never the program.
  Require(start.argv[0] != path, "the document started as a program", path);
  const auto& started = check.platform.startedArguments;
  Require(check.launches < started.size(), "document not started", path);
  Require(started[check.launches++] == start.argv,
          "started with other arguments", path);
  return true;
}

// The -s value: digits, ':', optionally digits and ':', then a source that
// is not empty; line 0 when the value is not of that form.
SourceLine ModelSourceLine(const std::string& value) {
  std::size_t at = 0;
  std::uint64_t line = 0;
  while (at < value.size() && value[at] >= '0' && value[at] <= '9') {
    line = std::min<std::uint64_t>(
        line * 10 + static_cast<std::uint64_t>(value[at++] - '0'),
        std::uint64_t{1} << 40);
  }
  if (at == 0 || at == value.size() || value[at] != ':' || line < 1 ||
      line > 2147483647u) {
    return SourceLine{};
  }
  std::size_t source = ++at;
  while (at < value.size() && value[at] >= '0' && value[at] <= '9') ++at;
  if (at > source && at < value.size() && value[at] == ':') source = at + 1;
  if (source >= value.size()) return SourceLine{};
  SourceLine parsed;
  parsed.line = static_cast<std::int32_t>(line);
  parsed.source = value.substr(source);
  return parsed;
}

// Whether one command reaches a server: a DDE instance, then a connect;
// for the first command after a launch that gave a process, connects again
// every 150 ms while the viewer runs, up to 15 s after its launch. `t` is
// the time since the launch, moved on by the pauses.
bool Delivered(Check& check, const Setting& setting, bool waitForServer,
               std::int64_t& t) {
  if (!check.Take(1)) return false;
  ++check.connects;
  if (check.Take(2)) return true;
  if (!waitForServer) return false;
  for (;;) {
    if (setting.lifeMs >= 0 && t >= setting.lifeMs) return false;
    if (t >= 15000) return false;
    t += std::min<std::int64_t>(150, 15000 - t);
    ++check.connects;
    if (check.Take(2)) return true;
  }
}

// The service that Acrobat's commands go to: the registration's, else the
// table's.
std::string ExpectedService(const Setting& setting, const Viewer& viewer) {
  if (!setting.earlier && setting.userChoice) return kUserService;
  if (!setting.earlier && setting.registered) return kMachineService;
  return setting.earlier ? viewer.earlierService : viewer.service;
}

// A command that reached its server: sent once, whole, to the service and
// topic chosen.
void RequireSent(Check& check, const std::string& command,
                 const std::string& service) {
  check.Take(2);  // whether the server accepted it, which goes unread
  const fake::Platform& platform = check.platform;
  std::string bytes;
  Require(fake::ToLatin1(command, bytes), "command outside the code page sent",
          command);
  Require(check.executed < platform.executed.size() &&
              platform.executed[check.executed] == bytes + '\0',
          "command not sent, or not whole", command);
  Require(platform.executedServices[check.executed] == service,
          "command sent to another service",
          platform.executedServices[check.executed]);
  Require(platform.executedTopics[check.executed] == "control",
          "command sent on another topic",
          platform.executedTopics[check.executed]);
  Require(!platform.executedUnicode[check.executed], "command sent as UTF-16",
          command);
  ++check.executed;
}

// `running`: the first command's server answered before any start.
void CheckAcrobatCommands(Check& check, const std::string& path,
                          const OpenRequest& request, const Setting& setting,
                          const Viewer& viewer, bool process, bool running) {
  const std::string service = ExpectedService(setting, viewer);
  // The launch wait ends when the viewer does, at the latest after 3 s.
  std::int64_t t = 0;
  if (process) {
    t = setting.lifeMs >= 0 ? std::min<std::int64_t>(3000, setting.lifeMs)
                            : 3000;
  }
  bool first = true;
  bool all = true;
  for (const std::string& command : AcrobatCommands(request, path)) {
    Require(Characters(command) <= 519, "DDE command over 519 characters",
            command);
    check.Line("cmd: " + command + "\n");
    const bool delivered =
        (first && running) || Delivered(check, setting, first && process, t);
    first = false;
    all = all && delivered;
    if (delivered) RequireSent(check, command, service);
  }
  if (all) return;
  const char* what = request.pageNumber > 0         ? " at the page"
                     : !request.destination.empty() ? " at the destination"
                                                    : "";
  check.Line("No answer from DDE service '" + service + "': '" + path +
             "' not shown" + what + "\n");
}

// What a running SumatraPDF is sent; empty when a quote would have to go
// inside a value or the text would pass 519 characters.
std::string SumatraText(const std::string& absolute,
                        const OpenRequest& request) {
  if (Has(absolute, '"')) return std::string();
  std::string text = "[Open(\"" + absolute + "\",0,1,0)]";
  if (request.pageNumber > 0) {
    text += "[GotoPage(\"" + absolute + "\"," +
            std::to_string(request.pageNumber) + ")]";
  } else if (!request.destination.empty()) {
    if (Has(request.destination, '"')) return std::string();
    text +=
        "[GotoNamedDest(\"" + absolute + "\",\"" + request.destination + "\")]";
  }
  return Characters(text) > 519 ? std::string() : text;
}

// Where this document's calls end: at the next lookup.
std::size_t DocumentCallsEnd(const Check& check) {
  return check.lookups < check.lookupAt.size() ? check.lookupAt[check.lookups]
                                               : check.platform.calls.size();
}

// The first of this document's calls that starts with `prefix`, or the end.
std::size_t FirstDocumentCall(const Check& check, const char* prefix) {
  const std::vector<std::string>& calls = check.platform.calls;
  const std::size_t end = DocumentCallsEnd(check);
  for (std::size_t i = check.lookupAt[check.lookups - 1]; i < end; ++i) {
    if (StartsWith(calls[i], prefix)) return i;
  }
  return end;
}

// The service on which only the viewer itself answers: the registered one,
// or a Reader release's own; empty when neither is known.
std::string OwnService(const Setting& setting, const Viewer& viewer) {
  if (!setting.earlier && (setting.userChoice || setting.registered)) {
    return ExpectedService(setting, viewer);
  }
  const std::string table =
      setting.earlier ? viewer.earlierService : viewer.service;
  return table.compare(0, 9, "acroviewR") == 0 ? table : std::string();
}

// An Acrobat document between its lookup and its start: a server on the
// viewer's own service is asked first, and when it answers it gets the
// commands and nothing is started. True when it took the document.
bool CheckRunningAcrobat(Check& check, const std::string& path,
                         const OpenRequest& request, const Setting& setting,
                         const Viewer& viewer) {
  const std::size_t end = DocumentCallsEnd(check);
  const std::size_t asked = FirstDocumentCall(check, "DdeInitialize ");
  const std::size_t started = FirstDocumentCall(check, "StartViewer ");
  if (OwnService(setting, viewer).empty()) {
    Require(started < asked, "a server asked before the viewer was started",
            path);
    return false;
  }
  Require(asked < started, "its own server not asked before the start", path);
  if (!check.Take(1)) return false;
  ++check.connects;
  if (!check.Take(2)) return false;
  Require(started == end, "started although its own server answered", path);
  CheckAcrobatCommands(check, path, request, setting, viewer, false, true);
  return true;
}

// A SumatraPDF document between its lookup and its start: the running
// viewer is asked first whenever the text can be sent; true when it took
// the document, so that nothing may be started for it.
bool CheckHandOver(Check& check, const std::string& path,
                   const OpenRequest& request, const Setting& setting) {
  const fake::Platform& platform = check.platform;
  const std::size_t end = DocumentCallsEnd(check);
  const std::size_t asked = FirstDocumentCall(check, "DdeInitializeUnicode ");
  const std::size_t started = FirstDocumentCall(check, "StartViewer ");
  const std::string text =
      setting.noAbsolutePath
          ? std::string()
          : SumatraText(WindowsAbsolute(setting, path), request);
  if (text.empty()) {
    Require(asked == end, "SumatraPDF asked for what cannot be sent", path);
    return false;
  }
  Require(asked < started, "SumatraPDF not asked before the start", path);
  if (!check.Take(1)) return false;
  ++check.connects;
  if (!check.Take(2)) return false;
  Require(check.executed < platform.executed.size() &&
              platform.executed[check.executed] == text + '\0',
          "SumatraPDF sent another text", text);
  Require(platform.executedUnicode[check.executed] &&
              platform.executedServices[check.executed] == "SUMATRA" &&
              platform.executedTopics[check.executed] == "control",
          "SumatraPDF's text sent otherwise", text);
  ++check.executed;
  const bool accepted = check.Take(2);
  Require(!accepted || started == end, "started although SumatraPDF took it",
          path);
  return accepted;
}

enum ModelLookup { Found, Skipped, Refused };

// The lookup of a path argument or -c value: the viewer, or the line that
// says why there is none.
ModelLookup CheckLookup(Check& check, const std::string& path,
                        const Setting& setting,
                        const std::vector<std::string>& lookups,
                        std::string& viewerPath) {
  if (Characters(path) > 259) {
    check.Line("Path longer than 259 characters, skipped: '" + path + "'\n");
    return Skipped;
  }
  Require(check.lookups < lookups.size() && lookups[check.lookups] == path,
          "document not looked up in turn", path);
  ++check.lookups;
  const auto association = check.platform.associations.find(path);
  viewerPath = association == check.platform.associations.end()
                   ? std::string()
                   : association->second;
  if (viewerPath.empty()) {
    check.Line("'" + path + "' not found or " +
               (setting.posix ? "no PDF viewer installed.\n"
                              : "Adobe Acrobat or Reader not installed.\n"));
    return Skipped;
  }
  if (!EndsInDotPdf(path)) {
    check.Line("Not a PDF file: '" + path + "'\n");
    return Refused;
  }
  return Found;
}

const Viewer& WindowsViewer(const std::string& viewerPath) {
  const Viewer* viewer = nullptr;
  for (const Viewer& candidate : Viewers()) {
    if (candidate.path == viewerPath) viewer = &candidate;
  }
  Require(viewer != nullptr, "association outside the table", viewerPath);
  return *viewer;
}

// Checks one -c value; false when the run must have ended with it. Nothing
// is ever started for it, and Acrobat's server is tried once per command.
bool CheckClose(Check& check, const std::string& path, const Setting& setting,
                const std::vector<std::string>& lookups) {
  std::string viewerPath;
  const ModelLookup lookup =
      CheckLookup(check, path, setting, lookups, viewerPath);
  if (lookup != Found) return lookup == Skipped;
  if (setting.posix) {
    std::string name = viewerPath;
    for (const PosixEntry& entry : PosixEntries()) {
      if (entry.id == viewerPath && !entry.name.empty()) name = entry.name;
    }
    check.Line(name + " does not lock documents: nothing to close for '" +
               path + "'\n");
    return true;
  }
  const Viewer& viewer = WindowsViewer(viewerPath);
  const std::string name = viewer.name;
  if (viewer.family == ViewerSumatra) {
    check.Line(name + " does not lock documents: nothing to close for '" +
               path + "'\n");
    return true;
  }
  if (viewer.family != ViewerAcrobat) {
    check.Line(name +
               " cannot be told to close a document: nothing sent for '" +
               path + "'\n");
    return true;
  }
  // The commands name the document by its full path: the fake's folder
  // before a relative one.
  if (setting.noAbsolutePath) {
    check.Line("No absolute path for '" + path + "': not closed\n");
    return false;
  }
  const std::string full = WindowsAbsolute(setting, path);
  if (Has(full, '"')) {
    check.Line("Double quote in path cannot be sent to Acrobat: '" + path +
               "' not closed\n");
    return false;
  }
  if (!HasLatin1Form(full)) {
    check.Line(
        "Character outside the ANSI code page in path cannot be sent "
        "to Acrobat: '" +
        path + "' not closed\n");
    return false;
  }
  if (Characters(full) + 14 > 519) {
    check.Line("Acrobat command longer than 519 characters: '" + path +
               "' not closed\n");
    return false;
  }
  const std::string service = ExpectedService(setting, viewer);
  std::int64_t t = 0;
  bool all = true;
  for (const char* command : {"DocOpen", "FileOpen", "DocClose"}) {
    const std::string text = std::string("[") + command + "(\"" + full + "\")]";
    Require(Characters(text) <= 519, "DDE command over 519 characters", text);
    check.Line("cmd: " + text + "\n");
    const bool delivered = Delivered(check, setting, false, t);
    if (delivered) RequireSent(check, text, service);
    if (!delivered && text.compare(0, 9, "[DocOpen(") == 0) {
      check.Line("'" + path + "' is not open in " + name +
                 " (no answer from DDE service '" + service + "')\n");
      return true;
    }
    all = all && delivered;
  }
  if (!all) {
    check.Line("No answer from DDE service '" + service + "': '" + path +
               "' not closed\n");
  }
  return true;
}

// Checks one document; false when the run must have ended with it.
bool CheckDocument(Check& check, const std::string& path,
                   const OpenRequest& request, const Setting& setting,
                   const std::vector<std::string>& lookups) {
  std::string viewerPath;
  const ModelLookup lookup =
      CheckLookup(check, path, setting, lookups, viewerPath);
  if (lookup != Found) return lookup == Skipped;
  // No document of the fuzzer has a SyncTeX file: each opens without a page.
  if (request.sourceLine.line > 0) {
    // A name that is only its extension keeps it.
    const std::size_t separator =
        path.find_last_of(setting.posix ? "/" : "/\\");
    const std::size_t nameStart =
        separator == std::string::npos ? 0 : separator + 1;
    const std::string name =
        path.size() - 4 > nameStart ? path.substr(0, path.size() - 4) : path;
    // The reader asks the real file system, where no part of a path may
    // be longer than 255 bytes.
    const std::string compressed = name + ".synctex.gz";
    bool tooLong = false;
    for (std::size_t from = 0; from <= compressed.size();) {
      const std::size_t slash = compressed.find('/', from);
      const std::size_t end =
          slash == std::string::npos ? compressed.size() : slash;
      tooLong = tooLong || end - from > 255;
      from = end + 1;
    }
    const std::string why =
        tooLong ? compressed + ": it cannot be opened: File name too long"
                : "neither " + compressed + " nor " + name + ".synctex exists";
    check.Line("SyncTeX: " + request.sourceLine.source + ":" +
               std::to_string(request.sourceLine.line) + ": no SyncTeX file (" +
               why + "); opening '" + path + "' without a page\n");
  }
  if (setting.posix) {
    return CheckPosixDocument(check, path, viewerPath, request, setting);
  }
  const Viewer* viewer = &WindowsViewer(viewerPath);
  if (viewer->family == ViewerBrowser) {
    return CheckBrowserDocument(check, path, viewerPath, request, setting);
  }

  const std::string refusal = ExpectedRefusal(viewer->family, request, path);
  if (!refusal.empty()) {
    check.Line(refusal);
    return false;
  }
  const std::string lengthRefusal =
      "Viewer parameters longer than 519 characters: '" + path +
      "' not opened\n";
  const std::vector<std::string> arguments =
      ExpectedArguments(viewer->family, request, path);
  if (viewer->family != ViewerAcrobat && check.Next(lengthRefusal)) {
    // Quoted and escaped, an argument takes at most twice its length, two
    // quotes and a separator; the fixed switches are among the arguments.
    std::size_t longest = 0;
    for (const std::string& argument : arguments) {
      longest += 2 * argument.size() + 4;
    }
    Require(longest > 519, "length refusal of parameters that fit", path);
    check.Line(lengthRefusal);
    return false;
  }
  if (viewer->family == ViewerSumatra &&
      CheckHandOver(check, path, request, setting)) {
    return true;
  }
  if (viewer->family == ViewerAcrobat &&
      CheckRunningAcrobat(check, path, request, setting, *viewer)) {
    return true;
  }

  Require(check.launches < check.platform.launches.size(),
          "document not launched", path);
  const fake::Platform::Launch& launch =
      check.platform.launches[check.launches++];
  Require(launch.executable == viewerPath, "launched another program",
          launch.executable);
  const bool process = check.Take(0);
  if (viewer->family == ViewerAcrobat) {
    Require(!launch.hasParameters, "Acrobat given parameters",
            launch.parameters);
    CheckAcrobatCommands(check, path, request, setting, *viewer, process,
                         false);
    if (process) ++check.closes;
    return true;
  }
  if (process) ++check.closes;
  Require(launch.hasParameters, "viewer started without parameters", path);
  Require(Characters(launch.parameters) <= 519,
          "parameters over 519 characters", launch.parameters);
  Require(SplitLikeWindows(launch.parameters) == arguments,
          "parameters do not read back as the composed arguments",
          launch.parameters);
  return true;
}

void CheckRun(const std::vector<std::string>& argv, const Setting& setting,
              int status, const std::string& out,
              const fake::Platform& platform) {
  Require(status == 0 || status == 1, "exit status", std::to_string(status));
  std::vector<std::size_t> lookupAt;
  for (std::size_t i = 0; i < platform.calls.size(); ++i) {
    if (StartsWith(platform.calls[i], "FindAssociatedExecutable ")) {
      lookupAt.push_back(i);
    }
  }
  Check check{out, platform, lookupAt};
  const std::vector<std::string> lookups = LookupsOf(platform);
  OpenRequest request;
  int expectedStatus = 0;
  const std::size_t argc = argv.size();
  if (argc < 2) Usage(check, argc > 0 ? argv[0] : "pdfjump");
  // Alone, --version, -h and --help answer and nothing else happens.
  const bool answered = argc == 2 && (argv[1] == "--version" ||
                                      argv[1] == "-h" || argv[1] == "--help");
  if (answered && argv[1] == "--version") {
    check.Line("pdfjump " PDFJUMP_VERSION "\n");
  } else if (answered) {
    Usage(check, argv[0]);
  }
  for (std::size_t i = answered ? argc : 1; i < argc; ++i) {
    const std::string& argument = argv[i];
    if (argument.empty() || argument[0] != '-') {
      if (!CheckDocument(check, argument, request, setting, lookups)) {
        expectedStatus = 1;
        break;
      }
      continue;
    }
    if (i + 1 >= argc) {
      Usage(check, argv[0]);
      break;
    }
    const std::string& value = argv[++i];
    if (argument.size() > 1 && argument[1] == 'd') {
      if (Characters(value) > 259) {
        check.Line("Destination longer than 259 characters: refused\n");
        expectedStatus = 1;
        break;
      }
      request.destination = value;
      check.Line("Dest: " + value + "\n");
    } else if (argument.size() > 1 && argument[1] == 'p') {
      if (!value.empty() && value[0] >= '0' && value[0] <= '9') {
        request.pageNumber = WrappedPage(value);
        request.pageText = value;
        request.sourceLine = SourceLine{};
        check.Line("Page: " + std::to_string(request.pageNumber) + "\n");
      } else {
        check.Line("Invalid Page: " + value + "\n");
      }
    } else if (argument.size() > 1 && argument[1] == 'c') {
      if (!CheckClose(check, value, setting, lookups)) {
        expectedStatus = 1;
        break;
      }
    } else if (argument.size() > 1 && argument[1] == 's') {
      const SourceLine sourceLine = ModelSourceLine(value);
      if (sourceLine.line > 0) {
        request.sourceLine = sourceLine;
        request.pageNumber = 0;
        request.pageText.clear();
        check.Line("Source line: " + sourceLine.source + ":" +
                   std::to_string(sourceLine.line) + "\n");
      } else {
        check.Line("Invalid source line (LINE:FILE expected): " + value + "\n");
      }
    }
  }
  Require(check.at == out.size(), "output beyond what the run should print",
          out.substr(check.at, 300));
  Require(status == expectedStatus, "exit status", std::to_string(status));
  Require(check.lookups == lookups.size(), "looked up after the run ended");
  // Each host starts viewers its own way only, and POSIX has no DDE.
  const std::size_t launches = setting.posix ? platform.startedArguments.size()
                                             : platform.launches.size();
  Require(check.launches == launches,
          "launched after the run ended or a refusal");
  Require((setting.posix ? platform.launches.size()
                         : platform.startedArguments.size()) == 0,
          "started the other platform's way");
  Require(check.executed == platform.executed.size(),
          "sent a command nobody asked for, or out of order");
  Require(check.entryOpens == platform.entryOpens.size(),
          "opened through an entry after the run ended or a refusal");
  if (setting.posix) {
    // The bus is asked for the reused families alone, and once a document;
    // only one that answers is asked more, and let go each time.
    std::size_t busConnects = 0;
    std::size_t busCalls = 0;
    std::size_t busCloses = 0;
    for (const std::string& call : platform.calls) {
      if (call.rfind("ConnectSessionBus ", 0) == 0) {
        ++busConnects;
      } else if (call.rfind("CloseSessionBus ", 0) == 0) {
        ++busCloses;
      } else {
        const std::string name = call.substr(0, call.find(' '));
        for (const char* bus :
             {"ListBusNames", "BusNameOwnerProcess", "ReadBusTextProperty",
              "CallBusWithNumber", "WatchBusSignal", "BusSignalCame",
              "StopWatchingBusSignal", "TakeBusName"}) {
          if (name == bus) ++busCalls;
        }
      }
    }
    const bool answers = setting.bus == fake::Platform::BusAnswers;
    Require(busConnects == check.busConnects,
            "asked the bus more or less often",
            std::to_string(busConnects) + " for " +
                std::to_string(check.busConnects));
    Require(busCloses == (answers ? busConnects : 0),
            "a bus connection not closed once");
    Require(answers || busCalls == 0, "asked a bus that did not answer");
    Require(check.pagesSent == platform.numberCalls.size(),
            "sent a page nobody asked for");
    return;
  }
  std::size_t connects = 0;
  std::size_t closes = 0;
  for (const std::string& call : platform.calls) {
    if (call.rfind("DdeConnect ", 0) == 0) ++connects;
    if (call.rfind("CloseProcess ", 0) == 0) ++closes;
  }
  Require(connects == check.connects, "connected more or less often",
          std::to_string(connects) + " for " + std::to_string(check.connects));
  Require(closes == check.closes, "a started process not closed once");
  Require(platform.nextOutcome == check.outcomes,
          "asked the platform more or less often than the model",
          std::to_string(platform.nextOutcome) + " for " +
              std::to_string(check.outcomes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      pieces.emplace_back();
    } else {
      pieces.back() += static_cast<char>(data[i]);
    }
  }
  const std::string control = pieces.front();
  Setting setting;
  bool fuzzedExec = false;
  if (!control.empty()) {
    setting.earlier = (control[0] & 1) != 0;
    setting.posix = (control[0] & 4) != 0;
    setting.companions = (control[0] & 8) != 0;
    fuzzedExec = (control[0] & 16) != 0 && pieces.size() > 1;
    setting.missing = (control[0] & 32) != 0;
    setting.noAbsolutePath = (control[0] & 64) != 0;
    setting.uncDirectory = (control[0] & 128) != 0;
  }
  if (control.size() > 1) {
    setting.registered = (control[1] & 1) != 0;
    setting.userChoice = (control[1] & 2) != 0;
    const std::int64_t lives[] = {-1, 0, 3100, 8000};
    setting.lifeMs = lives[(static_cast<unsigned char>(control[1]) >> 2) & 3];
    setting.longDirectory = (control[1] & 16) != 0;
    const unsigned bus = (static_cast<unsigned char>(control[1]) >> 5) & 3;
    setting.bus = bus == 0   ? fake::Platform::BusNone
                  : bus == 2 ? fake::Platform::BusSilent
                             : fake::Platform::BusAnswers;
  }
  PosixEntries().back().exec = fuzzedExec ? pieces[1] : "evince %U";
  std::vector<std::string> argv(pieces.begin() + (fuzzedExec ? 2 : 1),
                                pieces.end());

  // Past the two setting bytes, the bytes that cycle.
  const std::string cycle = control.size() > 2 ? control.substr(2) : "";

  fake::Reset();
  fake::Platform& platform = fake::State();
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::size_t choice =
        cycle.empty()
            ? 1
            : static_cast<unsigned char>(cycle[(i - 1) % cycle.size()]) >> 3;
    platform.associations.emplace(
        argv[i], setting.posix
                     ? PosixEntries()[choice % PosixEntries().size()].id
                     : Viewers()[choice % Viewers().size()].path);
  }
  for (const PosixEntry& entry : PosixEntries()) {
    if (!entry.id.empty())
      platform.entries[entry.id] = {entry.name, entry.exec};
  }
  if (setting.missing) {
    platform.missingPrograms = {"mupdf", "env", "/usr/bin/flatpak"};
  }
  platform.absolutePathSucceeds = !setting.noAbsolutePath;
  platform.workingDirectory =
      setting.posix ? kPosixDirectory : WindowsDirectory(setting);
  if (setting.companions) {
    platform.executables.insert(std::begin(kCompanions), std::end(kCompanions));
  }
  platform.outcomes = cycle.empty() ? "\x07" : cycle;
  platform.processLifeMs = setting.lifeMs;
  platform.bus = setting.bus;
  if (control.size() > 1 && ((control[1] >> 5) & 3) == 3 && argv.size() > 1 &&
      !argv[1].empty() && !setting.noAbsolutePath) {
    setting.zathuraShows =
        argv[1][0] == '/' ? argv[1] : kPosixDirectory + argv[1];
    fake::Platform::BusPeer zathura;
    zathura.process = 55;
    zathura.properties["/org/pwmt/zathura org.pwmt.zathura filename"] =
        setting.zathuraShows;
    platform.busPeers["org.pwmt.zathura.PID-55"] = zathura;
  }
  const std::string classes = "HKCR\\";
  const std::string ddeexec = "\\shell\\open\\ddeexec\\";
  if (setting.registered) {
    platform.registry[classes + ".pdf|"] = kMachineProgId;
    platform.registry[classes + kMachineProgId + ddeexec + "application|"] =
        kMachineService;
    platform.registry[classes + kMachineProgId + ddeexec + "topic|"] =
        "control";
  }
  if (setting.userChoice) {
    platform.registry
        ["HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
         "FileExts\\.pdf\\UserChoice|ProgId"] = kUserProgId;
    // No topic: Acrobat's own is meant.
    platform.registry[classes + kUserProgId + ddeexec + "application|"] =
        kUserService;
  }

  std::vector<const char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(argument.c_str());
  char* buffer = nullptr;
  std::size_t length = 0;
  std::FILE* out = open_memstream(&buffer, &length);
  if (out == nullptr) return 0;
  const Host& host = setting.posix     ? posix::kHost
                     : setting.earlier ? win32::kEarlierHost
                                       : win32::kHost;
  const int status =
      RunPdfJump(static_cast<int>(pointers.size()), pointers.data(), host, out);
  std::fclose(out);
  const std::string output(buffer, length);
  std::free(buffer);
  CheckRun(argv, setting, status, output, platform);
  return 0;
}
