/*
 * Builds the one-line texts that tell the user what a viewer cannot do, or why a document or a
 * viewer name could not be used. The functions share no state and print nothing: each public one
 * joins its arguments into fixed wording and returns the finished line to its caller. Arguments go
 * in exactly as given, so a caller picks words that fit the sentence around them.
 */
#include "messages.h"

namespace {

// The wording that both jump messages begin with. It carries no newline, so JumpNotSupported can
// end the line there while JumpOpensOnly goes on with a colon and the path.
std::string NotSupported(const char* jump, const std::string& viewerName) {
  return std::string("Jump to ") + jump + " not supported by " + viewerName;
}

}  // namespace

std::string JumpNotSupported(const char* jump, const std::string& viewerName) {
  return NotSupported(jump, viewerName) + "\n";
}

std::string JumpOpensOnly(const std::string& viewerName,
                          const std::string& documentPath) {
  return NotSupported("page or destination", viewerName) + ": opening '" +
         documentPath + "' only\n";
}

std::string NoAbsolutePath(const std::string& documentPath,
                           const char* notDone) {
  return "No absolute path for '" + documentPath + "': not " + notDone + "\n";
}

std::string DoesNotLockDocuments(const std::string& viewerName,
                                 const std::string& documentPath) {
  return viewerName + " does not lock documents: nothing to close for '" +
         documentPath + "'\n";
}

std::string CannotBeSent(const std::string& what, const std::string& viewerName,
                         const std::string& documentPath, const char* notDone) {
  return what + " cannot be sent to " + viewerName + ": '" + documentPath +
         "' not " + notDone + "\n";
}

std::string TakesNoEditor(const std::string& viewerName) {
  return "Inverse search: " + viewerName +
         " takes no editor command from pdfjump; set it in the viewer\n";
}

std::string EditorNotCarried(const std::string& viewerName,
                             const std::string& why) {
  return "Inverse search: editor command not handed to " + viewerName + " (" +
         why + "); opening without it\n";
}

std::string KeepsItsEditor(const std::string& viewerName) {
  return "Inverse search: " + viewerName +
         " was running already and keeps the editor command it started "
         "with\n";
}

std::string NotBroughtForward(const std::string& viewerName) {
  return "Focus: " + viewerName +
         " cannot be brought forward; its window may stay behind\n";
}

std::string NotKeptBack(const std::string& viewerName) {
  return "Focus: " + viewerName +
         " cannot be kept back; it may take the keyboard (-g)\n";
}

std::string RaisedWithoutFocus(const std::string& viewerName) {
  return "Focus: the desktop raised " + viewerName +
         " without the keyboard, which stays where it was (-g)\n";
}

std::string UnknownViewer(const std::string& name,
                          const std::vector<std::string>& known) {
  // Empty until the first name is added, which is how the loop knows to leave out the separator: a
  // and b become "a, b". An empty list still gives a whole line, ending in "(known: )".
  std::string names;
  for (const std::string& one : known) {
    names += (names.empty() ? "" : ", ") + one;
  }
  return "Unknown viewer '" + name + "' (known: " + names + ")\n";
}

std::string NotInstalledHere(const std::string& viewerName) {
  return viewerName + " is not installed here\n";
}
