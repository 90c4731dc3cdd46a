// The POSIX desktop viewers: how the desktop entry that the association
// gives runs its viewer, which family that viewer belongs to (by its base
// name), the argument vector each family is started with, and how a document
// is opened. A new family is a row of kPosixViewers and a case of
// BuildViewerArguments, both in posix_viewers.cpp.
#ifndef PDFJUMP_POSIX_VIEWERS_H
#define PDFJUMP_POSIX_VIEWERS_H

#include <cstddef>
#include <string>
#include <vector>

#include "platform_posix.h"
#include "run.h"

enum PosixFamily {
  ViewerEvince,  // also atril, which takes the same switches
  ViewerOkular,
  ViewerZathura,
  ViewerMuPdf,
  ViewerXpdf,
  ViewerQpdfview,
  ViewerBrowserPosix,  // started with the document's file: URL
  ViewerOtherPosix,    // not driven: opened through its desktop entry
};

constexpr std::size_t kNoDocumentArgument = static_cast<std::size_t>(-1);

// A viewer's start, or the refusal that ends the run instead.
struct ViewerArguments {
  std::string refusal;  // not empty: the message to print; nothing starts
  // The full path of the program to start, and its arguments after its
  // name, each value one element.
  std::string program;
  std::vector<std::string> arguments;
  // Which of `arguments` is the document on its own; kNoDocumentArgument
  // when it is joined to something else (okular's "FILE#NAME").
  std::size_t document = kNoDocumentArgument;
};

// How a desktop entry's command line runs a viewer of a family.
struct EntryViewer {
  PosixFamily family = ViewerOtherPosix;  // not driven: the entry opens it
  // The words before the viewer's own arguments: nothing; env and its
  // assignments; or flatpak run, its options and the app id.
  std::vector<std::string> launcher;
  // The viewer's program as the entry names it (in flatpak, its command).
  std::string program;
  // In flatpak: "@@" or "@@u", the marker that the document is forwarded
  // after (up to "@@"); empty otherwise.
  std::string marker;
};

// A document's opening: a refusal, or a line to print and a start.
struct PosixOpening {
  std::string refusal;  // not empty: printed instead; nothing starts
  std::string notice;   // printed before the start
  // The viewer's argument vector, its program's full path first; empty:
  // the desktop entry opens the document itself.
  std::vector<std::string> argv;
};

extern const Host kPosixHost;

PosixFamily ClassifyPosixViewer(const std::string& viewerPath);
// What follows the last '/': the name a POSIX viewer is known by.
std::string ViewerBaseName(const std::string& viewerPath);

// What a desktop entry's Exec words run: a family's program directly, through
// env, or in flatpak, with nothing but that viewer's own options and one
// file field code; anything else is not driven.
EntryViewer ReadEntryCommand(const std::vector<std::string>& command);
// True when the words would make the document the program that runs: as
// the program, env's program, a shell's script or command text, or flatpak's
// command.
bool RunsDocumentAsProgram(const std::vector<std::string>& command);

// `viewerPath` is the program started, and the place where a companion
// program is looked for (none without a directory).
ViewerArguments BuildViewerArguments(PosixFamily family,
                                     const OpenRequest& request,
                                     const std::string& documentPath,
                                     const std::string& viewerPath);
// How `documentPath` is opened with the entry `desktopId`.
PosixOpening PlanOpening(const platform::DesktopEntry& entry,
                         const std::string& desktopId,
                         const OpenRequest& request,
                         const std::string& documentPath);
// Starts `argv` (its program's full path first), then waits up to
// kLaunchWaitMs for it to settle.
void LaunchViewerWithArguments(const std::vector<std::string>& argv);

#endif
