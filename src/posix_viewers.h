// The POSIX desktop viewers: which family the associated program belongs to
// (by its base name), the argument vector each family is started with, and
// how a document is opened. A new family is a row of kPosixViewers and a
// case of BuildViewerArguments, both in posix_viewers.cpp.
#ifndef PDFJUMP_POSIX_VIEWERS_H
#define PDFJUMP_POSIX_VIEWERS_H

#include <string>
#include <vector>

#include "run.h"

enum PosixFamily {
  ViewerEvince,  // also atril, which takes the same switches
  ViewerOkular,
  ViewerZathura,
  ViewerMuPdf,
  ViewerXpdf,
  ViewerQpdfview,
  ViewerBrowserPosix,  // started with the document's file: URL
  ViewerOtherPosix,    // started with the document alone
};

// A viewer's start, or the refusal that ends the run instead.
struct ViewerArguments {
  std::string refusal;  // not empty: the message to print; nothing starts
  // The full path of the program to start, and its arguments after its
  // name, each value one element.
  std::string program;
  std::vector<std::string> arguments;
  std::string notice;  // a line to print before the viewer starts
};

extern const Host kPosixHost;

PosixFamily ClassifyPosixViewer(const std::string& viewerPath);
// What follows the last '/': the name a POSIX viewer is known by.
std::string ViewerBaseName(const std::string& viewerPath);
// `viewerPath` is the program started, and the place where a companion
// program is looked for.
ViewerArguments BuildViewerArguments(PosixFamily family,
                                     const OpenRequest& request,
                                     const std::string& documentPath,
                                     const std::string& viewerPath);
// Starts `program` with `arguments` after its name, then waits up to
// kLaunchWaitMs for it to settle.
void LaunchViewerWithArguments(const std::string& program,
                               const std::vector<std::string>& arguments);

#endif
