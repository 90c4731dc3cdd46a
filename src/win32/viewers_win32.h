// The Windows viewers: which family the associated program belongs to, the
// parameter text each family is started with, and how a document is opened
// or let go of. A new family is a row of kViewerTable and a case of
// BuildViewerParameters, both in viewers_win32.cpp.
#ifndef PDFJUMP_VIEWERS_WIN32_H
#define PDFJUMP_VIEWERS_WIN32_H

#include <string>
#include <vector>

#include "host.h"
#include "request.h"

namespace win32 {

enum ViewerFamily {
  ViewerAcrobat,
  ViewerSumatra,
  ViewerFoxit,
  ViewerXChange,
  ViewerBrowser,  // started with the document's file: URL
};

// The earlier release lacks the "Reader 11.0" row of the viewer table.
enum ViewerRelease {
  ReleaseCurrent,
  ReleaseEarlier,
};

// What -c can ask of a viewer.
enum ClosingKind {
  ClosingByDde,       // Acrobat's commands let go of the document
  ClosingNotLocked,   // the viewer never keeps a document from being written
  ClosingNotOffered,  // the viewer cannot be told to close a document
};

struct ViewerClass {
  ViewerFamily family = ViewerAcrobat;
  const char* ddeServiceName = "acroview";
  const char* name = "Acrobat or Reader";  // as the lines name it
  ClosingKind closing = ClosingByDde;
  // Whether only this viewer registers ddeServiceName, so that a server
  // answering on it is the viewer itself; not so for the shared "acroview".
  bool ownService = false;
};

enum ParametersKind {
  ParametersNone,     // started with no parameters
  ParametersText,     // text holds the viewer's parameters
  ParametersRefused,  // text holds the message to print; the run ends
};

struct ViewerParameters {
  ParametersKind kind = ParametersNone;
  std::string text;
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
