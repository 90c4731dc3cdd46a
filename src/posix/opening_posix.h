// How a document is opened on a POSIX desktop: the desktop entry read, the
// family's start planned (plainly, through env or in flatpak), and the run's
// host.
#ifndef PDFJUMP_OPENING_POSIX_H
#define PDFJUMP_OPENING_POSIX_H

#include <optional>
#include <string>
#include <vector>

#include "family_posix.h"
#include "focus_posix.h"
#include "host.h"
#include "platform_posix.h"
#include "request.h"
#include "reuse_posix.h"

namespace posix {

// A document's opening: a refusal, or a line to print and a start.
struct PosixOpening {
  std::optional<std::string> refusal;  // printed instead; nothing starts
  std::string notice;                  // printed before the start
  ViewerFamily family = ViewerOther;
  // The viewer's argument vector, its program's full path first; empty:
  // the desktop entry opens the document itself.
  std::vector<std::string> argv;
  // Its argument vector when a session bus answers; empty: the bus is not
  // asked.
  std::vector<std::string> busArgv;
  ReadySign ready;
  // Over the bus the viewer finds and marks request.foundLine itself: by
  // busArgv, or for the evince family through its daemon.
  bool marksLine = false;
  // A second argument vector, started once the viewer is ready; empty:
  // none.
  std::vector<std::string> afterReady;
  // With request.editor: why the viewer is not handed it (none: argv and
  // busArgv carry it), and the bus form for a viewer running already.
  std::optional<EditorDecline> editorLine;
  std::vector<std::string> busArgvRunning;
  std::string viewerName;  // as the lines name it
  // What tells the viewer's window on the display; without programs the
  // keyboard is left to the desktop.
  ViewerWindowSign window;
  // Printed after the jump: what the viewer cannot do with the keyboard.
  std::optional<std::string> focusLine;
};

extern const Host kHost;

// How `documentPath` is opened with the entry `desktopId`, or with the
// program at that path (-a), whose `entry` runs it on the document alone.
PosixOpening PlanOpening(const platform::DesktopEntry& entry,
                         const std::string& desktopId,
                         const OpenRequest& request,
                         const std::string& documentPath);

}  // namespace posix

#endif
