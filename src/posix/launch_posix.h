// A viewer started from its argument vector.
#ifndef PDFJUMP_LAUNCH_POSIX_H
#define PDFJUMP_LAUNCH_POSIX_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform_posix.h"

namespace posix {

// Starts `argv` (its program's full path first); 0 when nothing started.
// With `background` (-g) the viewer is not handed the run's activation
// token, by which a desktop would give it the keyboard.
platform::ProcessHandle StartWithArguments(const std::vector<std::string>& argv,
                                           bool background);
// How long a viewer that opens a window for every call, and takes no next
// jump, is waited for: long enough to see that it did not end at once.
constexpr std::uint32_t kStartedCheckMs = 300;

// Starts `argv`, then waits up to `settleMs` for it to settle.
void LaunchViewerWithArguments(const std::vector<std::string>& argv,
                               std::uint32_t settleMs, bool background);

}  // namespace posix

#endif
