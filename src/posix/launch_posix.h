// A viewer started from its argument vector.
#ifndef PDFJUMP_LAUNCH_POSIX_H
#define PDFJUMP_LAUNCH_POSIX_H

#include <string>
#include <vector>

#include "platform_posix.h"

namespace posix {

// Starts `argv` (its program's full path first); 0 when nothing started.
platform::ProcessHandle StartWithArguments(
    const std::vector<std::string>& argv);
// Starts `argv`, then waits up to kLaunchWaitMs for it to settle.
void LaunchViewerWithArguments(const std::vector<std::string>& argv);

}  // namespace posix

#endif
