#include "dde_exchange_win32.h"

#include "platform_win32.h"

namespace win32 {

namespace {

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

DdeExchangeOutcome SendDdeExecute(const std::string& commandText,
                                  const DdeAddress& address,
                                  const StartedViewer& viewer, DdeTextForm form,
                                  DdeForeground foreground,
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
  if (data != 0 && foreground == DdeGivesForeground) {
    // The server's own process, rather than every one (0) unless it cannot
    // be told: the right is then no one else's until the user's next input.
    platform::AllowForeground(platform::DdeServerProcess(conversation));
  }
  const bool accepted =
      data != 0 && platform::DdeExecute(conversation, data, kDdeTimeoutMs);
  platform::DdeDisconnectFrom(conversation);
  platform::DdeUninitializeClient(instance);
  return accepted ? DdeAccepted : DdeRefused;
}

}  // namespace win32
