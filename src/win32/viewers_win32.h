// The Windows viewers: which family the associated program belongs to, the
// parameter text each family is started with, and how a document is opened
// or let go of. A family is one place in viewers_win32.cpp: its rows of the
// viewer table and its Family (its parameters, what its opening needs
// besides the launch, whether it marks a found line), chosen by FamilyOf.
#ifndef PDFJUMP_VIEWERS_WIN32_H
#define PDFJUMP_VIEWERS_WIN32_H

#include <optional>
#include <string>
#include <vector>

#include "host.h"
#include "request.h"
#include "viewer_class_win32.h"

namespace win32 {

// What a viewer is started with. With a refusal, the line to print instead,
// and the run ends; otherwise the parameters, none for a start with no
// parameters.
struct ViewerParameters {
  std::optional<std::string> refusal;
  std::optional<std::string> parameters;
};

extern const Host kHost;
extern const Host kEarlierHost;  // the table of the earlier release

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
ViewerParameters BuildViewerParameters(ViewerFamily family,
                                       const OpenRequest& request,
                                       const std::string& documentPath);

}  // namespace win32

#endif
