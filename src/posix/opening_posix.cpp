#include "opening_posix.h"

#include "desktop_exec_posix.h"
#include "launch_posix.h"
#include "messages.h"
#include "run_limits.h"
#include "text.h"
#include "viewer_choice_posix.h"
#include "viewers_posix.h"

namespace posix {

namespace {

// The run goes on without it: the viewer may still show the document once
// it answers.
std::string NoSignInTimeLine(const std::string& viewerName,
                             const std::string& documentPath) {
  return viewerName + " gave no sign within " + std::to_string(kLaunchWaitMs) +
         " ms that it shows '" + documentPath + "'\n";
}

PosixOpening Refused(std::string message) {
  PosixOpening refused;
  refused.refusal = std::move(message);
  return refused;
}

// A program's path as a desktop entry's first word would hold it: a '%' in
// it is no field code.
std::vector<std::string> LiteralProgram(std::vector<std::string> command) {
  if (command.empty()) return command;
  std::string literal;
  for (const char c : command.front()) {
    literal += c;
    if (c == '%') literal += '%';
  }
  command.front() = literal;
  return command;
}

// A program that -a named, of no family that pdfjump drives: the document,
// absolute as the desktop hands it over, its one argument.
PosixOpening PlainStart(const std::string& programPath,
                        const std::string& documentPath) {
  const std::optional<std::string> document =
      platform::AbsolutePath(documentPath.c_str());
  if (!document) return Refused(NoAbsolutePath(documentPath, "opened"));
  PosixOpening opening;
  opening.viewerName = std::string(BaseName(programPath, "/"));
  opening.argv = {programPath, *document};
  return opening;
}

// A start of `viewer`'s family, named in the lines as `viewerName`: what
// the waits, the bus and the lines go by, whichever way it is started.
PosixOpening FamilyOpening(const EntryViewer& viewer, std::string viewerName) {
  PosixOpening opening;
  opening.family = viewer.family;
  opening.viewerName = std::move(viewerName);
  return opening;
}

// The family's start inside flatpak: its options around the marked block,
// and in it the document as the desktop hands it over, so that flatpak
// forwards it into the sandbox.
PosixOpening FlatpakOpening(const EntryViewer& viewer,
                            const OpenRequest& request,
                            const std::string& documentPath) {
  if (!StartsInFlatpak(viewer.family)) return PosixOpening();
  const std::string runner = platform::FindProgram(viewer.launcher[0].c_str());
  const std::optional<std::string> document =
      platform::AbsolutePath(documentPath.c_str());
  if (runner.empty() || !document) return PosixOpening();
  // Inside the sandbox nothing beside the viewer can be seen, and an
  // editor that it started would run there too.
  const std::string name(BaseName(viewer.program, "/"));
  const ViewerArguments start =
      BuildViewerArguments(viewer.family, request, documentPath, name);
  if (start.refusal) return Refused(*start.refusal);
  if (start.document == kNoDocumentArgument) {
    // Forwarding takes a file alone; a value joined to it would be lost.
    return Refused(JumpNotSupported(
        request.pageNumber > 0 ? "page" : "destination", name + " in flatpak"));
  }
  PosixOpening opening = FamilyOpening(viewer, name + " in flatpak");
  if (!request.editor.words.empty()) {
    opening.editorLine = EditorDecline{TakesNoEditor(opening.viewerName), true};
  }
  opening.argv.push_back(runner);
  opening.argv.insert(opening.argv.end(), viewer.launcher.begin() + 1,
                      viewer.launcher.end());
  for (std::size_t i = 0; i < start.arguments.size(); ++i) {
    const std::string& argument = start.arguments[i];
    if (i == start.document) {
      opening.argv.insert(opening.argv.end(), {viewer.marker, *document, "@@"});
      continue;
    }
    // flatpak would take it for a marker and forward the wrong words.
    if (argument == "@@" || argument == "@@u") {
      return Refused(CannotBeSent("Destination that flatpak takes for a marker",
                                  name, documentPath, "opened"));
    }
    opening.argv.push_back(argument);
  }
  if (!start.afterReady.empty()) {
    opening.afterReady.push_back(runner);
    opening.afterReady.insert(opening.afterReady.end(),
                              viewer.launcher.begin() + 1,
                              viewer.launcher.end());
    opening.afterReady.insert(opening.afterReady.end(),
                              start.afterReady.begin(), start.afterReady.end());
  }
  return opening;
}

// The family's start as the entry runs it, plainly or through env; no
// start when a program is not found, so that the entry opens the document.
PosixOpening DirectOpening(const EntryViewer& viewer,
                           const OpenRequest& request,
                           const std::string& documentPath) {
  const std::string program = platform::FindProgram(viewer.program.c_str());
  const std::string runner =
      viewer.launcher.empty()
          ? program
          : platform::FindProgram(viewer.launcher[0].c_str());
  // A viewer that env would not find is left to the entry.
  if (program.empty() || runner.empty()) return PosixOpening();
  const ViewerArguments start =
      BuildViewerArguments(viewer.family, request, documentPath, program);
  if (start.refusal) return Refused(*start.refusal);
  PosixOpening opening =
      FamilyOpening(viewer, std::string(BaseName(start.program, "/")));
  if (!viewer.launcher.empty()) {
    opening.argv.push_back(runner);
    opening.argv.insert(opening.argv.end(), viewer.launcher.begin() + 1,
                        viewer.launcher.end());
  }
  opening.argv.push_back(start.program);
  if (!start.afterReady.empty()) {
    opening.afterReady = opening.argv;
    opening.afterReady.insert(opening.afterReady.end(),
                              start.afterReady.begin(), start.afterReady.end());
  }
  const std::vector<std::string> plain = opening.argv;
  const std::string& name = opening.viewerName;
  const EditorArguments editor =
      BuildEditorArguments(viewer.family, request.editor);
  if (!request.editor.words.empty() &&
      !Can(AbilitiesOf(viewer.family), TakesEditor)) {
    opening.editorLine = EditorDecline{TakesNoEditor(name), true};
  } else if (editor.refusal) {
    opening.editorLine =
        EditorDecline{EditorNotCarried(name, *editor.refusal), false};
  }
  opening.argv.insert(opening.argv.end(), editor.arguments.begin(),
                      editor.arguments.end());
  if (!start.busArguments.empty()) {
    opening.busArgv = opening.argv;
    const ForwardSearch search =
        PlanForwardSearch(viewer.family, documentPath, request);
    const std::vector<std::string>& after =
        search.busArguments.empty() ? start.busArguments : search.busArguments;
    opening.busArgv.insert(opening.busArgv.end(), after.begin(), after.end());
    opening.ready = start.ready;
    opening.marksLine = search.marks;
    if (!editor.arguments.empty()) {
      opening.busArgvRunning = plain;
      opening.busArgvRunning.insert(opening.busArgvRunning.end(), after.begin(),
                                    after.end());
    }
  }
  opening.argv.insert(opening.argv.end(), start.arguments.begin(),
                      start.arguments.end());
  return opening;
}

// The entry that a viewerPath stands for: the desktop entry of that id or,
// for a program's path that -a named, one that runs the program on the
// document alone, named by the program's name.
platform::DesktopEntry EntryFor(const std::string& viewerPath) {
  if (!IsProgramPath(viewerPath)) {
    return platform::ReadDesktopEntry(viewerPath.c_str());
  }
  return {std::string(BaseName(viewerPath, "/")), {viewerPath, "%f"}};
}

// What cannot be done with the keyboard in the opening's viewer, whatever
// the display says: a viewer that the desktop's entry opens comes forward
// as the desktop brings it, and nothing here keeps it back.
std::optional<std::string> FocusLine(const PosixOpening& opening,
                                     const std::string& name,
                                     const OpenRequest& request) {
  const ViewerAbilities can = AbilitiesOf(opening.family);
  if (request.background && !Can(can, StaysBack)) return NotKeptBack(name);
  if (!request.background && !Can(can, ComesForward) &&
      opening.family != ViewerOther) {
    return NotBroughtForward(name);
  }
  return std::nullopt;
}

// The line for what the display showed after the jump, when the opening's
// own line has not said it already.
void PrintFocus(FocusOutcome outcome, const PosixOpening& opening,
                std::FILE* out) {
  if (opening.focusLine) {
    std::fputs(opening.focusLine->c_str(), out);
    return;
  }
  const std::string& name = opening.viewerName;
  switch (outcome) {
    case FocusNotForward:
      std::fputs(NotBroughtForward(name).c_str(), out);
      return;
    case FocusTaken:
      std::fputs(NotKeptBack(name).c_str(), out);
      return;
    case FocusRaisedWithoutKeyboard:
      std::fputs(RaisedWithoutFocus(name).c_str(), out);
      return;
    case FocusUnknown:
    case FocusForward:
    case FocusKeptBack:
      return;
  }
}

// The opening's start: its argument vectors, plainly or over the bus.
void StartOpening(const PosixOpening& opening, const std::string& documentPath,
                  const OpenRequest& request, std::FILE* out) {
  const bool background = request.background;
  if (opening.busArgv.empty()) {
    LaunchViewerWithArguments(opening.argv, StartSettleMs(opening.family),
                              background);
    if (!opening.afterReady.empty()) {
      LaunchViewerWithArguments(opening.afterReady, kLaunchWaitMs, background);
    }
    return;
  }
  BusStart start = {opening.argv,           opening.busArgv,
                    opening.ready,          RunningViewerReach(opening.family),
                    opening.busArgvRunning, opening.afterReady};
  start.background = background;
  const BusOutcome outcome =
      ShowThroughSessionBus(start, documentPath, request);
  if (outcome == NoSignInTime || outcome == NoSignFromRunning) {
    std::fputs(NoSignInTimeLine(opening.viewerName, documentPath).c_str(), out);
  }
  // Only a viewer that took the command at its start can have kept one;
  // a start handed to it went without the command, shown or not.
  const bool byRunning =
      outcome == ShownByRunning || outcome == NoSignFromRunning;
  if (byRunning && !request.editor.words.empty() && !opening.editorLine) {
    std::fputs(KeepsItsEditor(opening.viewerName).c_str(), out);
  }
}

bool OpenDocument(const std::string& documentPath, const std::string& desktopId,
                  const OpenRequest& request, std::FILE* out) {
  const PosixOpening opening =
      PlanOpening(EntryFor(desktopId), desktopId, request, documentPath);
  if (opening.refusal) {
    std::fputs(opening.refusal->c_str(), out);
    return false;
  }
  std::fputs(opening.notice.c_str(), out);
  // Before anything starts: the window that has the keyboard now.
  const FocusBefore before = NoteFocus();
  if (!opening.argv.empty()) {
    StartOpening(opening, documentPath, request, out);
  } else {
    const platform::ProcessHandle process =
        platform::OpenWithDesktopEntry(desktopId.c_str(), documentPath.c_str());
    if (process != 0) platform::WaitForProcess(process, kLaunchWaitMs);
  }
  const FocusOutcome outcome =
      SettleFocus(before, opening.window, request.background);
  EndFocus(before);
  PrintFocus(outcome, opening, out);
  return true;
}

// Nothing on Linux keeps a document from being written while it is shown,
// so there is nothing to let go of.
bool CloseDocument(const std::string& documentPath,
                   const std::string& desktopId, std::FILE* out) {
  const platform::DesktopEntry entry = EntryFor(desktopId);
  const std::string entryName = entry.name.empty() ? desktopId : entry.name;
  std::fputs(DoesNotLockDocuments(entryName, documentPath).c_str(), out);
  return true;
}

// The viewers with a forward search of their own mark the line when a
// session bus reaches them; the others are given the page found.
bool MarksFoundLine(const std::string& documentPath,
                    const std::string& desktopId, const OpenRequest& request) {
  if (request.foundLine.line <= 0) return false;
  const PosixOpening opening =
      PlanOpening(EntryFor(desktopId), desktopId, request, documentPath);
  return !opening.refusal && opening.marksLine &&
         ForwardSearchReachable(opening.family, opening.ready);
}

// Only a browser that is started with its URL is put at the line.
bool PlacesFoundLine(const std::string& documentPath,
                     const std::string& desktopId, OpenRequest& request) {
  const platform::DesktopEntry entry = EntryFor(desktopId);
  const PosixOpening opening =
      PlanOpening(entry, desktopId, request, documentPath);
  return !opening.refusal && Can(AbilitiesOf(opening.family), PlacesLine) &&
         !opening.argv.empty() &&
         PlaceLineInBrowser(ReadEntryCommand(entry.command).program,
                            documentPath, request.linePlace);
}

std::optional<EditorDecline> DeclinesEditor(const std::string& documentPath,
                                            const std::string& desktopId,
                                            const OpenRequest& request) {
  return PlanOpening(EntryFor(desktopId), desktopId, request, documentPath)
      .editorLine;
}

}  // namespace

const Host kHost = {"no PDF viewer installed.",
                    SyncTexNamesPosix,
                    OpenDocument,
                    CloseDocument,
                    MarksFoundLine,
                    PlacesFoundLine,
                    EditorSyntaxPosix,
                    DeclinesEditor,
                    ChooseViewer,
                    ListViewers};

PosixOpening PlanOpening(const platform::DesktopEntry& entry,
                         const std::string& desktopId,
                         const OpenRequest& request,
                         const std::string& documentPath) {
  const std::string entryName = entry.name.empty() ? desktopId : entry.name;
  const bool program = IsProgramPath(desktopId);
  if (RunsDocumentAsProgram(program ? LiteralProgram(entry.command)
                                    : entry.command)) {
    return Refused(
        (program ? "Viewer " + desktopId : "Desktop entry " + entryName) +
        " would run the document as a program: '" + documentPath +
        "' not opened\n");
  }
  const EntryViewer viewer = ReadEntryCommand(entry.command);
  if (viewer.family != ViewerOther) {
    PosixOpening opening = viewer.marker.empty()
                               ? DirectOpening(viewer, request, documentPath)
                               : FlatpakOpening(viewer, request, documentPath);
    if (opening.refusal) return opening;
    if (!opening.argv.empty()) {
      opening.window =
          SignOfViewerWindow(ViewerProgramsOf(viewer.program), documentPath);
      opening.focusLine = FocusLine(opening, opening.viewerName, request);
      return opening;
    }
  }
  // Whatever else the entry runs, the desktop's own launch puts the document
  // where its field code stands, one argument, never the program; a program
  // that -a named gets it so itself.
  PosixOpening opening =
      program ? PlainStart(desktopId, documentPath) : PosixOpening();
  if (opening.refusal) return opening;
  if (!request.editor.words.empty())
    opening.editorLine = EditorDecline{TakesNoEditor(entryName), true};
  if (request.pageNumber > 0 || !request.destination.empty()) {
    opening.notice = JumpOpensOnly(entryName, documentPath);
  }
  opening.focusLine = FocusLine(
      opening, opening.viewerName.empty() ? entryName : opening.viewerName,
      request);
  return opening;
}

}  // namespace posix
