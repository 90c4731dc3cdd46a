// The Linux viewers' own forward search: what okular, qpdfview and zathura
// are started with so that they find a SyncTeX line themselves, scroll to
// it and mark it, and the calls on the session bus that hand the line to a
// running zathura or to the evince family's daemon. Only with a session bus
// that answers; without one each viewer gets the page, as for -p.
#ifndef PDFJUMP_FORWARD_SEARCH_POSIX_H
#define PDFJUMP_FORWARD_SEARCH_POSIX_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform_posix.h"
#include "request.h"
#include "viewers_posix.h"

namespace posix {

// How long a viewer that the evince family's daemon starts is given to
// load the document before the line is sent.
constexpr std::uint32_t kDaemonStartMs = 5000;
// How long a viewer that has just loaded the document is left to lay it
// out: a line sent at once may be lost to its first layout.
constexpr std::uint32_t kLayoutSettleMs = 300;

// The source that a viewer running elsewhere is given: the Input name as
// the SyncTeX file records it, against the document's folder when it is
// relative. None when it is empty or not UTF-8 (the viewers take text).
std::optional<std::string> AbsoluteSource(const std::string& absoluteDocument,
                                          const std::string& input);

// How `family` takes the found line over the bus.
struct ForwardSearch {
  bool marks = false;  // false: the page, as for -p
  // The arguments after the program in its bus form; empty with `marks`:
  // the bus form is the page's, and the line goes by the daemon.
  std::vector<std::string> busArguments;
};

// `documentPath` as the viewer is given it.
ForwardSearch PlanForwardSearch(ViewerFamily family,
                                const std::string& documentPath,
                                const FoundLine& line);

// Whether the search planned for `ready`'s viewer can be reached: a session
// bus answers and, for the evince family, one of its daemons is running or
// can be started by the bus.
bool ForwardSearchReachable(const ReadySign& ready);

// The evince family: the daemon that `ready` names (or its other name)
// finds the viewer that shows `file`, or starts one and waits until it has
// loaded it, and its window is sent the line. False when any step finds
// nothing or does not answer in time.
bool SyncViewThroughDaemon(platform::BusConnection bus, const ReadySign& ready,
                           const platform::CommandLineFile& file,
                           const FoundLine& line);

// zathura: the running instance `object` is sent the line.
bool SynctexViewInRunning(platform::BusConnection bus,
                          const platform::BusObject& object,
                          const std::string& documentPath,
                          const FoundLine& line);

}  // namespace posix

#endif
