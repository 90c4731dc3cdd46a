#include "windows_viewers.h"

#include <cstring>

#include "acrobat_dde.h"
#include "file_url.h"
#include "platform_win32.h"
#include "sumatra_dde.h"

namespace {

enum RowMatch {
  MatchAnywhere,  // the text anywhere in the path, byte for byte
  MatchFileName,  // the executable's file name, in any letter case
};

struct ViewerRow {
  const char* match;
  const char* otherSpelling;  // null when the row has one
  ViewerFamily family;
  const char* ddeServiceName;
  const char* name;
  ClosingKind closing;
  RowMatch how = MatchAnywhere;
  bool inEarlierRelease = true;
};

constexpr const char* kAcrobatName = "Acrobat or Reader";

// Order decides ties: the first row that matches wins.
constexpr ViewerRow kViewerTable[] = {
    {"Sumatra", "SUMATRA", ViewerSumatra, "acroview", "SumatraPDF",
     ClosingNotLocked},
    {"Foxit", "FOXIT", ViewerFoxit, "acroview", "Foxit Reader",
     ClosingNotOffered},
    {"PDFXC", nullptr, ViewerXChange, "acroview", "PDF-XChange Viewer",
     ClosingNotOffered},
    // PDF-XChange Editor, the Viewer's successor, takes the same switches.
    {"PDFXEdit", "PDF-XChange", ViewerXChange, "acroview", "PDF-XChange Editor",
     ClosingNotOffered},
    {"Reader 10.0", nullptr, ViewerAcrobat, "acroviewR10", kAcrobatName,
     ClosingByDde},
    // Not in the earlier release.
    {"Reader 11.0", nullptr, ViewerAcrobat, "acroviewR11", kAcrobatName,
     ClosingByDde, MatchAnywhere, false},
    {"msedge.exe", nullptr, ViewerBrowser, "acroview", "Microsoft Edge",
     ClosingNotOffered, MatchFileName},
    {"chrome.exe", nullptr, ViewerBrowser, "acroview", "Google Chrome",
     ClosingNotOffered, MatchFileName},
    {"firefox.exe", nullptr, ViewerBrowser, "acroview", "Firefox",
     ClosingNotOffered, MatchFileName},
    {"brave.exe", nullptr, ViewerBrowser, "acroview", "Brave",
     ClosingNotOffered, MatchFileName},
    {"vivaldi.exe", nullptr, ViewerBrowser, "acroview", "Vivaldi",
     ClosingNotOffered, MatchFileName},
};

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Contains(const std::string& text, const char* part) {
  return part && text.find(part) != std::string::npos;
}

// Windows file names ignore letter case; the table's are ASCII.
bool IsFileName(const std::string& path, const char* name) {
  const std::size_t separator = path.find_last_of("\\/");
  const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
  if (path.size() - start != std::strlen(name)) return false;
  for (std::size_t i = 0; name[i] != '\0'; ++i) {
    if (AsciiLower(path[start + i]) != AsciiLower(name[i])) return false;
  }
  return true;
}

bool RowMatches(const ViewerRow& row, const std::string& viewerPath) {
  if (row.how == MatchFileName) return IsFileName(viewerPath, row.match);
  return Contains(viewerPath, row.match) ||
         Contains(viewerPath, row.otherSpelling);
}

bool StartsWithAnyCase(const std::string& text, const char* prefix) {
  for (std::size_t i = 0; prefix[i] != '\0'; ++i) {
    if (i >= text.size() || AsciiLower(text[i]) != AsciiLower(prefix[i])) {
      return false;
    }
  }
  return true;
}

bool NeedsQuotes(const std::string& value) {
  return value.empty() || value.find_first_of(" \t\"\n\v") != std::string::npos;
}

ViewerParameters Refusal(std::string message) {
  return ViewerParameters{ParametersRefused, std::move(message)};
}

std::string QuotedPath(const std::string& documentPath) {
  return " \"" + EscapeInsideQuotes(documentPath) + "\"";
}

bool OpenDocument(const std::string& documentPath,
                  const std::string& viewerPath, const OpenRequest& request,
                  ViewerRelease release, std::FILE* out) {
  const ViewerClass viewer = ClassifyViewerPath(viewerPath, release);
  const ViewerParameters parameters =
      BuildViewerParameters(viewer.family, request, documentPath);
  if (parameters.kind == ParametersRefused) {
    std::fputs(parameters.text.c_str(), out);
    return false;
  }
  if (viewer.family != ViewerAcrobat) {
    // A running SumatraPDF is asked first; the start is what is left when it
    // does not take the document.
    if (viewer.family == ViewerSumatra &&
        HandOverToSumatra(documentPath, request)) {
      return true;
    }
    LaunchViewer(viewerPath, parameters.text.c_str());
    return true;
  }
  // A server that answers on the viewer's own service is that viewer,
  // running: starting it again would only make a second process that hands
  // the document to the first.
  const DdeAddress own = ViewersOwnDdeAddress(viewer, release);
  if (!own.service.empty() &&
      SendAcrobatCommandsToRunning(documentPath, request, own, out)) {
    return true;
  }
  // Kept open until the commands are through: while it runs, its server may
  // still come up.
  const StartedViewer started = LaunchViewerKeepingProcess(viewerPath, nullptr);
  SendAcrobatCommands(documentPath, request,
                      own.service.empty() ? TableDdeAddress(viewer) : own,
                      started, out);
  if (started.process != 0) platform::CloseProcess(started.process);
  return true;
}

bool OpenCurrent(const std::string& documentPath, const std::string& viewerPath,
                 const OpenRequest& request, std::FILE* out) {
  return OpenDocument(documentPath, viewerPath, request, ReleaseCurrent, out);
}

bool OpenEarlier(const std::string& documentPath, const std::string& viewerPath,
                 const OpenRequest& request, std::FILE* out) {
  return OpenDocument(documentPath, viewerPath, request, ReleaseEarlier, out);
}

// What -c says of a viewer that is not sent Acrobat's commands.
std::string ClosingLine(const ViewerClass& viewer,
                        const std::string& documentPath) {
  const std::string name = viewer.name;
  switch (viewer.closing) {
    case ClosingNotLocked:
      return name + " does not lock documents: nothing to close for '" +
             documentPath + "'\n";
    case ClosingNotOffered:
      return name + " cannot be told to close a document: nothing sent for '" +
             documentPath + "'\n";
    case ClosingByDde:
      break;
  }
  return std::string();
}

bool CloseDocument(const std::string& documentPath,
                   const std::string& viewerPath, ViewerRelease release,
                   std::FILE* out) {
  const ViewerClass viewer = ClassifyViewerPath(viewerPath, release);
  if (viewer.closing != ClosingByDde) {
    std::fputs(ClosingLine(viewer, documentPath).c_str(), out);
    return true;
  }
  // Acrobat's commands name a document by its full path, and the viewer
  // that holds it may run in any folder.
  const std::string fullPath = platform::AbsolutePath(documentPath.c_str());
  if (fullPath.empty()) {
    std::fprintf(out, "No absolute path for '%s': not closed\n",
                 documentPath.c_str());
    return false;
  }
  const std::string refusal = CheckAcrobatClose(documentPath, fullPath);
  if (!refusal.empty()) {
    std::fputs(refusal.c_str(), out);
    return false;
  }
  SendAcrobatClose(documentPath, fullPath, viewer.name,
                   ChooseDdeAddress(viewer, release), out);
  return true;
}

bool CloseCurrent(const std::string& documentPath,
                  const std::string& viewerPath, std::FILE* out) {
  return CloseDocument(documentPath, viewerPath, ReleaseCurrent, out);
}

bool CloseEarlier(const std::string& documentPath,
                  const std::string& viewerPath, std::FILE* out) {
  return CloseDocument(documentPath, viewerPath, ReleaseEarlier, out);
}

// Where Windows records the program the user chose for .pdf files.
constexpr const char* kUserChoiceKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.pdf"
    "\\UserChoice";

constexpr const char* kNoWindowsViewer =
    "Adobe Acrobat or Reader not installed.";

}  // namespace

const Host kWindowsHost = {kNoWindowsViewer, SyncTexNamesWindows, OpenCurrent,
                           CloseCurrent};
const Host kEarlierWindowsHost = {kNoWindowsViewer, SyncTexNamesWindows,
                                  OpenEarlier, CloseEarlier};

ViewerClass ClassifyViewerPath(const std::string& viewerPath,
                               ViewerRelease release) {
  for (const ViewerRow& row : kViewerTable) {
    if (release == ReleaseEarlier && !row.inEarlierRelease) continue;
    if (RowMatches(row, viewerPath)) {
      // The table's Acrobat rows are Reader releases, each with the service
      // that only it registers.
      return ViewerClass{row.family, row.ddeServiceName, row.name, row.closing,
                         row.family == ViewerAcrobat};
    }
  }
  return ViewerClass{};
}

std::string WindowsFileUrl(const std::string& absolutePath,
                           const OpenRequest& request) {
  std::string path = absolutePath;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // The long-path prefix names the same file as the path without it.
  if (StartsWithAnyCase(path, "//?/UNC/")) {
    path.erase(2, 6);
  } else if (StartsWithAnyCase(path, "//?/")) {
    path.erase(0, 4);
  }
  const bool drive = path.size() >= 3 && AsciiLower(path[0]) >= 'a' &&
                     AsciiLower(path[0]) <= 'z' && path[1] == ':' &&
                     path[2] == '/';
  if (drive) return FileUrl("", "/" + path, request);
  if (path.compare(0, 2, "//") != 0) return std::string();
  // \\server\share\x.pdf is file://server/share/x.pdf.
  const std::size_t slash = path.find('/', 2);
  if (slash == std::string::npos) return std::string();
  const std::string host = path.substr(2, slash - 2);
  // Empty, or a device path's "." or "?": no server.
  if (host.empty() || host == "." || host == "?") return std::string();
  return FileUrl(host, path.substr(slash), request);
}

DdeAddress RegisteredDdeAddress() {
  std::string progId = platform::ReadRegistryText(platform::RegistryCurrentUser,
                                                  kUserChoiceKey, "ProgId");
  if (progId.empty()) {
    progId = platform::ReadRegistryText(platform::RegistryClassesRoot, ".pdf",
                                        nullptr);
  }
  if (progId.empty()) return DdeAddress{};
  const std::string ddeexec = progId + "\\shell\\open\\ddeexec\\";
  DdeAddress address;
  address.service = platform::ReadRegistryText(
      platform::RegistryClassesRoot, ddeexec + "application", nullptr);
  if (address.service.empty()) return DdeAddress{};
  address.topic = platform::ReadRegistryText(platform::RegistryClassesRoot,
                                             ddeexec + "topic", nullptr);
  // Acrobat's commands live on "control", whatever else the shell assumes.
  if (address.topic.empty()) address.topic = "control";
  // No atom holds a longer name, so no server can have registered it.
  if (address.service.size() > kMaxDdeNameLength ||
      address.topic.size() > kMaxDdeNameLength) {
    return DdeAddress{};
  }
  return address;
}

DdeAddress ViewersOwnDdeAddress(const ViewerClass& viewer,
                                ViewerRelease release) {
  if (release == ReleaseCurrent) {
    DdeAddress registered = RegisteredDdeAddress();
    if (!registered.service.empty()) return registered;
  }
  if (viewer.ownService) return TableDdeAddress(viewer);
  return DdeAddress{};
}

DdeAddress TableDdeAddress(const ViewerClass& viewer) {
  return DdeAddress{viewer.ddeServiceName, "control"};
}

DdeAddress ChooseDdeAddress(const ViewerClass& viewer, ViewerRelease release) {
  const DdeAddress own = ViewersOwnDdeAddress(viewer, release);
  return own.service.empty() ? TableDdeAddress(viewer) : own;
}

std::string EscapeInsideQuotes(const std::string& value) {
  std::string escaped;
  std::size_t backslashes = 0;
  for (const char c : value) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each must be doubled and
    // the quote itself escaped.
    if (c == '"') {
      escaped.append(2 * backslashes + 1, '\\');
    } else {
      escaped.append(backslashes, '\\');
    }
    escaped += c;
    backslashes = 0;
  }
  // The closing quote follows: double the trailing run so it stays literal.
  escaped.append(2 * backslashes, '\\');
  return escaped;
}

std::string QuoteArgument(const std::string& value) {
  if (!NeedsQuotes(value)) return value;
  return "\"" + EscapeInsideQuotes(value) + "\"";
}

ViewerParameters BuildViewerParameters(ViewerFamily family,
                                       const OpenRequest& request,
                                       const std::string& documentPath) {
  const bool page = request.pageNumber > 0;
  const bool destination = !request.destination.empty();
  std::string text;
  switch (family) {
    case ViewerAcrobat: {
      std::string refusal = CheckAcrobatCommands(documentPath, request);
      if (!refusal.empty()) return Refusal(std::move(refusal));
      return ViewerParameters{};
    }
    case ViewerSumatra:
      text = "-reuse-instance ";
      if (page) {
        text += "-page " + QuoteArgument(request.pageText);
      } else if (destination) {
        text += "-nameddest " + QuoteArgument(request.destination);
      }
      text += QuotedPath(documentPath);
      break;
    case ViewerFoxit:
      text = QuotedPath(documentPath);
      if (page) {
        text += " -n " + QuoteArgument(request.pageText);
      } else if (destination) {
        return Refusal("Jump to destination not supported by Foxit Reader\n");
      }
      break;
    case ViewerXChange:
      if (page) {
        text = " /A \"page=" + EscapeInsideQuotes(request.pageText) + "\" ";
      } else if (destination) {
        return Refusal("Jump to destination not supported by XChangeViewer\n");
      }
      text += QuotedPath(documentPath);
      break;
    case ViewerBrowser: {
      const std::string url =
          WindowsFileUrl(platform::AbsolutePath(documentPath.c_str()), request);
      if (url.empty()) {
        return Refusal("No absolute path for '" + documentPath +
                       "': not opened\n");
      }
      // Encoded, the URL holds no blank or quote: one argument as it is.
      text = QuoteArgument(url);
      break;
    }
  }
  if (CountCharacters(text) > kMaxCommandLength) {
    return Refusal("Viewer parameters longer than " +
                   std::to_string(kMaxCommandLength) + " characters: '" +
                   documentPath + "' not opened\n");
  }
  return ViewerParameters{ParametersText, std::move(text)};
}

void LaunchViewer(const std::string& viewerPath, const char* parameters) {
  const StartedViewer started =
      LaunchViewerKeepingProcess(viewerPath, parameters);
  if (started.process != 0) platform::CloseProcess(started.process);
}

StartedViewer LaunchViewerKeepingProcess(const std::string& viewerPath,
                                         const char* parameters) {
  StartedViewer started;
  started.launchedAtMs = platform::MonotonicMs();
  started.process = platform::StartViewer(viewerPath.c_str(), parameters);
  if (started.process != 0) {
    platform::WaitForProcess(started.process, kLaunchWaitMs);
  }
  return started;
}
