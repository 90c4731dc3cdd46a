/*
 * Starts a viewer and gives it a bounded time to settle; the two functions differ only in who
 * closes the process handle.
 */
#include "launch_win32.h"

#include "platform_win32.h"
#include "run_limits.h"

namespace win32 {

void LaunchViewer(const std::string& viewerPath, const char* parameters) {
  const StartedViewer started =
      LaunchViewerKeepingProcess(viewerPath, parameters);
  if (started.process != 0) platform::CloseProcess(started.process);
}

StartedViewer LaunchViewerKeepingProcess(const std::string& viewerPath,
                                         const char* parameters) {
  StartedViewer started;
  // Read before the start, so that SendDdeExecute's cold-start limit also counts the settling wait
  // below.
  started.launchedAtMs = platform::MonotonicMs();
  started.process = platform::StartViewer(viewerPath.c_str(), parameters);
  if (started.process != 0) {
    platform::WaitForProcess(started.process, kLaunchWaitMs);
  }
  return started;
}

}  // namespace win32
