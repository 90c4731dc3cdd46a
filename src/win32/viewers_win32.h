// The Windows viewers: which family the associated program belongs to, the
// parameter text each family is started with, and what each does once
// started. A family is one place in viewers_win32.cpp: its rows of the
// viewer table and its Family (its abilities, its parameters, what its
// opening needs besides the launch, whether it marks a found line, how it
// takes the editor command), chosen by FamilyOf.
#ifndef PDFJUMP_VIEWERS_WIN32_H
#define PDFJUMP_VIEWERS_WIN32_H

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "request.h"
#include "viewer_abilities.h"
#include "viewer_class_win32.h"

namespace win32 {

// What a viewer is started with. With a refusal, the line to print instead,
// and the run ends; otherwise the parameters, none for a start with no
// parameters.
struct ViewerParameters {
  std::optional<std::string> refusal;
  std::optional<std::string> parameters;
};

ViewerClass ClassifyViewer(const std::string& viewerPath,
                           ViewerRelease release);
// Every row's match text and the name the lines give it, in the table's
// order: what the guide's check looks for in the model, the tests and the
// documents.
struct TableRowNames {
  std::string match;
  std::string name;
};
std::vector<TableRowNames> TableRows();
// A viewer as -a names it: its family, its program files, and its paths
// under the folders that programs install to, per user and machine-wide.
struct KnownViewer {
  std::string name;
  ViewerFamily family;
  std::vector<std::string> programs;
  std::vector<std::string> folders;
};
// In the table's order.
std::vector<KnownViewer> KnownViewers();
ViewerParameters BuildViewerParameters(ViewerFamily family,
                                       const OpenRequest& request,
                                       const std::string& documentPath);

// How a family's start is handed the editor command: its parameters, or
// why it cannot carry the command unchanged.
struct EditorParameters {
  std::optional<std::string> refusal;
  std::string text;
};

// What the opening of one document in one viewer works from, once its
// parameters are known and not refused.
struct Opening {
  const std::string& documentPath;
  const std::string& viewerPath;
  const OpenRequest& request;
  const ViewerClass& viewer;
  ViewerRelease release;
  const ViewerParameters& parameters;
};

ViewerAbilities AbilitiesOf(ViewerFamily family);
// The launch, and what the viewer's family needs after it or instead of it.
void OpenInViewer(const Opening& opening, std::FILE* out);
// Whether the viewer will find and mark `request.foundLine` itself.
bool MarksFoundLineItself(ViewerFamily family, const std::string& documentPath,
                          const OpenRequest& request);
// Whether the viewer at `viewerPath` will be put at the line's place,
// completing `request.linePlace` where it measures otherwise.
bool PlacesFoundLineAt(ViewerFamily family, const std::string& documentPath,
                       const std::string& viewerPath, OpenRequest& request);
// `command` in the family's form; none for a family that takes none.
std::optional<EditorParameters> BuildEditorParameters(
    ViewerFamily family, const EditorCommand& command);

}  // namespace win32

#endif
