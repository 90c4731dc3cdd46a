// The lines that both platforms print, each written once. Every one ends
// with its newline.
#ifndef PDFJUMP_MESSAGES_H
#define PDFJUMP_MESSAGES_H

#include <string>
#include <vector>

// "Jump to JUMP not supported by VIEWER": JUMP is "destination", "page", ...
std::string JumpNotSupported(const char* jump, const std::string& viewerName);
// That no page or destination reaches VIEWER, and the document is opened
// as it is.
std::string JumpOpensOnly(const std::string& viewerName,
                          const std::string& documentPath);
// A document that is only opened or closed by its absolute path, and has
// none; `notDone` is "opened" or "closed".
std::string NoAbsolutePath(const std::string& documentPath,
                           const char* notDone);
std::string DoesNotLockDocuments(const std::string& viewerName,
                                 const std::string& documentPath);
// "WHAT cannot be sent to VIEWER: 'PATH' not NOTDONE".
std::string CannotBeSent(const std::string& what, const std::string& viewerName,
                         const std::string& documentPath, const char* notDone);
// What a viewer does not do with the -e command: it takes none from pdfjump,
// it cannot carry this one unchanged (`why`), or it is running already and
// keeps the one it started with.
std::string TakesNoEditor(const std::string& viewerName);
std::string EditorNotCarried(const std::string& viewerName,
                             const std::string& why);
std::string KeepsItsEditor(const std::string& viewerName);
// What a jump could not do with the keyboard: bring the viewer forward, or
// with -g keep it back; or the desktop raised the viewer with -g but left
// the keyboard where it was.
std::string NotBroughtForward(const std::string& viewerName);
std::string NotKeptBack(const std::string& viewerName);
std::string RaisedWithoutFocus(const std::string& viewerName);
// What an -a value that names no viewer here says: a name that is none of
// `known`, or a known viewer that is not installed.
std::string UnknownViewer(const std::string& name,
                          const std::vector<std::string>& known);
std::string NotInstalledHere(const std::string& viewerName);

#endif
