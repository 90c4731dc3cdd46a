#include "windows_viewers.h"

#include "acrobat_dde.h"
#include "platform_win32.h"

namespace {

struct ViewerRow {
  const char* match;
  const char* otherSpelling;  // null when the row has one
  ViewerFamily family;
  const char* ddeServiceName;
};

// Order decides ties: the first row that matches wins.
constexpr ViewerRow kViewerTable[] = {
    {"Sumatra", "SUMATRA", ViewerSumatra, "acroview"},
    {"Foxit", "FOXIT", ViewerFoxit, "acroview"},
    {"PDFXC", nullptr, ViewerXChange, "acroview"},
    // PDF-XChange Editor, the Viewer's successor, takes the same switches.
    {"PDFXEdit", "PDF-XChange", ViewerXChange, "acroview"},
    {"Reader 10.0", nullptr, ViewerAcrobat, "acroviewR10"},
    {"Reader 11.0", nullptr, ViewerAcrobat, "acroviewR11"},
};
constexpr std::size_t kCurrentRows = sizeof kViewerTable / sizeof *kViewerTable;
constexpr std::size_t kEarlierRows = kCurrentRows - 1;

bool Contains(const std::string& text, const char* part) {
  return part && text.find(part) != std::string::npos;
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
    LaunchViewer(viewerPath, parameters.text.c_str());
    return true;
  }
  // Kept open until the commands are through: while it runs, its server may
  // still come up.
  const StartedViewer started = LaunchViewerKeepingProcess(viewerPath, nullptr);
  SendAcrobatCommands(documentPath, request, ChooseDdeAddress(viewer, release),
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

// Where Windows records the program the user chose for .pdf files.
constexpr const char* kUserChoiceKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.pdf"
    "\\UserChoice";

constexpr const char* kNoWindowsViewer =
    "Adobe Acrobat or Reader not installed.";

}  // namespace

const Host kWindowsHost = {kNoWindowsViewer, OpenCurrent};
const Host kEarlierWindowsHost = {kNoWindowsViewer, OpenEarlier};

ViewerClass ClassifyViewerPath(const std::string& viewerPath,
                               ViewerRelease release) {
  const std::size_t rows =
      release == ReleaseEarlier ? kEarlierRows : kCurrentRows;
  for (std::size_t i = 0; i < rows; ++i) {
    const ViewerRow& row = kViewerTable[i];
    if (Contains(viewerPath, row.match) ||
        Contains(viewerPath, row.otherSpelling)) {
      return ViewerClass{row.family, row.ddeServiceName};
    }
  }
  return ViewerClass{};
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

DdeAddress ChooseDdeAddress(const ViewerClass& viewer, ViewerRelease release) {
  if (release == ReleaseCurrent) {
    DdeAddress registered = RegisteredDdeAddress();
    if (!registered.service.empty()) return registered;
  }
  return DdeAddress{viewer.ddeServiceName, "control"};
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
  }
  if (text.size() > kMaxCommandLength) {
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
