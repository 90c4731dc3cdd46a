#include "acrobat_dde.h"

#include "platform_win32.h"

namespace {

bool WantsNamedDestination(const OpenRequest& request) {
  return request.pageNumber <= 0 && !request.destination.empty();
}

std::string DocOpenText(const std::string& documentPath) {
  return "[DocOpen(\"" + documentPath + "\")]";
}

std::string FileOpenText(const std::string& documentPath) {
  return "[FileOpen(\"" + documentPath + "\")]";
}

std::string DocCloseText(const std::string& documentPath) {
  return "[DocClose(\"" + documentPath + "\")]";
}

std::string DocGoToText(const std::string& documentPath, std::int32_t page) {
  return "[DocGoTo(\"" + documentPath + "\"," + std::to_string(page - 1) + ")]";
}

std::string DocGoToNameDestText(const std::string& documentPath,
                                const std::string& destination) {
  return "[DocGoToNameDest(\"" + documentPath + "\",\"" + destination + "\")]";
}

// Acrobat's commands go as CF_TEXT, read in the system's ANSI code page: a
// character without a form there would arrive as another one, naming
// another file.
bool HasAnsiForm(const std::string& text) {
  std::string ansi;
  return platform::ToAnsiCodePage(text, ansi);
}

std::string OutsideCodePage(const char* what, const std::string& documentPath,
                            const char* notDone) {
  return std::string("Character outside the ANSI code page in ") + what +
         " cannot be sent to Acrobat: '" + documentPath + "' not " + notDone +
         "\n";
}

// False when the command found no server.
bool SendCommand(const std::string& text, const DdeAddress& address,
                 const StartedViewer& viewer, std::FILE* out) {
  // Never sent in part; the caller has refused such documents already.
  if (CountCharacters(text) > kMaxCommandLength) return false;
  std::fprintf(out, "cmd: %s\n", text.c_str());
  return SendDdeExecute(text, address, viewer, DdeTextAnsi) != DdeNoServer;
}

// Whether to connect again: the viewer started for this document still runs
// and its cold start is not over. Waits the interval before saying yes.
bool AwaitServer(const StartedViewer& viewer) {
  if (viewer.process == 0 || !platform::IsProcessRunning(viewer.process)) {
    return false;
  }
  const std::uint64_t elapsed = platform::MonotonicMs() - viewer.launchedAtMs;
  if (elapsed >= kColdStartMs) return false;
  const std::uint64_t left = kColdStartMs - elapsed;
  platform::Pause(static_cast<std::uint32_t>(
      left < kConnectRetryMs ? left : kConnectRetryMs));
  return true;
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
  if (!HasAnsiForm(documentPath)) {
    return OutsideCodePage("path", documentPath, "opened");
  }
  if (!WantsNamedDestination(request)) return std::string();
  if (request.destination.find('"') != std::string::npos) {
    return "Double quote in destination cannot be sent to Acrobat: '" +
           documentPath + "' not opened\n";
  }
  if (!HasAnsiForm(request.destination)) {
    return OutsideCodePage("destination", documentPath, "opened");
  }
  if (CountCharacters(DocGoToNameDestText(documentPath, request.destination)) >
      kMaxCommandLength) {
    return "Acrobat command longer than " + std::to_string(kMaxCommandLength) +
           " characters: '" + documentPath + "' not opened\n";
  }
  return std::string();
}

namespace {

// The commands after DocOpen, to a server that is up by now, and the line
// when any command went unanswered.
void SendRestOfCommands(const std::string& documentPath,
                        const OpenRequest& request, const DdeAddress& address,
                        bool answered, std::FILE* out) {
  const StartedViewer none;
  const char* notShown = " not shown\n";
  if (request.pageNumber > 0) {
    answered = SendCommand(DocGoToText(documentPath, request.pageNumber),
                           address, none, out) &&
               answered;
    notShown = " not shown at the page\n";
  } else if (WantsNamedDestination(request)) {
    answered =
        SendCommand(DocGoToNameDestText(documentPath, request.destination),
                    address, none, out) &&
        answered;
    notShown = " not shown at the destination\n";
  }
  if (answered) return;
  std::fputs(("No answer from DDE service '" + address.service + "': '" +
              documentPath + "'" + notShown)
                 .c_str(),
             out);
}

}  // namespace

void SendAcrobatCommands(const std::string& documentPath,
                         const OpenRequest& request, const DdeAddress& address,
                         const StartedViewer& viewer, std::FILE* out) {
  // Only the first connect after the launch waits for the server.
  const bool answered =
      SendCommand(DocOpenText(documentPath), address, viewer, out);
  SendRestOfCommands(documentPath, request, address, answered, out);
}

bool SendAcrobatCommandsToRunning(const std::string& documentPath,
                                  const OpenRequest& request,
                                  const DdeAddress& address, std::FILE* out) {
  const std::string first = DocOpenText(documentPath);
  if (CountCharacters(first) > kMaxCommandLength) return false;
  // Echoed only once a server answers, so that a run that starts the viewer
  // after all prints each command once.
  if (SendDdeExecute(first, address, StartedViewer{}, DdeTextAnsi, out) ==
      DdeNoServer) {
    return false;
  }
  SendRestOfCommands(documentPath, request, address, true, out);
  return true;
}

std::string CheckAcrobatClose(const std::string& documentPath,
                              const std::string& fullPath) {
  if (fullPath.find('"') != std::string::npos) {
    return "Double quote in path cannot be sent to Acrobat: '" + documentPath +
           "' not closed\n";
  }
  if (!HasAnsiForm(fullPath)) {
    return OutsideCodePage("path", documentPath, "closed");
  }
  // FileOpen and DocClose are the longest.
  if (CountCharacters(DocCloseText(fullPath)) > kMaxCommandLength) {
    return "Acrobat command longer than " + std::to_string(kMaxCommandLength) +
           " characters: '" + documentPath + "' not closed\n";
  }
  return std::string();
}

void SendAcrobatClose(const std::string& documentPath,
                      const std::string& fullPath,
                      const std::string& viewerName, const DdeAddress& address,
                      std::FILE* out) {
  // Nothing was started here, so no server is on its way up.
  const StartedViewer none;
  if (!SendCommand(DocOpenText(fullPath), address, none, out)) {
    std::fputs(("'" + documentPath + "' is not open in " + viewerName +
                " (no answer from DDE service '" + address.service + "')\n")
                   .c_str(),
               out);
    return;
  }
  bool answered = SendCommand(FileOpenText(fullPath), address, none, out);
  answered =
      SendCommand(DocCloseText(fullPath), address, none, out) && answered;
  if (answered) return;
  std::fputs(("No answer from DDE service '" + address.service + "': '" +
              documentPath + "' not closed\n")
                 .c_str(),
             out);
}

DdeExchangeOutcome SendDdeExecute(const std::string& commandText,
                                  const DdeAddress& address,
                                  const StartedViewer& viewer, DdeTextForm form,
                                  std::FILE* echoOnceConnected) {
  const bool unicode = form == DdeTextUnicode;
  std::string ansi;
  // Never sent otherwise; the caller has refused such documents already.
  if (!unicode && !platform::ToAnsiCodePage(commandText, ansi)) {
    return DdeRefused;
  }
  platform::DdeInstance instance = 0;
  if (!(unicode ? platform::DdeInitializeUnicodeClient(instance)
                : platform::DdeInitializeClient(instance))) {
    return DdeNoServer;
  }
  const platform::DdeStringHandle service =
      platform::DdeCreateString(instance, address.service.c_str());
  const platform::DdeStringHandle topic =
      platform::DdeCreateString(instance, address.topic.c_str());
  platform::DdeConversation conversation =
      platform::DdeConnectTo(instance, service, topic);
  while (conversation == 0 && AwaitServer(viewer)) {
    conversation = platform::DdeConnectTo(instance, service, topic);
  }
  platform::DdeFreeString(instance, service);
  platform::DdeFreeString(instance, topic);
  if (conversation == 0) {
    platform::DdeUninitializeClient(instance);
    return DdeNoServer;
  }
  if (echoOnceConnected != nullptr) {
    std::fprintf(echoOnceConnected, "cmd: %s\n", commandText.c_str());
  }
  // The terminator goes too: the server reads the text up to it.
  const platform::DdeData data =
      unicode ? platform::DdeCreateUnicodeData(instance, commandText.c_str())
              : platform::DdeCreateData(
                    instance, ansi.c_str(),
                    static_cast<std::uint32_t>(ansi.size() + 1));
  const bool accepted =
      data != 0 && platform::DdeExecute(conversation, data, kDdeTimeoutMs);
  platform::DdeDisconnectFrom(conversation);
  platform::DdeUninitializeClient(instance);
  return accepted ? DdeAccepted : DdeRefused;
}
