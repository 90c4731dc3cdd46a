// What only POSIX desktops offer the viewers: a start from an argument
// vector, and a look for a program file.
#ifndef PDFJUMP_PLATFORM_POSIX_H
#define PDFJUMP_PLATFORM_POSIX_H

#include "platform.h"

namespace platform {

// Starts argv[0], a full path, with the null-ended `argv` as its argument
// vector, in a session of its own; 0 when none was started. The process is
// reaped by the wait when it ends within it, and left alone otherwise.
ProcessHandle StartViewerWithArguments(const char* const* argv);
// True when `path` names a file that can be run.
bool IsExecutableFile(const char* path);

}  // namespace platform

#endif
