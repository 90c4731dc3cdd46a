#include "acrobat_dde.h"

#include "platform_win32.h"

namespace {

bool WantsNamedDestination(const OpenRequest& request) {
  return request.pageNumber <= 0 && !request.destination.empty();
}

std::string DocOpenText(const std::string& documentPath) {
  return "[DocOpen(\"" + documentPath + "\")]";
}

std::string DocGoToText(const std::string& documentPath, std::int32_t page) {
  return "[DocGoTo(\"" + documentPath + "\"," + std::to_string(page - 1) + ")]";
}

std::string DocGoToNameDestText(const std::string& documentPath,
                                const std::string& destination) {
  return "[DocGoToNameDest(\"" + documentPath + "\",\"" + destination + "\")]";
}

void SendCommand(const std::string& text, const char* serviceName,
                 std::FILE* out) {
  // Never sent in part; the caller has refused such documents already.
  if (text.size() > kMaxCommandLength) return;
  std::fprintf(out, "cmd: %s\n", text.c_str());
  SendDdeExecute(text, serviceName);
}

}  // namespace

std::string CheckAcrobatCommands(const std::string& documentPath,
                                 const OpenRequest& request) {
  // The command syntax has no escape for a quote: one would end the quoted
  // parameter and let the rest of the text run as further commands.
  if (documentPath.find('"') != std::string::npos) {
    return "Double quote in path cannot be sent to Acrobat: '" + documentPath +
           "' not opened\n";
  }
  if (!WantsNamedDestination(request)) return std::string();
  if (request.destination.find('"') != std::string::npos) {
    return "Double quote in destination cannot be sent to Acrobat: '" +
           documentPath + "' not opened\n";
  }
  if (DocGoToNameDestText(documentPath, request.destination).size() >
      kMaxCommandLength) {
    return "Acrobat command longer than " + std::to_string(kMaxCommandLength) +
           " characters: '" + documentPath + "' not opened\n";
  }
  return std::string();
}

void SendAcrobatCommands(const std::string& documentPath,
                         const OpenRequest& request, const char* ddeServiceName,
                         std::FILE* out) {
  SendCommand(DocOpenText(documentPath), ddeServiceName, out);
  if (request.pageNumber > 0) {
    SendCommand(DocGoToText(documentPath, request.pageNumber), ddeServiceName,
                out);
  } else if (WantsNamedDestination(request)) {
    SendCommand(DocGoToNameDestText(documentPath, request.destination),
                ddeServiceName, out);
  }
}

void SendDdeExecute(const std::string& commandText, const char* serviceName) {
  platform::DdeInstance instance = 0;
  if (!platform::DdeInitializeClient(instance)) return;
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
    return;
  }
  // The terminator goes too: the server reads the text up to it.
  const platform::DdeData data = platform::DdeCreateData(
      instance, commandText.c_str(),
      static_cast<std::uint32_t>(commandText.size() + 1));
  platform::DdeExecute(conversation, data, kDdeTimeoutMs);
  platform::DdeDisconnectFrom(conversation);
  platform::DdeUninitializeClient(instance);
}
