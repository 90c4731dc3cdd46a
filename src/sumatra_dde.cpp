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
  if (text.size() > kMaxCommandLength) return std::string();
  return text;
}

bool HandOverToSumatra(const std::string& documentPath,
                       const OpenRequest& request) {
  // The viewer resolves a relative path against its own directory.
  std::string absolutePath;
  if (!platform::GetAbsolutePath(documentPath.c_str(), absolutePath)) {
    return false;
  }
  const std::string text = SumatraCommandText(absolutePath, request);
  if (text.empty()) return false;
  return SendUnicodeDdeExecute(text, kSumatraService);
}

bool SendUnicodeDdeExecute(const std::string& commandText,
                           const char* serviceName) {
  platform::DdeInstance instance = 0;
  if (!platform::DdeInitializeUnicodeClient(instance)) return false;
  const platform::DdeStringHandle service =
      platform::DdeCreateString(instance, serviceName);
  const platform::DdeStringHandle topic =
      platform::DdeCreateString(instance, "control");
  const platform::DdeConversation conversation =
      platform::DdeConnectTo(instance, service, topic);
  platform::DdeFreeString(instance, service);
  platform::DdeFreeString(instance, topic);
  if (conversation == 0) {
    platform::DdeUninitializeClient(instance);
    return false;
  }
  bool accepted = false;
  const platform::DdeData data =
      platform::DdeCreateUnicodeData(instance, commandText.c_str());
  if (data != 0) {
    accepted = platform::DdeExecute(conversation, data, kDdeTimeoutMs);
  }
  platform::DdeDisconnectFrom(conversation);
  platform::DdeUninitializeClient(instance);
  return accepted;
}
