// What only POSIX desktops offer the viewers: desktop entries, a start from
// an argument vector, a look for a program file, and the session bus (D-Bus,
// through GDBus) on which running viewers are found and reached. On these
// desktops the association lookup of platform.h gives the desktop id of the
// entry that opens the document.
#ifndef PDFJUMP_PLATFORM_POSIX_H
#define PDFJUMP_PLATFORM_POSIX_H

#include <cstdint>
#include <optional>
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
// vector, in a session of its own; 0 when none was started. The handle is
// the process id. The process is
// reaped by the wait when it ends within it, and left alone otherwise.
ProcessHandle StartViewerWithArguments(const char* const* argv);
// True when `path` names a file that can be run.
bool IsExecutableFile(const char* path);

// A file named on a viewer's command line as GLib makes it whole, which is
// how the viewers built on it record their documents: against the current
// directory, "." and ".." taken out by name, links kept. Its absolute path
// and its file: URI; none when GLib gives none.
struct CommandLineFile {
  std::string path;
  std::string uri;
};
std::optional<CommandLineFile> ResolveCommandLineFile(const char* path);

using BusConnection = std::uintptr_t;  // 0: none

// A private connection to the session bus that the environment names
// (DBUS_SESSION_BUS_ADDRESS, else the socket $XDG_RUNTIME_DIR/bus); 0 when
// none is named or it has not answered within `timeoutMs`. Never starts a
// bus.
BusConnection ConnectSessionBus(std::uint32_t timeoutMs);
// Closes it; every name it holds is given up.
void CloseSessionBus(BusConnection bus);

// An object of a peer on the bus: its bus name, object path and interface.
struct BusObject {
  std::string name;
  std::string path;
  std::string interface;
};

// Each of these waits up to `timeoutMs` for the answer; none when there is
// none in time, or an error, or a reply of another type.

// The bus names that have an owner, well-known and unique.
std::optional<std::vector<std::string>> ListBusNames(BusConnection bus,
                                                     std::uint32_t timeoutMs);
// The process id of the connection that owns `name`.
std::optional<std::uint32_t> BusNameOwnerProcess(BusConnection bus,
                                                 const std::string& name,
                                                 std::uint32_t timeoutMs);
// A property of type string, read through org.freedesktop.DBus.Properties.
std::optional<std::string> ReadBusTextProperty(BusConnection bus,
                                               const BusObject& object,
                                               const char* property,
                                               std::uint32_t timeoutMs);
// METHOD(u number) -> (b).
std::optional<bool> CallBusWithNumber(BusConnection bus,
                                      const BusObject& object,
                                      const char* method, std::uint32_t number,
                                      std::uint32_t timeoutMs);
// Gathers, from now on, the signals INTERFACE.MEMBER from any peer whose
// first argument is the text `argument`; 0 when they cannot be watched.
using BusSignalWatch = std::uintptr_t;
BusSignalWatch WatchBusSignal(BusConnection bus, const char* interface,
                              const char* member, const std::string& argument);
// Whether one of them has come by now.
bool BusSignalCame(BusConnection bus, BusSignalWatch watch);
void StopWatchingBusSignal(BusConnection bus, BusSignalWatch watch);
// Takes the well-known `name`, queueing behind the connection that holds it
// for up to `waitMs` (the bus itself given `answerMs` to answer); false when
// it is not ours by then. The name is held until the connection closes.
bool TakeBusName(BusConnection bus, const char* name, std::uint32_t answerMs,
                 std::uint32_t waitMs);

// For the viewers' own forward search.

// Waits `ms` milliseconds.
void Pause(std::uint32_t ms);

// The names that the bus can start a service for.
std::optional<std::vector<std::string>> ListActivatableBusNames(
    BusConnection bus, std::uint32_t timeoutMs);
// METHOD() -> (ao).
std::optional<std::vector<std::string>> CallBusForObjectPaths(
    BusConnection bus, const BusObject& object, const char* method,
    std::uint32_t timeoutMs);
// METHOD(s text, (i first, i second), u number) -> (); false without that
// reply.
bool CallBusWithTextPointAndNumber(BusConnection bus, const BusObject& object,
                                   const char* method, const std::string& text,
                                   std::int32_t first, std::int32_t second,
                                   std::uint32_t number,
                                   std::uint32_t timeoutMs);
// METHOD(s text, u first, u second) -> (b).
std::optional<bool> CallBusWithTextAndNumbers(
    BusConnection bus, const BusObject& object, const char* method,
    const std::string& text, std::uint32_t first, std::uint32_t second,
    std::uint32_t timeoutMs);
// METHOD(s text, b flag) -> (s); with `startPeer`, the bus starts the peer
// if it is not running.
std::optional<std::string> CallBusWithTextAndFlag(BusConnection bus,
                                                  const BusObject& object,
                                                  const char* method,
                                                  const std::string& text,
                                                  bool flag, bool startPeer,
                                                  std::uint32_t timeoutMs);

}  // namespace platform

#endif
