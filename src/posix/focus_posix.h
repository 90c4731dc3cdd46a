// Where the keyboard is after a jump, on an X display whose window manager
// keeps the active window: by default the viewer's window that shows the
// document has it, on top; with -g the window that had it before the run
// (the editor) has it still. The viewer's window is found among the managed
// ones by the program of the process that owns it and by the document's
// name in its title. Without such a display nothing is asked or done.
#ifndef PDFJUMP_FOCUS_POSIX_H
#define PDFJUMP_FOCUS_POSIX_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform_posix.h"

namespace posix {

// How long a jump waits, at most, for the viewer's window: a window that
// maps later is left to the manager. The manager is given kFocusRetryMs
// more to answer.
constexpr std::uint32_t kFocusWaitMs = 500;
// With -g, how long the window that had the keyboard must keep it before
// the run goes on: a viewer asks for it a moment after it shows the page.
constexpr std::uint32_t kFocusHoldMs = 150;
// How long an activation is given before it is asked for again.
constexpr std::uint32_t kFocusRetryMs = 100;

// What tells the viewer's window: the base names of the viewer's programs
// (a window whose process runs another is not its), and the document's name
// without its extension, which the viewers put in their titles.
struct ViewerWindowSign {
  std::vector<std::string> programs;
  std::string documentName;
};

// The sign of the window that shows `documentPath` in the viewer of
// `programs`.
ViewerWindowSign SignOfViewerWindow(std::vector<std::string> programs,
                                    const std::string& documentPath);

// The display and the window that had the keyboard as the run began; 0 for
// either when there is none.
struct FocusBefore {
  platform::DisplayConnection display = 0;
  platform::DisplayWindow active = 0;
};

FocusBefore NoteFocus();
void EndFocus(const FocusBefore& before);

enum FocusOutcome {
  FocusUnknown,     // no display, or the viewer's window was not seen in time
  FocusForward,     // the viewer's window has the keyboard
  FocusNotForward,  // the manager did not give it the keyboard
  FocusKeptBack,    // -g: the window of before has it
  // -g: it has it, but the viewer's window is above it.
  FocusRaisedWithoutKeyboard,
  FocusTaken,  // -g: the keyboard could not be handed back
};

// The viewer's window among `windows` (lowest first), as `sign` tells it:
// one whose process runs a program of the viewer, or that names no process;
// the document's name in its title counts first, then the higher window.
// `other` (the window of before) is the viewer's only by its program.
struct FoundWindow {
  platform::DisplayWindow window = 0;  // 0: none
  // Its title names the document. A window of the viewer's that does not
  // may show another document while the document's own is still to come.
  bool titled = false;
};
FoundWindow FindViewerWindow(
    const std::vector<platform::ManagedWindow>& windows,
    const ViewerWindowSign& sign, platform::DisplayWindow other);

// After the jump: brings the viewer's window forward, or with `background`
// hands the keyboard back to the window of before when the viewer took it;
// waits at most kFocusWaitMs + kFocusRetryMs for either. A window not
// titled with the document is taken for the viewer's only when the wait
// for the window is over.
FocusOutcome SettleFocus(const FocusBefore& before,
                         const ViewerWindowSign& sign, bool background);

}  // namespace posix

#endif
