#include "messages.h"

std::string JumpNotSupported(const char* jump, const std::string& viewerName) {
  return std::string("Jump to ") + jump + " not supported by " + viewerName +
         "\n";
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
