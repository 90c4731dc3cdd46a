// What only POSIX desktops offer the viewers: desktop entries, a start from
// an argument vector, and a look for a program file. On these desktops the
// association lookup of platform.h gives the desktop id of the entry that
// opens the document.
#ifndef PDFJUMP_PLATFORM_POSIX_H
#define PDFJUMP_PLATFORM_POSIX_H

#include <string>
#include <vector>

#include "platform.h"

namespace platform {

// A desktop entry as GIO reads it.
struct DesktopEntry {
  std::string name;  // its Name, in the user's language
  // Its Exec line split into words by GLib's shell rules, field codes still
  // in them; empty when the entry is gone or the line does not split.
  std::vector<std::string> command;
};

DesktopEntry ReadDesktopEntry(const char* desktopId);
// Opens `documentPath` with the entry as the desktop does: its own command
// line, field codes and quoting, the document one file among its arguments.
// The process started, or 0 when there is none to wait for.
ProcessHandle OpenWithDesktopEntry(const char* desktopId,
                                   const char* documentPath);
// The full path of the program that `name` runs (looked up on PATH when it
// has no slash); empty when there is none.
std::string FindProgram(const char* name);
// Starts argv[0], a full path, with the null-ended `argv` as its argument
// vector, in a session of its own; 0 when none was started. The process is
// reaped by the wait when it ends within it, and left alone otherwise.
ProcessHandle StartViewerWithArguments(const char* const* argv);
// True when `path` names a file that can be run.
bool IsExecutableFile(const char* path);

}  // namespace platform

#endif
