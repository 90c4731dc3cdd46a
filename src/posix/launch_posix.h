// A viewer started from its argument vector.
#ifndef PDFJUMP_LAUNCH_POSIX_H
#define PDFJUMP_LAUNCH_POSIX_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform_posix.h"

namespace posix {

// Starts `argv` (its program's full path first); 0 when nothing started.
platform::ProcessHandle StartWithArguments(
    const std::vector<std::string>& argv);
// How long a viewer that opens a window for every call, and takes no next
// jump, is waited for: long enough to see that it did not end at once.
constexpr std::uint32_t kStartedCheckMs = 300;

// Starts `argv`, then waits up to `settleMs` for it to settle.
void LaunchViewerWithArguments(const std::vector<std::string>& argv,
                               std::uint32_t settleMs);

}  // namespace posix

#endif
