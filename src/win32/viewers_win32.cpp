#include "viewers_win32.h"

#include "acrobat_dde_win32.h"
#include "command_line_win32.h"
#include "dde_address_win32.h"
#include "file_url_win32.h"
#include "launch_win32.h"
#include "messages.h"
#include "platform_win32.h"
#include "sumatra_dde_win32.h"
#include "text.h"

namespace win32 {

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

bool Contains(const std::string& text, const char* part) {
  return part && text.find(part) != std::string::npos;
}

bool RowMatches(const ViewerRow& row, const std::string& viewerPath) {
  // Windows file names ignore letter case; the table's are ASCII.
  if (row.how == MatchFileName) {
    return EqualsAsciiCase(BaseName(viewerPath, "\\/"), row.match);
  }
  return Contains(viewerPath, row.match) ||
         Contains(viewerPath, row.otherSpelling);
}

ViewerParameters Refusal(std::string message) {
  return ViewerParameters{ParametersRefused, std::move(message)};
}

std::string QuotedPath(const std::string& documentPath) {
  return " \"" + EscapeInsideQuotes(documentPath) + "\"";
}

// The source for SumatraPDF's own forward search of the found line; none
// when no line was found for it or the viewer cannot be given it.
std::optional<std::string> SumatraSource(const std::string& documentPath,
                                         const OpenRequest& request) {
  if (request.foundLine.line <= 0) return std::nullopt;
  const std::optional<std::string> absolutePath =
      platform::AbsolutePath(documentPath.c_str());
  if (!absolutePath) return std::nullopt;
  return SumatraSourcePath(*absolutePath, request.foundLine.input);
}

bool MarksFoundLine(const std::string& documentPath,
                    const std::string& viewerPath, const OpenRequest& request,
                    ViewerRelease release) {
  if (request.foundLine.line <= 0 ||
      ClassifyViewer(viewerPath, release).family != ViewerSumatra) {
    return false;
  }
  // Both ways in must carry the line, for whichever takes the document:
  // the hand-over to a running viewer, and the start when none takes it.
  // The parameters carry it whenever the hand-over does, as both make the
  // source from the same absolute path.
  const std::optional<std::string> absolutePath =
      platform::AbsolutePath(documentPath.c_str());
  return absolutePath && SumatraCommandText(*absolutePath, request) &&
         BuildViewerParameters(ViewerSumatra, request, documentPath).kind ==
             ParametersText;
}

bool MarksCurrent(const std::string& documentPath,
                  const std::string& viewerPath, const OpenRequest& request) {
  return MarksFoundLine(documentPath, viewerPath, request, ReleaseCurrent);
}

bool MarksEarlier(const std::string& documentPath,
                  const std::string& viewerPath, const OpenRequest& request) {
  return MarksFoundLine(documentPath, viewerPath, request, ReleaseEarlier);
}

bool OpenDocument(const std::string& documentPath,
                  const std::string& viewerPath, const OpenRequest& request,
                  ViewerRelease release, std::FILE* out) {
  const ViewerClass viewer = ClassifyViewer(viewerPath, release);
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
      return DoesNotLockDocuments(name, documentPath);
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
  const ViewerClass viewer = ClassifyViewer(viewerPath, release);
  if (viewer.closing != ClosingByDde) {
    std::fputs(ClosingLine(viewer, documentPath).c_str(), out);
    return true;
  }
  // Acrobat's commands name a document by its full path, and the viewer
  // that holds it may run in any folder.
  const std::optional<std::string> fullPath =
      platform::AbsolutePath(documentPath.c_str());
  if (!fullPath) {
    std::fputs(NoAbsolutePath(documentPath, "closed").c_str(), out);
    return false;
  }
  if (auto refusal = AcrobatCloseRefusal(documentPath, *fullPath)) {
    std::fputs(refusal->c_str(), out);
    return false;
  }
  SendAcrobatClose(documentPath, *fullPath, viewer.name,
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

constexpr const char* kNoWindowsViewer =
    "Adobe Acrobat or Reader not installed.";

}  // namespace

const Host kHost = {kNoWindowsViewer, SyncTexNamesWindows, OpenCurrent,
                    CloseCurrent, MarksCurrent};
const Host kEarlierHost = {kNoWindowsViewer, SyncTexNamesWindows, OpenEarlier,
                           CloseEarlier, MarksEarlier};

std::vector<TableRowNames> TableRows() {
  std::vector<TableRowNames> rows;
  for (const ViewerRow& row : kViewerTable)
    rows.push_back({row.match, row.name});
  return rows;
}

ViewerClass ClassifyViewer(const std::string& viewerPath,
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

ViewerParameters BuildViewerParameters(ViewerFamily family,
                                       const OpenRequest& request,
                                       const std::string& documentPath) {
  const bool page = request.pageNumber > 0;
  const bool destination = !request.destination.empty();
  std::string text;
  switch (family) {
    case ViewerAcrobat: {
      if (auto refusal = AcrobatOpenRefusal(documentPath, request)) {
        return Refusal(std::move(*refusal));
      }
      return ViewerParameters{};
    }
    case ViewerSumatra: {
      text = "-reuse-instance ";
      if (const std::optional<std::string> source =
              SumatraSource(documentPath, request)) {
        text += "-forward-search " + QuoteArgument(*source) + " " +
                std::to_string(request.foundLine.line);
      } else if (page) {
        text += "-page " + QuoteArgument(request.pageText);
      } else if (destination) {
        text += "-nameddest " + QuoteArgument(request.destination);
      }
      text += QuotedPath(documentPath);
      break;
    }
    case ViewerFoxit:
      text = QuotedPath(documentPath);
      if (page) {
        text += " -n " + QuoteArgument(request.pageText);
      } else if (destination) {
        return Refusal(JumpNotSupported("destination", "Foxit Reader"));
      }
      break;
    case ViewerXChange:
      if (page) {
        text = " /A \"page=" + EscapeInsideQuotes(request.pageText) + "\" ";
      } else if (destination) {
        return Refusal(JumpNotSupported("destination", "XChangeViewer"));
      }
      text += QuotedPath(documentPath);
      break;
    case ViewerBrowser: {
      const std::optional<std::string> absolute =
          platform::AbsolutePath(documentPath.c_str());
      const std::optional<std::string> url =
          absolute ? WindowsFileUrl(*absolute, request) : std::nullopt;
      if (!url) return Refusal(NoAbsolutePath(documentPath, "opened"));
      // Encoded, the URL holds no blank or quote: one argument as it is.
      text = QuoteArgument(*url);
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

}  // namespace win32
