#include <cstring>

#include "opener.h"
#include "platform.h"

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
    {"Reader 10.0", nullptr, ViewerAcrobat, "acroviewR10"},
    {"Reader 11.0", nullptr, ViewerAcrobat, "acroviewR11"},
};
constexpr std::size_t kCurrentRows = sizeof kViewerTable / sizeof *kViewerTable;
constexpr std::size_t kEarlierRows = kCurrentRows - 1;

bool Contains(const std::string& text, const char* part) {
  return part && text.find(part) != std::string::npos;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

}  // namespace

bool HasPdfExtension(const std::string& documentPath) {
  const std::size_t dot = documentPath.rfind('.');
  if (dot == std::string::npos) return false;
  static const char kExtension[] = ".pdf";
  if (documentPath.size() - dot != sizeof kExtension - 1) return false;
  for (std::size_t i = 0; i < sizeof kExtension - 1; ++i) {
    if (AsciiLower(documentPath[dot + i]) != kExtension[i]) return false;
  }
  return true;
}

ViewerClass ClassifyViewerPath(const std::string& viewerPath,
                               ViewerRelease release, ViewerHost host) {
  // No DDE there: a POSIX viewer is never taken for Acrobat.
  if (host == HostPosix) {
    return ViewerClass{ClassifyPosixViewer(viewerPath), ""};
  }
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

IdentifyOutcome IdentifyViewer(const char* pathArgument, ViewerRelease release,
                               std::FILE* out, IdentifiedDocument& document,
                               ViewerHost host) {
  document = IdentifiedDocument{};
  if (std::strlen(pathArgument) > kMaxPathLength) {
    std::fprintf(out, "Path longer than 259 characters, skipped: '%s'\n",
                 pathArgument);
    return NotFound;
  }
  document.documentPath = pathArgument;

  char viewerPath[kPathBufferSize] = {};
  platform::FindAssociatedExecutable(document.documentPath.c_str(), viewerPath,
                                     sizeof viewerPath);
  viewerPath[sizeof viewerPath - 1] = '\0';
  if (viewerPath[0] == '\0') {
    std::fprintf(out,
                 host == HostPosix
                     ? "'%s' not found or no PDF viewer installed.\n"
                     : "'%s' not found or Adobe Acrobat or Reader not "
                       "installed.\n",
                 document.documentPath.c_str());
    return NotFound;
  }
  if (!HasPdfExtension(document.documentPath)) {
    std::fprintf(out, "Not a PDF file: '%s'\n", document.documentPath.c_str());
    return NotPdf;
  }
  document.viewerPath = viewerPath;
  document.viewer = ClassifyViewerPath(document.viewerPath, release, host);
  return Identified;
}
