// Starting a Windows viewer by the shell's "open" verb, and the settling
// wait after it.
#ifndef PDFJUMP_LAUNCH_WIN32_H
#define PDFJUMP_LAUNCH_WIN32_H

#include <string>

#include "dde_exchange_win32.h"

namespace win32 {

// Starts the viewer, then waits up to kLaunchWaitMs for it to settle.
// `parameters` is null for a launch with no parameters.
void LaunchViewer(const std::string& viewerPath, const char* parameters);
// The same, keeping the started process, which the caller closes.
StartedViewer LaunchViewerKeepingProcess(const std::string& viewerPath,
                                         const char* parameters);

}  // namespace win32

#endif
