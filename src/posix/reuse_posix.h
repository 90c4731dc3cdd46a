// How a viewer that is already running takes the next jump when a session
// bus answers: a zathura that shows the document is sent the page, the
// others are started in their single-instance form and hand it over; and
// one run at a time starts a viewer, until it is ready, so that a second
// jump meanwhile does not start a second one. Without a bus nothing here is
// asked, and each viewer is started as without this.
#ifndef PDFJUMP_REUSE_POSIX_H
#define PDFJUMP_REUSE_POSIX_H

#include <cstdint>
#include <optional>
#include <string>

#include "platform_posix.h"
#include "request.h"
#include "run_limits.h"
#include "viewers_posix.h"

namespace posix {

// How long the session bus, and each call on it, is given to answer; past
// it the viewer is started as without a bus.
constexpr std::uint32_t kBusAnswerMs = 500;
// How often a viewer just started is asked whether it is ready.
constexpr std::uint32_t kReadyPollMs = 20;
// The name that the run starting a viewer holds until it is ready.
constexpr char kStartTurnName[] = "org.pdfjump.Starting";
// The longest a run holds it: its look for a running viewer, a page sent
// and the launch wait. A run waits that long for its turn, then goes on.
constexpr std::uint32_t kStartTurnWaitMs = kLaunchWaitMs + 2 * kBusAnswerMs;

// Opens the document that `opening` starts a viewer for over its bus form:
// a running viewer that shows it sent the page, or, in the bus's turn, the
// viewer started and waited for until it is ready. Started as without a bus
// when none answers.
void ShowThroughSessionBus(const PosixOpening& opening,
                           const std::string& documentPath,
                           const OpenRequest& request);

// The name of a running viewer that `ready` finds showing `file` (its path
// as the viewer records it), within `timeoutMs`.
std::optional<std::string> FindViewerShowing(platform::BusConnection bus,
                                             const ReadySign& ready,
                                             const std::string& file,
                                             std::uint32_t timeoutMs);

// Waits until the started `process` is ready by `ready`, has ended, or
// kLaunchWaitMs have passed. `watch` gathers the signal of a
// ReadyDocumentLoaded sign (0: none could be watched).
void WaitUntilReady(platform::BusConnection bus,
                    platform::ProcessHandle process, const ReadySign& ready,
                    platform::BusSignalWatch watch);

}  // namespace posix

#endif
