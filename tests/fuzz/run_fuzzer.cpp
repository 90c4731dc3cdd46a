// Drives the whole run loop from one byte string, against the recording fake
// platform, and checks every run against an independent model of what the
// program must print, start and send.
//
// Input: pieces separated by NUL bytes. The first piece steers the platform:
// its first byte's bit 0 picks the earlier release, bit 2 the POSIX host,
// bit 3 puts the companion programs (mupdf-gl, xpdf.real) beside the POSIX
// viewers, bit 4 registers a DDE name for the machine's .pdf ProgID, bit 5
// one for the user's choice, and bits 6 and 7 say how long each started
// viewer runs; each further byte gives,
// in its bits 3 and up, the association of one argument in turn (modulo the
// viewers of the host below) and, in bits 0 to 2 and cycling, the outcome of
// each launch, DDE initialisation and connection. The remaining pieces are the
// argument vector, program name first.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "posix_viewers.h"
#include "run.h"
#include "windows_arguments.h"
#include "windows_viewers.h"

namespace {

struct Setting {
  bool earlier = false;      // the earlier release's Windows table
  bool posix = false;        // the POSIX host instead of the Windows one
  bool companions = false;   // mupdf-gl and xpdf.real beside the viewers
  bool registered = false;   // HKCR\.pdf's ProgID names a DDE service
  bool userChoice = false;   // so does the ProgID the user chose
  std::int64_t lifeMs = -1;  // of every started viewer; negative: for good
};

const char* const kMachineProgId = "AcroExch.Document.DC";
const char* const kMachineService = "AcroViewR15";
const char* const kUserProgId = "Acrobat.Document.DC";
const char* const kUserService = "AcroViewA24";

struct Viewer {
  std::string path;  // empty: no association
  ViewerFamily family;
  const char* service;         // current release
  const char* earlierService;  // earlier release
};

const std::vector<Viewer>& Viewers() {
  static const std::vector<Viewer> viewers = {
      {"", ViewerAcrobat, "", ""},
      {"C:\\Program Files\\SumatraPDF\\SumatraPDF.exe", ViewerSumatra, "", ""},
      {"C:\\PROGRAMS\\SUMATRA.EXE", ViewerSumatra, "", ""},
      {"C:\\Program Files\\Foxit Software\\Foxit Reader\\FoxitReader.exe",
       ViewerFoxit, "", ""},
      {"C:\\Program Files\\Tracker Software\\PDF Viewer\\PDFXCview.exe",
       ViewerXChange, "", ""},
      {"C:\\Program Files\\Adobe\\Reader 10.0\\Reader\\AcroRd32.exe",
       ViewerAcrobat, "acroviewR10", "acroviewR10"},
      {"C:\\Program Files\\Adobe\\Reader 11.0\\Reader\\AcroRd32.exe",
       ViewerAcrobat, "acroviewR11", "acroview"},
      {"C:\\Program Files\\Adobe\\Acrobat DC\\Acrobat\\Acrobat.exe",
       ViewerAcrobat, "acroview", "acroview"},
      {"C:\\Viewers\\viewer.exe", ViewerAcrobat, "acroview", "acroview"},
      // As long as an association result can be.
      {"C:\\" + std::string(240, 'v') + "\\Foxit\\FR.exe", ViewerFoxit, "", ""},
      {"C:\\Program Files\\Tracker Software\\PDF Editor\\PDFXEdit.exe",
       ViewerXChange, "", ""},
      {"C:\\Programs\\PDF-XChange\\Reader 10.0\\AcroRd32.exe", ViewerXChange,
       "", ""},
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
  std::size_t at = 0;        // in the output
  std::size_t lookups = 0;   // FindAssociatedExecutable calls seen
  std::size_t launches = 0;  // launches seen
  std::size_t executed = 0;  // executed texts matched
  // What the run must have asked of the platform so far: scripted outcomes
  // taken, connects, processes closed.
  std::size_t outcomes = 0;
  std::size_t connects = 0;
  std::size_t closes = 0;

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
      break;
  }
  return {};
}

// The refusal that must come before a launch, if any; the length refusal
// of the composed parameters is judged separately.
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
      if (!wantsDestination) break;
      if (Has(request.destination, '"')) {
        return "Double quote in destination cannot be sent to Acrobat: '" +
               path + "' not opened\n";
      }
      if (path.size() + request.destination.size() + 24 > 519) {
        return "Acrobat command longer than 519 characters: '" + path +
               "' not opened\n";
      }
      break;
    case ViewerSumatra:
      break;
  }
  return std::string();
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

// The POSIX viewers the association may give, by where they are installed.
const std::vector<std::string>& PosixViewers() {
  static const std::vector<std::string> viewers = {
      "",
      "/usr/bin/evince",
      "/usr/bin/atril",
      "/usr/bin/okular",
      "/usr/bin/zathura",
      "/usr/bin/mupdf",
      "/usr/bin/mupdf-gl",
      "/usr/lib/mupdf/mupdf-x11",
      "/usr/bin/xpdf",
      "/usr/bin/xpdf.real",
      "/usr/bin/qpdfview",
      "/usr/bin/gimp",
      "/opt/Adobe/Reader 11.0/bin/acroread",
      // As long as an association result can be.
      "/" + std::string(249, 'v') + "/okular",
  };
  return viewers;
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
};

PosixStart Start(std::vector<std::string> argv) {
  PosixStart start;
  start.argv = std::move(argv);
  return start;
}

PosixStart ExpectedPosixStart(const std::string& viewer,
                              const OpenRequest& request,
                              const std::string& path, bool companions) {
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
  if (base == "qpdfview") {
    if (page) return Start({viewer, path + "#" + number});
    if (named) {
      return refuse("Jump to destination not supported by qpdfview\n");
    }
    return Start({viewer, path});
  }
  PosixStart start = Start({viewer, path});
  if (page || named) {
    start.notice = "Jump to page or destination not supported by " + base +
                   ": opening '" + path + "' only\n";
  }
  return start;
}

// The rest of a POSIX document's check, once it has a viewer and is a PDF.
bool CheckPosixDocument(Check& check, const std::string& path,
                        const std::string& viewerPath,
                        const OpenRequest& request, const Setting& setting) {
  const PosixStart start =
      ExpectedPosixStart(viewerPath, request, path, setting.companions);
  if (!start.refusal.empty()) {
    check.Line(start.refusal);
    return false;
  }
  check.Line(start.notice);
  const auto& started = check.platform.startedArguments;
  Require(check.launches < started.size(), "document not started", path);
  Require(started[check.launches++] == start.argv,
          "started with other arguments", path);
  return true;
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

void CheckAcrobatCommands(Check& check, const std::string& path,
                          const OpenRequest& request, const Setting& setting,
                          const Viewer& viewer, bool process) {
  std::string service =
      setting.earlier ? viewer.earlierService : viewer.service;
  if (!setting.earlier && setting.userChoice) {
    service = kUserService;
  } else if (!setting.earlier && setting.registered) {
    service = kMachineService;
  }
  // The launch wait ends when the viewer does, at the latest after 3 s.
  std::int64_t t = 0;
  if (process) {
    t = setting.lifeMs >= 0 ? std::min<std::int64_t>(3000, setting.lifeMs)
                            : 3000;
  }
  bool first = true;
  bool all = true;
  for (const std::string& command : AcrobatCommands(request, path)) {
    Require(command.size() <= 519, "DDE command over 519 characters", command);
    check.Line("cmd: " + command + "\n");
    const bool delivered = Delivered(check, setting, first && process, t);
    first = false;
    all = all && delivered;
    if (!delivered) continue;
    // Sent once, whole, to the service and topic chosen.
    const fake::Platform& platform = check.platform;
    Require(check.executed < platform.executed.size() &&
                platform.executed[check.executed] == command + '\0',
            "command not sent, or not whole", command);
    Require(platform.executedServices[check.executed] == service,
            "command sent to another service",
            platform.executedServices[check.executed]);
    Require(platform.executedTopics[check.executed] == "control",
            "command sent on another topic",
            platform.executedTopics[check.executed]);
    ++check.executed;
  }
  if (all) return;
  const char* what = request.pageNumber > 0         ? " at the page"
                     : !request.destination.empty() ? " at the destination"
                                                    : "";
  check.Line("No answer from DDE service '" + service + "': '" + path +
             "' not shown" + what + "\n");
}

// Checks one document; false when the run must have ended with it.
bool CheckDocument(Check& check, const std::string& path,
                   const OpenRequest& request, const Setting& setting,
                   const std::vector<std::string>& lookups) {
  if (path.size() > 259) {
    check.Line("Path longer than 259 characters, skipped: '" + path + "'\n");
    return true;
  }
  Require(check.lookups < lookups.size() && lookups[check.lookups] == path,
          "document not looked up in turn", path);
  ++check.lookups;
  const auto association = check.platform.associations.find(path);
  const std::string viewerPath =
      association == check.platform.associations.end() ? std::string()
                                                       : association->second;
  if (viewerPath.empty()) {
    check.Line("'" + path + "' not found or " +
               (setting.posix ? "no PDF viewer installed.\n"
                              : "Adobe Acrobat or Reader not installed.\n"));
    return true;
  }
  if (!EndsInDotPdf(path)) {
    check.Line("Not a PDF file: '" + path + "'\n");
    return false;
  }
  if (setting.posix) {
    return CheckPosixDocument(check, path, viewerPath, request, setting);
  }
  const Viewer* viewer = nullptr;
  for (const Viewer& candidate : Viewers()) {
    if (candidate.path == viewerPath) viewer = &candidate;
  }
  Require(viewer != nullptr, "association outside the table", viewerPath);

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
    CheckAcrobatCommands(check, path, request, setting, *viewer, process);
    if (process) ++check.closes;
    return true;
  }
  if (process) ++check.closes;
  Require(launch.hasParameters, "viewer started without parameters", path);
  Require(launch.parameters.size() <= 519, "parameters over 519 characters",
          launch.parameters);
  Require(SplitLikeWindows(launch.parameters) == arguments,
          "parameters do not read back as the composed arguments",
          launch.parameters);
  return true;
}

void CheckRun(const std::vector<std::string>& argv, const Setting& setting,
              int status, const std::string& out,
              const fake::Platform& platform) {
  Require(status == 0 || status == 1, "exit status", std::to_string(status));
  Check check{out, platform};
  const std::vector<std::string> lookups = LookupsOf(platform);
  OpenRequest request;
  int expectedStatus = 0;
  const std::size_t argc = argv.size();
  if (argc < 2) Usage(check, argc > 0 ? argv[0] : "pdfjump");
  for (std::size_t i = 1; i < argc; ++i) {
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
      if (value.size() > 259) {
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
        check.Line("Page: " + std::to_string(request.pageNumber) + "\n");
      } else {
        check.Line("Invalid Page: " + value + "\n");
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
  if (setting.posix) return;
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
  std::vector<std::string> argv(pieces.begin() + 1, pieces.end());
  Setting setting;
  if (!control.empty()) {
    setting.earlier = (control[0] & 1) != 0;
    setting.posix = (control[0] & 4) != 0;
    setting.companions = (control[0] & 8) != 0;
    setting.registered = (control[0] & 16) != 0;
    setting.userChoice = (control[0] & 32) != 0;
    const std::int64_t lives[] = {-1, 0, 3100, 8000};
    setting.lifeMs = lives[static_cast<unsigned char>(control[0]) >> 6];
  }

  fake::Reset();
  fake::Platform& platform = fake::State();
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::size_t choice =
        control.size() > 1 ? static_cast<unsigned char>(
                                 control[1 + (i - 1) % (control.size() - 1)]) >>
                                 3
                           : 1;
    platform.associations.emplace(
        argv[i], setting.posix ? PosixViewers()[choice % PosixViewers().size()]
                               : Viewers()[choice % Viewers().size()].path);
  }
  if (setting.companions) {
    platform.executables.insert(std::begin(kCompanions), std::end(kCompanions));
  }
  platform.outcomes = control.size() > 1 ? control.substr(1) : "\x07";
  platform.processLifeMs = setting.lifeMs;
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
  const Host& host = setting.posix     ? kPosixHost
                     : setting.earlier ? kEarlierWindowsHost
                                       : kWindowsHost;
  const int status =
      RunPdfJump(static_cast<int>(pointers.size()), pointers.data(), host, out);
  std::fclose(out);
  const std::string output(buffer, length);
  std::free(buffer);
  CheckRun(argv, setting, status, output, platform);
  return 0;
}
