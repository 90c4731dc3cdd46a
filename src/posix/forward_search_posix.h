// What the viewers' own forward search shares: how a family takes the found
// line, and the source name a viewer running elsewhere is given. Each
// family's search is its own, in viewers_posix.cpp. Only with a session bus
// that answers; without one each viewer gets the page, as for -p.
#ifndef PDFJUMP_FORWARD_SEARCH_POSIX_H
#define PDFJUMP_FORWARD_SEARCH_POSIX_H

#include <optional>
#include <string>
#include <vector>

namespace posix {

// How a family takes the found line over the bus.
struct ForwardSearch {
  bool marks = false;  // false: the page, as for -p
  // The arguments after the program in its bus form; empty with `marks`:
  // the bus form is the page's, and the line goes by the daemon.
  std::vector<std::string> busArguments;
};

// The source that a viewer running elsewhere is given: the Input name as
// the SyncTeX file records it, against the document's folder when it is
// relative. None when it is empty or not UTF-8 (the viewers take text).
std::optional<std::string> AbsoluteSource(const std::string& absoluteDocument,
                                          const std::string& input);

// The same for `documentPath` as the run was given it, made absolute first
// (the viewer runs in a folder of its own, or is running already).
std::optional<std::string> SourceBesideDocument(const std::string& documentPath,
                                                const std::string& input);

}  // namespace posix

#endif
