// Limits that both platforms hold a run to, in characters (CountCharacters),
// not in bytes: a name's length does not depend on its script.
#ifndef PDFJUMP_RUN_LIMITS_H
#define PDFJUMP_RUN_LIMITS_H

#include <cstddef>

constexpr std::size_t kMaxPathLength = 259;         // paths
constexpr std::size_t kMaxDestinationLength = 259;  // -d values

// How long a started viewer is given to settle before the run goes on.
constexpr unsigned kLaunchWaitMs = 3000;

#endif
