// What the run asks of the system on every platform. Each platform's file
// implements it together with its own header (platform_win32.h,
// platform_posix.h); the unit tests link a recording fake instead.
#ifndef PDFJUMP_PLATFORM_H
#define PDFJUMP_PLATFORM_H

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using ProcessHandle = std::uintptr_t;  // 0: no process

// What opens `documentPath`: on Windows the program's full path, on POSIX
// desktops the desktop id of its entry, whole; empty when there is none.
std::string FindAssociatedExecutable(const char* documentPath);

// `path` made absolute against the current directory, as UTF-8 (where the
// system keeps names as bytes, those bytes); none when it cannot be made.
std::optional<std::string> AbsolutePath(const char* path);

// The value of the environment variable `name`, as UTF-8; none when it is
// not set.
std::optional<std::string> EnvironmentValue(const char* name);
// Whether `path` names a file that is neither a folder nor a device.
bool IsRegularFile(const char* path);
// Whether anything, of any kind, is at `path`.
bool PathExists(const char* path);

// Returns when the process has ended or `timeoutMs` have passed.
void WaitForProcess(ProcessHandle process, std::uint32_t timeoutMs);
// False once the process has ended.
bool IsProcessRunning(ProcessHandle process);

// Milliseconds from some fixed moment; only differences mean anything.
std::uint64_t MonotonicMs();

}  // namespace platform

#endif
