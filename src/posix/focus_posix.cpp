#include "focus_posix.h"

#include <algorithm>
#include <map>

#include "bus_limits_posix.h"
#include "text.h"

namespace posix {

namespace {

// How a window answers to the sign: 0 not the viewer's; more is likelier.
int Likeness(const platform::ManagedWindow& window,
             const ViewerWindowSign& sign, platform::DisplayWindow other,
             std::map<std::uint32_t, bool>& runsViewer) {
  bool own = false;
  if (window.process != 0) {
    const auto known = runsViewer.find(window.process);
    if (known == runsViewer.end()) {
      const std::string program(
          BaseName(platform::ProcessProgram(window.process), "/"));
      own = std::find(sign.programs.begin(), sign.programs.end(), program) !=
            sign.programs.end();
      runsViewer[window.process] = own;
    } else {
      own = known->second;
    }
    if (!own) return 0;
  }
  const bool titled = !sign.documentName.empty() &&
                      window.title.find(sign.documentName) != std::string::npos;
  // A window that names no process is the viewer's by its title alone, and
  // the window of before by its program alone.
  if (!own && (!titled || window.window == other)) return 0;
  return (own ? 2 : 0) + (titled ? 1 : 0);
}

// Where `window` stands among `windows`, the lowest 0; -1 for none.
int StackPlace(const std::vector<platform::ManagedWindow>& windows,
               platform::DisplayWindow window) {
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].window == window) return static_cast<int>(i);
  }
  return -1;
}

struct Watch {
  std::uint64_t startMs = 0;
  platform::DisplayWindow viewer = 0;
  platform::DisplayWindow active = 0;
  std::vector<platform::ManagedWindow> windows;
};

bool Over(const Watch& watch) {
  return platform::MonotonicMs() - watch.startMs >= kFocusWaitMs;
}

void Look(const FocusBefore& before, const ViewerWindowSign& sign,
          Watch& watch) {
  watch.windows = platform::ManagedWindows(before.display);
  watch.viewer = FindViewerWindow(watch.windows, sign, before.active);
  watch.active = platform::ActiveWindow(before.display);
}

FocusOutcome BringForward(const FocusBefore& before,
                          const ViewerWindowSign& sign, Watch& watch) {
  std::uint64_t askedMs = 0;
  bool asked = false;
  for (;;) {
    Look(before, sign, watch);
    if (watch.viewer != 0 && watch.active == watch.viewer) return FocusForward;
    if (Over(watch)) break;
    if (watch.viewer != 0 &&
        (!asked || platform::MonotonicMs() - askedMs >= kFocusRetryMs)) {
      platform::ActivateWindow(before.display, watch.viewer);
      asked = true;
      askedMs = platform::MonotonicMs();
    }
    platform::Pause(kReadyPollMs);
  }
  return watch.viewer != 0 ? FocusNotForward : FocusUnknown;
}

// The keyboard is handed back whenever another window has it, until the
// viewer's window is there and the window of before has kept it for
// kFocusHoldMs.
FocusOutcome KeepBack(const FocusBefore& before, const ViewerWindowSign& sign,
                      Watch& watch) {
  std::uint64_t heldSinceMs = platform::MonotonicMs();
  std::uint64_t askedMs = 0;
  bool asked = false;
  for (;;) {
    Look(before, sign, watch);
    const std::uint64_t now = platform::MonotonicMs();
    if (watch.active != before.active) {
      heldSinceMs = now;
      if (!asked || now - askedMs >= kFocusRetryMs) {
        platform::ActivateWindow(before.display, before.active);
        asked = true;
        askedMs = now;
      }
    } else if (watch.viewer != 0 && now - heldSinceMs >= kFocusHoldMs) {
      break;
    }
    if (Over(watch)) break;
    platform::Pause(kReadyPollMs);
  }
  if (watch.active != before.active) return FocusTaken;
  if (watch.viewer == 0) return FocusUnknown;
  return StackPlace(watch.windows, watch.viewer) >
                 StackPlace(watch.windows, before.active)
             ? FocusRaisedWithoutKeyboard
             : FocusKeptBack;
}

}  // namespace

ViewerWindowSign SignOfViewerWindow(std::vector<std::string> programs,
                                    const std::string& documentPath) {
  std::string name(BaseName(documentPath, "/"));
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return ViewerWindowSign{std::move(programs), name};
}

FocusBefore NoteFocus() {
  FocusBefore before;
  before.display = platform::ConnectDisplay();
  if (before.display != 0) {
    before.active = platform::ActiveWindow(before.display);
  }
  return before;
}

void EndFocus(const FocusBefore& before) {
  if (before.display != 0) platform::CloseDisplay(before.display);
}

platform::DisplayWindow FindViewerWindow(
    const std::vector<platform::ManagedWindow>& windows,
    const ViewerWindowSign& sign, platform::DisplayWindow other) {
  std::map<std::uint32_t, bool> runsViewer;
  platform::DisplayWindow found = 0;
  int best = 0;
  // The higher of two alike wins: the later in the stacking order.
  for (const platform::ManagedWindow& window : windows) {
    const int likeness = Likeness(window, sign, other, runsViewer);
    if (likeness > 0 && likeness >= best) {
      best = likeness;
      found = window.window;
    }
  }
  return found;
}

FocusOutcome SettleFocus(const FocusBefore& before,
                         const ViewerWindowSign& sign, bool background) {
  if (before.display == 0 || sign.programs.empty()) return FocusUnknown;
  // With nothing that had the keyboard, there is nothing to keep.
  if (background && before.active == 0) return FocusUnknown;
  Watch watch;
  watch.startMs = platform::MonotonicMs();
  return background ? KeepBack(before, sign, watch)
                    : BringForward(before, sign, watch);
}

}  // namespace posix
