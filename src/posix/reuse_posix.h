// How a viewer that is already running takes the next jump when a session
// bus answers: the family reaches the one that shows the document, or the
// viewer is started in its single-instance form and hands it over; and one
// run at a time starts a viewer, until it is ready, so that a second jump
// meanwhile does not start a second one. Without a bus nothing here is
// asked, and each viewer is started as without this.
#ifndef PDFJUMP_REUSE_POSIX_H
#define PDFJUMP_REUSE_POSIX_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform_posix.h"
#include "request.h"

namespace posix {

// What shows, on a session bus, that a viewer just started takes the next
// jump: then the run goes on, or at the latest when it has ended or the
// launch wait is over.
enum BusReadiness {
  ReadyNoSign,  // nothing shows it: the whole wait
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
  // The viewer's own local server, the socket `object.name` in the
  // temporary folder, takes a connection (sioyek); no bus is needed for it.
  // One that answers before the start is a running viewer, which the
  // process started hands the document to and then ends.
  ReadyLocalServer,
  // The process holds the document, `object.name`, open and has then used
  // no processor time for kIdleMs (xpdf): it opens and shows the document,
  // then takes its remote server's name on the X server, then waits for
  // events. A client that hands its document to a running server ends.
  ReadyHoldsDocumentIdle,
};

struct ReadySign {
  BusReadiness kind = ReadyNoSign;
  platform::BusObject object;
  const char* property = "";
  const char* method = "";
};

// The family's way to hand the jump to a running viewer that shows `file`;
// false when none takes it.
using ReachRunningViewer = bool (*)(platform::BusConnection bus,
                                    const ReadySign& ready,
                                    const platform::CommandLineFile& file,
                                    const OpenRequest& request);

// A viewer's start when a session bus may answer.
struct BusStart {
  std::vector<std::string> argv;  // without a bus
  // With one; also without, for a sign that needs none.
  std::vector<std::string> busArgv;
  ReadySign ready;
  ReachRunningViewer reachRunning = nullptr;  // null: it reaches none
  // With an editor command: the bus form when a viewer that owns the
  // ReadyOwnsName name runs already, which a second start only hands the
  // document to (okular refuses the command then). Empty: busArgv always.
  std::vector<std::string> busArgvRunning;
  // Started once the viewer started is ready, while the turn is held: a
  // later run's jump must not be overtaken by it. Empty: none.
  std::vector<std::string> afterReady;
  // -g: what is started is not handed the run's activation token.
  bool background = false;
};

// Who showed the document.
enum BusOutcome {
  ShownByStart,    // a viewer started, or no bus answered
  ShownByRunning,  // a viewer that was running already
  // A viewer started that gave no sign of it within the launch wait: it
  // is stuck, or hands the document to a running one that does not answer.
  NoSignInTime,
  // The same for a start that could only hand the document to a viewer
  // running already.
  NoSignFromRunning,
};

// Opens the document over the bus form: a running viewer that shows it
// reached, or, in the bus's turn, the viewer started and waited for until
// it is ready. Started as without a bus when none answers.
BusOutcome ShowThroughSessionBus(const BusStart& start,
                                 const std::string& documentPath,
                                 const OpenRequest& request);

// The document that a running viewer's `object` shows, as it answers
// within `timeoutMs`: its path.
using ShownDocument = std::optional<std::string> (*)(
    platform::BusConnection bus, const platform::BusObject& object,
    std::uint32_t timeoutMs);

// The bus name of a running viewer whose `object` shows `file` by `shown`,
// among the names that begin with `object.name`, each asked within
// `timeoutMs`. One that does not answer in time is taken for one that does
// not show it.
std::optional<std::string> FindViewerShowing(platform::BusConnection bus,
                                             const platform::BusObject& object,
                                             ShownDocument shown,
                                             const std::string& file,
                                             std::uint32_t timeoutMs);

// Waits until the started `process` is ready by `ready`, has ended, or
// kLaunchWaitMs have passed; false for the last when `ready` has a sign.
// `watch` gathers the signal of a ReadyDocumentLoaded sign (0: none could
// be watched).
bool WaitUntilReady(platform::BusConnection bus,
                    platform::ProcessHandle process, const ReadySign& ready,
                    platform::BusSignalWatch watch);

}  // namespace posix

#endif
