#include "sumatra_dde_win32.h"

#include "command_line_win32.h"
#include "dde_exchange_win32.h"
#include "platform_win32.h"
#include "text.h"

namespace win32 {

namespace {

bool HasQuote(const std::string& text) {
  return text.find('"') != std::string::npos;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::optional<std::string> SumatraSourcePath(const std::string& absolutePath,
                                             const std::string& input) {
  // The viewer gets it as UTF-16, which only well-formed text converts to.
  if (input.empty() || !IsUtf8(input)) return std::nullopt;
  const bool drive =
      input.size() >= 2 && IsAsciiLetter(input[0]) && input[1] == ':';
  if (drive) {
    if (input.size() >= 3 && IsSeparator(input[2])) return input;
    // Relative to that drive's current folder, which the viewer does not
    // share.
    return std::nullopt;
  }
  if (IsSeparator(input[0])) {
    if (input.size() >= 2 && IsSeparator(input[1])) return input;  // UNC
    // A name from another system's root, such as the /mnt/c/... that TeX
    // under WSL records: the viewer finds it in no form.
    return std::nullopt;
  }
  const std::size_t folder = absolutePath.find_last_of("\\/");
  if (folder == std::string::npos) return std::nullopt;
  return absolutePath.substr(0, folder) + "\\" + input;
}

std::optional<std::string> SumatraCommandText(const std::string& absolutePath,
                                              const OpenRequest& request) {
  // The syntax has no escape for a quote: one would end the parameter and
  // let the rest of the text run as further commands.
  if (HasQuote(absolutePath)) return std::nullopt;
  const std::string path = "\"" + absolutePath + "\"";
  // Opened first, as for a page: the viewer may not have it open, and
  // opening a document it shows only brings that to the front. Its focus
  // flag brings the window forward, or with -g leaves it where it is.
  const std::string focus = request.background ? "0" : "1";
  std::string text = "[Open(" + path + ",0," + focus + ",0)]";
  if (request.foundLine.line > 0) {
    const std::optional<std::string> source =
        SumatraSourcePath(absolutePath, request.foundLine.input);
    if (!source || HasQuote(*source)) return std::nullopt;
    text += "[ForwardSearch(" + path + ",\"" + *source + "\"," +
            std::to_string(request.foundLine.line) + ",0,0," + focus + ")]";
  } else if (request.pageNumber > 0) {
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
                        StartedViewer{}, DdeTextUnicode,
                        request.background ? DdeKeepsForeground
                                           : DdeGivesForeground) == DdeAccepted;
}

}  // namespace win32
