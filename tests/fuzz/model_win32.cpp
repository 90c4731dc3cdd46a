#include "model_win32.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "fake_win32.h"
#include "model_editor.h"
#include "viewers_win32.h"
#include "windows_arguments.h"

namespace model_win32 {

using namespace win32;
using fuzz::Characters;
using fuzz::Check;
using fuzz::Has;
using fuzz::Require;
using fuzz::Setting;
using fuzz::StartsWith;

namespace {

// The run's next launch, which must be of `viewerPath`.
const fake::Win32State::Launch& NextLaunch(Check& check,
                                           const std::string& viewerPath,
                                           const char* missing,
                                           const std::string& path) {
  Require(check.launches < check.platform.win32.launches.size(), missing, path);
  const fake::Win32State::Launch& launch =
      check.platform.win32.launches[check.launches++];
  Require(launch.executable == viewerPath, "launched another program",
          launch.executable);
  return launch;
}

// Where relative paths are taken from: the fake prefixes this to every path
// it makes absolute.
const char kWindowsDirectory[] = "C:\\docs\\";
const char kUncDirectory[] = "\\\\server\\share\\";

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

// Every viewer the association may give, the first for none.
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
      {"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe",
       ViewerBrowser, "", "", "Google Chrome"},
      {"C:\\Program Files\\BraveSoftware\\Brave-Browser\\Application\\"
       "brave.exe",
       ViewerBrowser, "", "", "Brave"},
      {"C:\\Program Files\\sioyek\\sioyek.exe", ViewerSioyek, "", "", "sioyek"},
  };
  return viewers;
}

const Viewer& WindowsViewer(const std::string& viewerPath) {
  const Viewer* viewer = nullptr;
  for (const Viewer& candidate : Viewers()) {
    if (candidate.path == viewerPath) viewer = &candidate;
  }
  Require(viewer != nullptr, "association outside the table", viewerPath);
  return *viewer;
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
    case ViewerSioyek:
      if (page) {
        return {"--reuse-window", "--page", std::to_string(request.pageNumber),
                path};
      }
      return {"--reuse-window", path};
    case ViewerAcrobat:
    case ViewerBrowser:
      break;
  }
  return {};
}

bool HasLatin1Form(const std::string& utf8) {
  std::string bytes;
  return fake::ToLatin1(utf8, bytes);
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
    case ViewerSioyek:
      if (wantsDestination) {
        return "Jump to destination not supported by sioyek\n";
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

// What the fake's AbsolutePath gives: a drive's path from its root and a
// UNC path as they are, any other after the current folder.
std::string WindowsAbsolute(const Setting& setting, const std::string& path) {
  const bool absolute = (path.size() >= 3 && path[1] == ':' &&
                         (path[2] == '\\' || path[2] == '/')) ||
                        path.compare(0, 2, "\\\\") == 0;
  return absolute ? path : WindowsDirectory(setting) + path;
}

// The URL a browser is started with for `path`; empty when there is none.
std::string ExpectedUrl(const std::string& path, const OpenRequest& request,
                        const Setting& setting) {
  const std::string segment = fuzz::kUrlSegment;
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
  std::string url;
  if (drive) {
    url = "file://" + fuzz::Percent("/" + slashed, segment + "/");
  } else if (slashed.compare(0, 2, "//") != 0) {
    return std::string();
  } else {
    // //server/share/x.pdf: the server is the URL's host; with none, no
    // URL.
    const std::size_t slash = slashed.find('/', 2);
    if (slash == std::string::npos) return std::string();
    const std::string host = slashed.substr(2, slash - 2);
    if (host.empty() || host == "." || host == "?") return std::string();
    url = "file://" + fuzz::Percent(host, "") +
          fuzz::Percent(slashed.substr(slash), segment + "/");
  }
  return url + fuzz::UrlFragment(request);
}

// A browser's document, once it has its viewer and is a PDF.
bool CheckBrowserDocument(Check& check, const std::string& path,
                          const std::string& viewerPath,
                          const OpenRequest& request, const Setting& setting) {
  if (setting.noAbsolutePath) {
    check.Line(fuzz::NoAbsolutePath(path));
    return false;
  }
  const std::string url = ExpectedUrl(path, request, setting);
  if (url.empty()) {
    check.Line(fuzz::NoAbsolutePath(path));
    return false;
  }
  if (url.size() > 519) {
    check.Line("Viewer parameters longer than 519 characters: '" + path +
               "' not opened\n");
    return false;
  }
  const fake::Win32State::Launch& launch =
      NextLaunch(check, viewerPath, "browser not launched", path);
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
  Require(check.executed < platform.win32.executed.size() &&
              platform.win32.executed[check.executed] == bytes + '\0',
          "command not sent, or not whole", command);
  Require(platform.win32.executedServices[check.executed] == service,
          "command sent to another service",
          platform.win32.executedServices[check.executed]);
  Require(platform.win32.executedTopics[check.executed] == "control",
          "command sent on another topic",
          platform.win32.executedTopics[check.executed]);
  Require(!platform.win32.executedUnicode[check.executed],
          "command sent as UTF-16", command);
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
  // Its focus flag: forward, or with -g left where it is.
  std::string text = "[Open(\"" + absolute + "\",0," +
                     (request.background ? "0" : "1") + ",0)]";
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

// Where this document's calls end: at the next lookup or -a value.
std::size_t DocumentCallsEnd(const Check& check) {
  return check.lookupEnd[check.lookups - 1];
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
  // Acrobat's commands cannot bring its window forward.
  if (!request.background) {
    check.Line(
        "Focus: Acrobat or Reader cannot be brought forward; its "
        "window may stay behind\n");
  }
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
  Require(check.executed < platform.win32.executed.size() &&
              platform.win32.executed[check.executed] == text + '\0',
          "SumatraPDF sent another text", text);
  Require(platform.win32.executedUnicode[check.executed] &&
              platform.win32.executedServices[check.executed] == "SUMATRA" &&
              platform.win32.executedTopics[check.executed] == "control",
          "SumatraPDF's text sent otherwise", text);
  ++check.executed;
  const bool accepted = check.Take(2);
  Require(!accepted || started == end, "started although SumatraPDF took it",
          path);
  return accepted;
}

}  // namespace

void SetUp(fake::Platform& platform, const fuzz::Input& input) {
  const Setting& setting = input.setting;
  for (std::size_t i = 1; i < input.argv.size(); ++i) {
    platform.associations.emplace(
        input.argv[i],
        Viewers()[fuzz::ChoiceOf(input, i) % Viewers().size()].path);
  }
  platform.workingDirectory = WindowsDirectory(setting);
  const std::string classes = "HKCR\\";
  const std::string ddeexec = "\\shell\\open\\ddeexec\\";
  if (setting.registered) {
    platform.win32.registry[classes + ".pdf|"] = kMachineProgId;
    platform.win32
        .registry[classes + kMachineProgId + ddeexec + "application|"] =
        kMachineService;
    platform.win32.registry[classes + kMachineProgId + ddeexec + "topic|"] =
        "control";
  }
  if (setting.userChoice) {
    platform.win32.registry
        ["HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
         "FileExts\\.pdf\\UserChoice|ProgId"] = kUserProgId;
    // No topic: Acrobat's own is meant.
    platform.win32.registry[classes + kUserProgId + ddeexec + "application|"] =
        kUserService;
  }
}

namespace {

bool CheckOpening(Check& check, const std::string& path,
                  const std::string& viewerPath, const OpenRequest& request,
                  const Setting& setting) {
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
  const bool editor = !request.editor.words.empty();
  if (viewer->family != ViewerAcrobat && check.Next(lengthRefusal)) {
    // Quoted and escaped, an argument takes at most twice its length, two
    // quotes and a separator; the fixed switches are among the arguments.
    // The editor's value, quoted twice with its % doubled, at most eight
    // times its length and its words' quotes.
    std::size_t longest = 0;
    for (const std::string& argument : arguments) {
      longest += 2 * argument.size() + 4;
    }
    if (editor) longest += 8 * request.editor.text.size() + 64;
    Require(longest > 519, "length refusal of parameters that fit", path);
    check.Line(lengthRefusal);
    return false;
  }
  if (viewer->family == ViewerSumatra &&
      CheckHandOver(check, path, request, setting)) {
    if (editor) check.Line(fuzz::Keeps("SumatraPDF"));
    return true;
  }
  if (viewer->family == ViewerAcrobat &&
      CheckRunningAcrobat(check, path, request, setting, *viewer)) {
    return true;
  }

  const fake::Win32State::Launch& launch =
      NextLaunch(check, viewerPath, "document not launched", path);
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
  std::vector<std::string> read = SplitLikeWindows(launch.parameters);
  if (editor) {
    const bool sioyek = viewer->family == ViewerSioyek;
    Require(read.size() > 2 &&
                read[1] == (sioyek ? "--inverse-search" : "-inverse-search"),
            "started without the editor's form", launch.parameters);
    Require(
        (sioyek ? fuzz::AsSioyekRuns(read[2]) : fuzz::AsSumatraRuns(read[2])) ==
            fuzz::FilledEditor(
                request.editor.words,
                sioyek ? fuzz::kSioyekSource : fuzz::kWindowsSource),
        "the editor's form does not run the command", read[2]);
    read.erase(read.begin() + 1, read.begin() + 3);
  }
  Require(read == arguments,
          "parameters do not read back as the composed arguments",
          launch.parameters);
  if (viewer->family == ViewerSioyek && request.pageNumber > 0) {
    // The running sioyek's own command shows the page from its top.
    const fake::Win32State::Launch& again =
        NextLaunch(check, viewerPath, "sioyek not sent its page", path);
    if (check.Take(0)) ++check.closes;
    Require(again.hasParameters &&
                again.parameters ==
                    "--execute-command goto_page_with_page_number "
                    "--execute-command-data " +
                        std::to_string(request.pageNumber),
            "sioyek sent another command", again.parameters);
  }
  return true;
}

}  // namespace

bool CheckDocument(Check& check, const std::string& path,
                   const std::string& viewerPath, const OpenRequest& request,
                   const Setting& setting) {
  const bool opened = CheckOpening(check, path, viewerPath, request, setting);
  // With -g, a viewer whose every jump is a start of its own may take the
  // keyboard whatever is done after it; SumatraPDF and Acrobat are given it
  // back, which the fake never refuses.
  const ViewerFamily family = WindowsViewer(viewerPath).family;
  if (opened && request.background && family != ViewerSumatra &&
      family != ViewerAcrobat) {
    check.Line(std::string("Focus: ") + WindowsViewer(viewerPath).name +
               " cannot be kept back; it may take the keyboard (-g)\n");
  }
  return opened;
}

std::optional<fuzz::ModelDecline> EditorLine(Check& check,
                                             const std::string& path,
                                             const std::string& viewerPath,
                                             const OpenRequest& request,
                                             const Setting&) {
  const Viewer& viewer = WindowsViewer(viewerPath);
  if (viewer.family != ViewerSumatra && viewer.family != ViewerSioyek) {
    return fuzz::ModelDecline{fuzz::TakesNone(viewer.name), true};
  }
  if (viewer.family == ViewerSioyek) {
    if (auto decline = fuzz::SioyekDecline(request.editor.words)) {
      return decline;
    }
  }
  const std::string tooLong = fuzz::NotCarried(
      viewer.name, "the start would be longer than 519 characters");
  if (!check.Next(tooLong)) return std::nullopt;
  // As above: the editor's value at most eight times its length.
  std::size_t longest = 8 * request.editor.text.size() + 64;
  for (const std::string& argument :
       ExpectedArguments(viewer.family, request, path)) {
    longest += 2 * argument.size() + 4;
  }
  Require(longest > 519, "the editor left out of a start that fits", path);
  return fuzz::ModelDecline{tooLong, false};
}

bool CheckClose(Check& check, const std::string& path,
                const std::string& viewerPath, const Setting& setting) {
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

void CheckExchanges(const Check& check) {
  const fake::Platform& platform = check.platform;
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

}  // namespace model_win32
