// The POSIX desktop viewers: which family the viewer that the desktop entry
// runs belongs to (by its base name), the argument vector each family is
// started with, and how a document is opened. A new family is a row of
// kViewerTable and a case of BuildViewerArguments, both in
// viewers_posix.cpp.
#ifndef PDFJUMP_VIEWERS_POSIX_H
#define PDFJUMP_VIEWERS_POSIX_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "host.h"
#include "platform_posix.h"
#include "request.h"

namespace posix {

enum ViewerFamily {
  ViewerEvince,  // also atril, which takes the same switches
  ViewerOkular,
  ViewerZathura,
  ViewerMuPdf,
  ViewerXpdf,
  ViewerQpdfview,
  ViewerBrowser,  // started with the document's file: URL
  ViewerOther,    // not driven: opened through its desktop entry
};

constexpr std::size_t kNoDocumentArgument = static_cast<std::size_t>(-1);

// A viewer's start, or the refusal that ends the run instead.
struct ViewerArguments {
  std::optional<std::string> refusal;  // the line to print; nothing starts
  // The full path of the program to start, and its arguments after its
  // name, each value one element.
  std::string program;
  std::vector<std::string> arguments;
  // Which of `arguments` is the document on its own; kNoDocumentArgument
  // when it is joined to something else (okular's "FILE#NAME").
  std::size_t document = kNoDocumentArgument;
};

// A document's opening: a refusal, or a line to print and a start.
struct PosixOpening {
  std::optional<std::string> refusal;  // printed instead; nothing starts
  std::string notice;                  // printed before the start
  // The viewer's argument vector, its program's full path first; empty:
  // the desktop entry opens the document itself.
  std::vector<std::string> argv;
};

extern const Host kHost;

ViewerFamily ClassifyViewer(const std::string& viewerPath);
// The table's viewer that a flatpak app runs as its own: its family and
// program name. False, leaving both, when the app is none of them.
bool FlatpakAppViewer(const std::string& app, ViewerFamily& family,
                      std::string& program);

// `viewerPath` is the program started, and the place where a companion
// program is looked for (none without a directory).
ViewerArguments BuildViewerArguments(ViewerFamily family,
                                     const OpenRequest& request,
                                     const std::string& documentPath,
                                     const std::string& viewerPath);
// How `documentPath` is opened with the entry `desktopId`.
PosixOpening PlanOpening(const platform::DesktopEntry& entry,
                         const std::string& desktopId,
                         const OpenRequest& request,
                         const std::string& documentPath);
// Starts `argv` (its program's full path first), then waits up to
// kLaunchWaitMs for it to settle.
void LaunchViewerWithArguments(const std::vector<std::string>& argv);

}  // namespace posix

#endif
