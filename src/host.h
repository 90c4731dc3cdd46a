// How one platform opens and closes documents: the run's only view of it.
// Each platform's viewers give one (win32::kHost, posix::kHost); only the
// program's entry point chooses.
#ifndef PDFJUMP_HOST_H
#define PDFJUMP_HOST_H

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "request.h"
#include "synctex_name_rules.h"
#include "viewer_abilities.h"

// Why a viewer is not handed the -e command: the line to print, and
// whether the viewer takes none at all, which a run says once; a command
// it cannot carry is said for each document.
struct EditorDecline {
  std::string line;
  bool takesNone = false;
};

// The viewer that an -a value (or PDFJUMP_VIEWER) names, found as the
// system finds it: `viewerPath` as the association would give it, or
// empty, with `line` saying why there is none.
struct ViewerChoice {
  std::string viewerPath;
  std::string line;
};

// A viewer that pdfjump knows, found installed: the name -a takes, what a
// jump does there, where it was found, and whether the system opens PDF
// files with it.
struct ListedViewer {
  std::string name;
  ViewerAbilities can = kNoAbilities;
  std::string foundAs;
  bool isDefault = false;
};

struct Host {
  // Follows "'PATH' not found or " when a document has no viewer.
  const char* noViewer;
  // How a -s source name matches the names SyncTeX recorded.
  SyncTexNameRules sourceNames;
  // Opens a document that the association gave `viewerPath` for (the
  // platform's answer: a program, or a desktop entry). `request.foundLine`
  // is set only where marksFoundLine said so, `request.linePlace` only
  // where placesFoundLine did. False when the document is
  // refused and the run must end.
  bool (*openDocument)(const std::string& documentPath,
                       const std::string& viewerPath,
                       const OpenRequest& request, std::FILE* out);
  // Asks the viewer that the association gave to let go of a document, so
  // that it can be written again; never starts one. False when the document
  // is refused and the run must end.
  bool (*closeDocument)(const std::string& documentPath,
                        const std::string& viewerPath, std::FILE* out);
  // Whether the viewer will find and mark `request.foundLine` itself,
  // rather than only show the page found; null when no viewer of the
  // platform does.
  bool (*marksFoundLine)(const std::string& documentPath,
                         const std::string& viewerPath,
                         const OpenRequest& request);
  // For a viewer that does not mark it: whether the viewer will show the
  // line at `request.linePlace` at the top of its view. It may complete the
  // place (the page's top, for a viewer that measures from the bottom).
  // Null when no viewer of the platform does.
  bool (*placesFoundLine)(const std::string& documentPath,
                          const std::string& viewerPath, OpenRequest& request);
  // How a -e value is split into words.
  EditorSyntax editorSyntax;
  // Why the viewer is not handed `request.editor`; none when it takes it.
  // The document opens all the same, without it. Null when every viewer
  // takes it.
  std::optional<EditorDecline> (*declinesEditor)(
      const std::string& documentPath, const std::string& viewerPath,
      const OpenRequest& request);
  // The viewer that `name`, an -a value that is not empty, names.
  ViewerChoice (*chooseViewer)(const std::string& name);
  // The known viewers found here, in the order of the platform's table, and
  // the system's default for PDF files among them or after them.
  std::vector<ListedViewer> (*listViewers)();
};

#endif
