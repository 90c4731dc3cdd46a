// How long the session bus and the viewers on it are given.
#ifndef PDFJUMP_BUS_LIMITS_POSIX_H
#define PDFJUMP_BUS_LIMITS_POSIX_H

#include <cstdint>

#include "run_limits.h"

namespace posix {

// How long the session bus, and each call on it, is given to answer; past
// it the viewer is started as without a bus.
constexpr std::uint32_t kBusAnswerMs = 500;
// How often a viewer just started is asked whether it is ready.
constexpr std::uint32_t kReadyPollMs = 20;
// How long a viewer that holds its document must use no processor time to
// be taken as waiting for events (xpdf): its start's waits for the X server
// take well under a millisecond each.
constexpr std::uint32_t kIdleMs = 3 * kReadyPollMs;
// The name that the run starting a viewer holds until it is ready.
constexpr char kStartTurnName[] = "org.pdfjump.Starting";
// The longest a run holds it: its look for a running viewer, a page sent
// and the launch wait. A run waits that long for its turn, then goes on.
constexpr std::uint32_t kStartTurnWaitMs = kLaunchWaitMs + 2 * kBusAnswerMs;
// How long a viewer that the evince family's daemon starts is given to
// load the document before the line is sent.
constexpr std::uint32_t kDaemonStartMs = 5000;
// How long a viewer that has just loaded the document is left to lay it
// out: a line sent at once may be lost to its first layout.
constexpr std::uint32_t kLayoutSettleMs = 300;

}  // namespace posix

#endif
