#include "focus_posix.h"

#include <algorithm>
#include <map>
#include <optional>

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
  FoundWindow found;
  // The viewer's window as far as it is known by now: only a titled one
  // before the wait is over.
  platform::DisplayWindow viewer = 0;
  platform::DisplayWindow active = 0;
  std::vector<platform::ManagedWindow> windows;
};

std::uint64_t Elapsed(const Watch& watch) {
  return platform::MonotonicMs() - watch.startMs;
}

// The wait for the viewer's window is over; the manager is given
// kFocusRetryMs more to answer.
bool Over(const Watch& watch) { return Elapsed(watch) >= kFocusWaitMs; }
bool Ended(const Watch& watch) {
  return Elapsed(watch) >= kFocusWaitMs + kFocusRetryMs;
}

void Look(const FocusBefore& before, const ViewerWindowSign& sign,
          Watch& watch) {
  watch.windows = platform::ManagedWindows(before.display);
  watch.found = FindViewerWindow(watch.windows, sign, before.active);
  watch.viewer = watch.found.titled || Over(watch) ? watch.found.window : 0;
  watch.active = platform::ActiveWindow(before.display);
}

// Asks the manager to activate `window`, unless it was asked less than
// kFocusRetryMs ago.
void Ask(const FocusBefore& before, platform::DisplayWindow window,
         std::optional<std::uint64_t>& askedMs) {
  const std::uint64_t now = platform::MonotonicMs();
  if (askedMs && now - *askedMs < kFocusRetryMs) return;
  platform::ActivateWindow(before.display, window);
  askedMs = now;
}

FocusOutcome BringForward(const FocusBefore& before,
                          const ViewerWindowSign& sign, Watch& watch) {
  std::optional<std::uint64_t> askedMs;
  for (;;) {
    Look(before, sign, watch);
    if (watch.viewer != 0 && watch.active == watch.viewer) return FocusForward;
    if (Ended(watch)) break;
    if (watch.viewer != 0) Ask(before, watch.viewer, askedMs);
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
  std::optional<std::uint64_t> askedMs;
  for (;;) {
    Look(before, sign, watch);
    const std::uint64_t now = platform::MonotonicMs();
    if (watch.active == before.active) {
      if (watch.viewer != 0 && now - heldSinceMs >= kFocusHoldMs) break;
    } else {
      heldSinceMs = now;
    }
    if (Ended(watch)) break;
    if (watch.active != before.active) Ask(before, before.active, askedMs);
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

FoundWindow FindViewerWindow(
    const std::vector<platform::ManagedWindow>& windows,
    const ViewerWindowSign& sign, platform::DisplayWindow other) {
  std::map<std::uint32_t, bool> runsViewer;
  FoundWindow found;
  int best = 0;
  // The higher of two alike wins: the later in the stacking order.
  for (const platform::ManagedWindow& window : windows) {
    const int likeness = Likeness(window, sign, other, runsViewer);
    if (likeness > 0 && likeness >= best) {
      best = likeness;
      found.window = window.window;
      found.titled = likeness % 2 == 1;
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
