// The POSIX viewer families: which family the viewer that the desktop entry
// runs belongs to (by its base name), and everything pdfjump knows about
// each: its programs, how it takes a page, a destination and a source line,
// how a running one is found and reached, and its sign of readiness. A
// family is its enumerator (family_posix.h), its rows and its own functions
// in viewers_posix.cpp.
#ifndef PDFJUMP_VIEWERS_POSIX_H
#define PDFJUMP_VIEWERS_POSIX_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "family_posix.h"
#include "forward_search_posix.h"
#include "platform_posix.h"
#include "request.h"
#include "reuse_posix.h"
#include "viewer_abilities.h"

namespace posix {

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
  // With a session bus that answers: the arguments after the program that
  // let the next jump reach this viewer, and what shows it is ready. Empty:
  // the bus is not asked, and the start is the same.
  std::vector<std::string> busArguments;
  ReadySign ready;
  // The arguments after the program of a second start, made once the first
  // is ready: what only a running viewer takes (sioyek's page from its top).
  // Empty: none.
  std::vector<std::string> afterReady;
};

// Readies `place` for the browser `programPath` with a line's place;
// false when that browser cannot be given it.
bool PlaceLineInBrowser(const std::string& programPath,
                        const std::string& documentPath, LinePlace& place);
// How a family is handed the editor command for inverse search: the
// arguments after its program, or why it cannot carry this command
// unchanged.
struct EditorArguments {
  std::optional<std::string> refusal;  // the why; nothing is handed over
  std::vector<std::string> arguments;
};

ViewerFamily ClassifyViewer(const std::string& viewerPath);
// Every program base name of the table, in its order: what the guide's
// check looks for in the model, the tests and the documents.
std::vector<std::string> TableProgramNames();
// A viewer as -a names it: its family and the base names of its programs,
// the likeliest first.
struct KnownViewer {
  std::string name;
  ViewerFamily family;
  std::vector<std::string> programs;
};
// In the table's order.
std::vector<KnownViewer> KnownViewers();
// The base names of the programs of the viewer that `program` (a path or a
// base name) is; none for a program of no row.
std::vector<std::string> ViewerProgramsOf(const std::string& program);
// The table's viewer that a flatpak app runs as its own: its family and
// program name. False, leaving both, when the app is none of them.
bool FlatpakAppViewer(const std::string& app, ViewerFamily& family,
                      std::string& program);

// `viewerPath` is the program started, and the place where a companion
// program is looked for (none without a directory). With -g a family's
// switch that keeps its window back comes first in every form.
ViewerArguments BuildViewerArguments(ViewerFamily family,
                                     const OpenRequest& request,
                                     const std::string& documentPath,
                                     const std::string& viewerPath);

// What a jump can do in `family`'s viewers.
ViewerAbilities AbilitiesOf(ViewerFamily family);
// `command` in `family`'s own form; nothing for a family that takes none.
EditorArguments BuildEditorArguments(ViewerFamily family,
                                     const EditorCommand& command);

// How `family` takes the request's found line over the bus;
// `documentPath` as the viewer is given it.
ForwardSearch PlanForwardSearch(ViewerFamily family,
                                const std::string& documentPath,
                                const OpenRequest& request);
// Whether the search planned for `family` (ready by `ready`) can be
// reached: a session bus answers and, for the evince family, one of its
// daemons is running or can be started by the bus.
bool ForwardSearchReachable(ViewerFamily family, const ReadySign& ready);
// How long a start of `family` without the bus is waited for:
// kLaunchWaitMs, so that it takes the next jump, or kStartedCheckMs for a
// family whose every call opens a window of its own.
std::uint32_t StartSettleMs(ViewerFamily family);
// Whether a flatpak app of `family` is started with the family's options.
bool StartsInFlatpak(ViewerFamily family);
// How `family` reaches a running viewer that shows the document.
ReachRunningViewer RunningViewerReach(ViewerFamily family);

}  // namespace posix

#endif
