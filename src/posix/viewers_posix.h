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

// What shows, on a session bus, that a viewer just started takes the next
// jump: then the run goes on, or at the latest when it has ended or the
// launch wait is over.
enum BusReadiness {
  ReadyNoSign,  // nothing on the bus: the whole wait (xpdf's server is on X)
  // The process owns the name `object.name` (okular, qpdfview: --unique).
  ReadyOwnsName,
  // A peer signals `object.interface`.`method` with the document's URI:
  // it has loaded it (evince, atril; a second one hands its document to
  // the first and ends).
  ReadyDocumentLoaded,
  // The process's own name, `object.name` followed by its id, answers for
  // `property`, its document's path (zathura); a running one that shows
  // the document is found by it before a start, and takes the page by
  // `method` (the page's index from 0).
  ReadyShowsDocument,
};

struct ReadySign {
  BusReadiness kind = ReadyNoSign;
  platform::BusObject object;
  const char* property = "";
  const char* method = "";
};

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
  // With a session bus that answers: the arguments after the program that
  // let the next jump reach this viewer, and what shows it is ready. Empty:
  // the bus is not asked, and the start is the same.
  std::vector<std::string> busArguments;
  ReadySign ready;
};

// A document's opening: a refusal, or a line to print and a start.
struct PosixOpening {
  std::optional<std::string> refusal;  // printed instead; nothing starts
  std::string notice;                  // printed before the start
  // The viewer's argument vector, its program's full path first; empty:
  // the desktop entry opens the document itself.
  std::vector<std::string> argv;
  // Its argument vector when a session bus answers; empty: the bus is not
  // asked.
  std::vector<std::string> busArgv;
  ReadySign ready;
  // Over the bus the viewer finds and marks request.foundLine itself: by
  // busArgv, or for the evince family through its daemon.
  bool marksLine = false;
};

extern const Host kHost;

ViewerFamily ClassifyViewer(const std::string& viewerPath);
// Every program base name of the table, in its order: what the guide's
// check looks for in the model, the tests and the documents.
std::vector<std::string> TableProgramNames();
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
// Starts `argv` (its program's full path first); 0 when nothing started.
platform::ProcessHandle StartWithArguments(
    const std::vector<std::string>& argv);
// Starts `argv`, then waits up to kLaunchWaitMs for it to settle.
void LaunchViewerWithArguments(const std::vector<std::string>& argv);

}  // namespace posix

#endif
