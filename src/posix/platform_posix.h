// What only POSIX desktops offer the viewers: desktop entries, a start from
// an argument vector, a look for a program file, and the session bus (D-Bus,
// through GDBus) on which running viewers are found and reached. On these
// desktops the association lookup of platform.h gives the desktop id of the
// entry that opens the document. Each file implements what it talks to:
// desktop_posix.cpp GIO's desktop entries, system_posix.cpp the plain POSIX
// calls, process_linux.cpp Linux's /proc and process descriptors,
// session_bus_posix.cpp the bus, window_focus_x11.cpp the X display's
// window manager.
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
// An installed desktop entry and its id.
struct InstalledEntry {
  std::string id;
  DesktopEntry entry;
};
// Every desktop entry that GIO finds installed, each once (a flatpak's
// exported ones wherever XDG_DATA_DIRS lists the exports): those that GIO
// recommends for files of `type` first, in its order, then the others that
// list the type, then the rest, each of those two by id.
std::vector<InstalledEntry> InstalledDesktopEntries(const char* type);
// The id of the entry that opens files of `type`, as the association's
// lookup finds it; empty when there is none or its program is missing.
std::string DefaultDesktopEntry(const char* type);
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
// It gets the run's environment, but without `withActivation` none of the
// tokens that let a desktop bring a window forward (XDG_ACTIVATION_TOKEN,
// DESKTOP_STARTUP_ID).
ProcessHandle StartViewerWithArguments(const char* const* argv,
                                       bool withActivation);
// True when `path` names a file that can be run.
bool IsExecutableFile(const char* path);
// Whether the local server `name` takes a connection: a socket of that name
// in the temporary folder ($TMPDIR, else /tmp), as Qt's QLocalServer makes
// one. The connection is closed at once, with nothing sent.
bool LocalServerAnswers(const char* name);
// Whether `process` holds the file at `path` open: one of its descriptors
// (in /proc) is that file, by device and inode.
bool ProcessHoldsFile(ProcessHandle process, const char* path);
// The processor time that `process` has used so far, in nanoseconds; none
// when it cannot be read.
std::optional<std::uint64_t> ProcessCpuNs(ProcessHandle process);
// The full path of the program that `process` runs (its link in /proc);
// empty when it cannot be read.
std::string ProcessProgram(ProcessHandle process);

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

// A value on the bus, by its type in GVariant's notation: "b", "i", "u"
// (`number`), "s", "o" (`text`), a tuple "(...)", an array "a..." or a
// variant "v" (`items`, a variant's one).
struct BusValue {
  std::string type;
  std::int64_t number = 0;
  std::string text;
  std::vector<BusValue> items;
};

// A method call on a peer's object.
struct BusCall {
  BusObject object;
  std::string method;
  std::vector<BusValue> arguments;
  // The reply's type, a tuple in GVariant's notation ("()", "(b)", "(as)").
  std::string replyType;
  // Whether the bus may start the peer for it.
  bool startPeer = false;
};

// The reply, a tuple of `call.replyType`; none when there is none within
// `timeoutMs`, an error, a reply of another type, or an argument that the
// bus cannot carry (a text that is not UTF-8, a malformed name or path),
// which is never sent.
std::optional<BusValue> CallBus(BusConnection bus, const BusCall& call,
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

// The top-level windows of the X display that DISPLAY names, as its window
// manager keeps them (EWMH). Without a server, or a manager there that
// keeps the active window, there is no connection and nothing is asked.
using DisplayConnection = std::uintptr_t;  // 0: none
using DisplayWindow = std::uint32_t;       // 0: none

DisplayConnection ConnectDisplay();
void CloseDisplay(DisplayConnection display);
// The window that has the keyboard (_NET_ACTIVE_WINDOW); 0: none.
DisplayWindow ActiveWindow(DisplayConnection display);
// A window that the manager manages: its id, the process that says it owns
// it (_NET_WM_PID; 0 when it says none), its title (_NET_WM_NAME, else
// WM_NAME).
struct ManagedWindow {
  DisplayWindow window = 0;
  std::uint32_t process = 0;
  std::string title;
};
// In their stacking order, the lowest first (_NET_CLIENT_LIST_STACKING).
std::vector<ManagedWindow> ManagedWindows(DisplayConnection display);
// Asks the manager to raise `window` and give it the keyboard, as a pager
// does on the user's behalf (_NET_ACTIVE_WINDOW, source 2, the server's
// time now). The manager's answer is its next ActiveWindow.
void ActivateWindow(DisplayConnection display, DisplayWindow window);

// Waits `ms` milliseconds.
void Pause(std::uint32_t ms);

}  // namespace platform

#endif
