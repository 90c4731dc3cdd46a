#include "sumatra_dde.h"

#include "acrobat_dde.h"
#include "platform_win32.h"

namespace {

bool HasQuote(const std::string& text) {
  return text.find('"') != std::string::npos;
}

}  // namespace

std::string SumatraCommandText(const std::string& absolutePath,
                               const OpenRequest& request) {
  // The syntax has no escape for a quote: one would end the parameter and
  // let the rest of the text run as further commands.
  if (HasQuote(absolutePath)) return std::string();
  const std::string path = "\"" + absolutePath + "\"";
  std::string text = "[Open(" + path + ",0,1,0)]";
  if (request.pageNumber > 0) {
    text +=
        "[GotoPage(" + path + "," + std::to_string(request.pageNumber) + ")]";
  } else if (!request.destination.empty()) {
    if (HasQuote(request.destination)) return std::string();
    text += "[GotoNamedDest(" + path + ",\"" + request.destination + "\")]";
  }
  if (CountCharacters(text) > kMaxCommandLength) return std::string();
  return text;
}

bool HandOverToSumatra(const std::string& documentPath,
                       const OpenRequest& request) {
  // The viewer resolves a relative path against its own directory.
  const std::string absolutePath = platform::AbsolutePath(documentPath.c_str());
  if (absolutePath.empty()) return false;
  const std::string text = SumatraCommandText(absolutePath, request);
  if (text.empty()) return false;
  return SendDdeExecute(text, DdeAddress{kSumatraService, "control"},
                        StartedViewer{}, DdeTextUnicode) == DdeAccepted;
}
