#include "sumatra_dde.h"

#include "command_line_win32.h"
#include "dde_exchange.h"
#include "platform_win32.h"
#include "text.h"

namespace win32 {

namespace {

bool HasQuote(const std::string& text) {
  return text.find('"') != std::string::npos;
}

}  // namespace

std::optional<std::string> SumatraCommandText(const std::string& absolutePath,
                                              const OpenRequest& request) {
  // The syntax has no escape for a quote: one would end the parameter and
  // let the rest of the text run as further commands.
  if (HasQuote(absolutePath)) return std::nullopt;
  const std::string path = "\"" + absolutePath + "\"";
  std::string text = "[Open(" + path + ",0,1,0)]";
  if (request.pageNumber > 0) {
    text +=
        "[GotoPage(" + path + "," + std::to_string(request.pageNumber) + ")]";
  } else if (!request.destination.empty()) {
    if (HasQuote(request.destination)) return std::nullopt;
    text += "[GotoNamedDest(" + path + ",\"" + request.destination + "\")]";
  }
  if (CountCharacters(text) > kMaxCommandLength) return std::nullopt;
  return text;
}

bool HandOverToSumatra(const std::string& documentPath,
                       const OpenRequest& request) {
  // The viewer resolves a relative path against its own directory.
  const std::optional<std::string> absolutePath =
      platform::AbsolutePath(documentPath.c_str());
  if (!absolutePath) return false;
  const std::optional<std::string> text =
      SumatraCommandText(*absolutePath, request);
  if (!text) return false;
  return SendDdeExecute(*text, DdeAddress{kSumatraService, "control"},
                        StartedViewer{}, DdeTextUnicode) == DdeAccepted;
}

}  // namespace win32
