/*
 * Starts a viewer from an argument list, with a variant that then waits on it for a given time.
 */
#include "launch_posix.h"

namespace posix {

platform::ProcessHandle StartWithArguments(const std::vector<std::string>& argv,
                                           bool background) {
  std::vector<const char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(argument.c_str());
  // The null ends the list. The pointers borrow from `argv`, which must stay unchanged until the
  // start returns.
  pointers.push_back(nullptr);
  return platform::StartViewerWithArguments(pointers.data(), !background);
}

void LaunchViewerWithArguments(const std::vector<std::string>& argv,
                               std::uint32_t settleMs, bool background) {
  const platform::ProcessHandle process = StartWithArguments(argv, background);
  if (process == 0) return;
  platform::WaitForProcess(process, settleMs);
}

}  // namespace posix
