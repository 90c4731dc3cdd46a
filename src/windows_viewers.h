// The Windows viewers: which family the associated program belongs to, the
// parameter text each family is started with, and how a document is opened.
// A new family is a row of kViewerTable and a case of
// BuildViewerParameters, both in windows_viewers.cpp.
#ifndef PDFJUMP_WINDOWS_VIEWERS_H
#define PDFJUMP_WINDOWS_VIEWERS_H

#include <string>

#include "acrobat_dde.h"
#include "run.h"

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

extern const Host kWindowsHost;
extern const Host kEarlierWindowsHost;  // the table of the earlier release

ViewerClass ClassifyViewerPath(const std::string& viewerPath,
                               ViewerRelease release);
// The DDE service and topic that the .pdf association registers for its
// "open" verb, as the shell finds them: the user's choice of program where
// one is recorded, else the machine's. An empty service when there is none
// or it cannot be a DDE name.
DdeAddress RegisteredDdeAddress();
// The service that only the associated viewer answers on: the registered
// one, else a Reader release's own from the table; an empty service when
// neither is known, and a server there may be another program.
DdeAddress ViewersOwnDdeAddress(const ViewerClass& viewer,
                                ViewerRelease release);
// The table's service for the viewer, on "control".
DdeAddress TableDdeAddress(const ViewerClass& viewer);
// Where Acrobat is addressed: the registered service, else the table's, on
// "control" unless the registration names another topic. The earlier
// release reads no registration.
DdeAddress ChooseDdeAddress(const ViewerClass& viewer, ViewerRelease release);
ViewerParameters BuildViewerParameters(ViewerFamily family,
                                       const OpenRequest& request,
                                       const std::string& documentPath);
// The file: URL of an absolute Windows path (a drive's, or a UNC path, with
// or without the \\?\ prefix) and the request's place in the document;
// empty for a path of any other form.
std::string WindowsFileUrl(const std::string& absolutePath,
                           const OpenRequest& request);
// Windows command-line form of one argument: unchanged when that is safe,
// otherwise quoted so that the viewer's argument parser gets it back whole.
std::string QuoteArgument(const std::string& value);
// The inside of a quoted stretch whose quotes the caller writes itself.
std::string EscapeInsideQuotes(const std::string& value);
// Starts the viewer, then waits up to kLaunchWaitMs for it to settle.
// `parameters` is null for a launch with no parameters.
void LaunchViewer(const std::string& viewerPath, const char* parameters);
// The same, keeping the started process, which the caller closes.
StartedViewer LaunchViewerKeepingProcess(const std::string& viewerPath,
                                         const char* parameters);

#endif
