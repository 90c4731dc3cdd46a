/*
 * Builds the two hosts through which the run opens, closes and annotates documents on Windows.
 * Each host entry classifies the viewer's path anew for its release and passes the resulting
 * family, name or closing mode on to the code that knows that viewer, so nothing is kept between
 * calls. The entries are templates on the release because their signatures have no parameter for
 * it.
 */
#include "opening_win32.h"

#include "acrobat_dde_win32.h"
#include "command_line_win32.h"
#include "dde_address_win32.h"
#include "messages.h"
#include "platform.h"
#include "viewer_choice_win32.h"
#include "viewers_win32.h"

namespace win32 {

namespace {

template <ViewerRelease release>
bool MarksFoundLine(const std::string& documentPath,
                    const std::string& viewerPath, const OpenRequest& request) {
  return MarksFoundLineItself(ClassifyViewer(viewerPath, release).family,
                              documentPath, request);
}

// Unlike the other entries this one takes the request by non-const reference, so a place that is
// found can be written into the caller's copy.
template <ViewerRelease release>
bool PlacesFoundLine(const std::string& documentPath,
                     const std::string& viewerPath, OpenRequest& request) {
  return PlacesFoundLineAt(ClassifyViewer(viewerPath, release).family,
                           documentPath, viewerPath, request);
}

// False means that the parameters were refused: the reason has been printed and nothing was
// started. Once OpenInViewer is called the result is true, and whatever goes wrong there does not
// reach the return value.
template <ViewerRelease release>
bool OpenDocument(const std::string& documentPath,
                  const std::string& viewerPath, const OpenRequest& request,
                  std::FILE* out) {
  const ViewerClass viewer = ClassifyViewer(viewerPath, release);
  const ViewerParameters parameters =
      BuildViewerParameters(viewer.family, request, documentPath);
  if (parameters.refusal) {
    std::fputs(parameters.refusal->c_str(), out);
    return false;
  }
  OpenInViewer(
      Opening{documentPath, viewerPath, request, viewer, release, parameters},
      out);
  return true;
}

// What -c says of a viewer that is not sent Acrobat's commands.
std::string ClosingLine(const ViewerClass& viewer,
                        const std::string& documentPath) {
  const std::string name = viewer.name;
  switch (viewer.closing) {
    case ClosingNotLocked:
      return DoesNotLockDocuments(name, documentPath);
    case ClosingNotOffered:
      return name + " cannot be told to close a document: nothing sent for '" +
             documentPath + "'\n";
    // CloseDocument takes this case itself before it asks for a line, so the empty text below is
    // not printed.
    case ClosingByDde:
      break;
  }
  return std::string();
}

// A viewer that cannot be told to close still counts as handled: its line is printed and the
// result is true. False is kept for a document without a full path and for one that
// AcrobatCloseRefusal turns down.
template <ViewerRelease release>
bool CloseDocument(const std::string& documentPath,
                   const std::string& viewerPath, std::FILE* out) {
  const ViewerClass viewer = ClassifyViewer(viewerPath, release);
  if (viewer.closing != ClosingByDde) {
    std::fputs(ClosingLine(viewer, documentPath).c_str(), out);
    return true;
  }
  // Acrobat's commands name a document by its full path, and the viewer
  // that holds it may run in any folder.
  const std::optional<std::string> fullPath =
      platform::AbsolutePath(documentPath.c_str());
  if (!fullPath) {
    std::fputs(NoAbsolutePath(documentPath, "closed").c_str(), out);
    return false;
  }
  // Settled before ChooseDdeAddress is called, so a refused document causes no lookup of the
  // server's name and no DDE.
  if (auto refusal = AcrobatCloseRefusal(documentPath, *fullPath)) {
    std::fputs(refusal->c_str(), out);
    return false;
  }
  SendAcrobatClose(documentPath, *fullPath, viewer.name,
                   ChooseDdeAddress(viewer, release), out);
  return true;
}

// Returns nothing when the editor command can go along. The flag in EditorDecline is true when the
// viewer takes no editor command at all, and false when it takes one but not this one.
template <ViewerRelease release>
std::optional<EditorDecline> DeclinesEditor(const std::string& documentPath,
                                            const std::string& viewerPath,
                                            const OpenRequest& request) {
  const ViewerClass viewer = ClassifyViewer(viewerPath, release);
  const std::optional<EditorParameters> editor =
      BuildEditorParameters(viewer.family, request.editor);
  if (!editor) return EditorDecline{TakesNoEditor(viewer.name), true};
  if (editor->refusal) {
    return EditorDecline{EditorNotCarried(viewer.name, *editor->refusal),
                         false};
  }
  // A start that only the command makes too long opens without it.
  OpenRequest without = request;
  without.editor = EditorCommand{};
  // Built twice to find what is to blame. If the start is refused even without the command, the
  // editor is not the cause, and the refusal is left for OpenDocument to print.
  if (BuildViewerParameters(viewer.family, request, documentPath).refusal &&
      !BuildViewerParameters(viewer.family, without, documentPath).refusal) {
    return EditorDecline{
        EditorNotCarried(viewer.name, "the start would be longer than " +
                                          std::to_string(kMaxCommandLength) +
                                          " characters"),
        false};
  }
  return std::nullopt;
}

// Ends the run's "not found or ..." line, so it carries its own full stop.
constexpr const char* kNoWindowsViewer =
    "Adobe Acrobat or Reader not installed.";

// The entries are matched to Host's members by position, so a change in the order of those members
// must be repeated here.
template <ViewerRelease release>
constexpr Host HostOf() {
  return {kNoWindowsViewer,
          SyncTexNamesWindows,
          OpenDocument<release>,
          CloseDocument<release>,
          MarksFoundLine<release>,
          PlacesFoundLine<release>,
          EditorSyntaxWindows,
          DeclinesEditor<release>,
          ChooseViewer,
          ListViewers};
}

}  // namespace

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be local to this file.
const Host kHost = HostOf<ReleaseCurrent>();
const Host kEarlierHost = HostOf<ReleaseEarlier>();

}  // namespace win32
