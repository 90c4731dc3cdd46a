#include "fake_platform.h"

#include <cstring>

#include "platform_win32.h"
#include "run.h"

namespace fake {

Platform& Instance() {
  static Platform platform;
  return platform;
}

void Note(const std::string& call) { Instance().calls.push_back(call); }

// The next scripted outcome, or `otherwise` when nothing is scripted.
bool Outcome(unsigned bit, bool otherwise) {
  Platform& platform = Instance();
  if (platform.outcomes.empty()) return otherwise;
  const unsigned char byte = static_cast<unsigned char>(
      platform.outcomes[platform.nextOutcome++ % platform.outcomes.size()]);
  return (byte & (1u << bit)) != 0;
}

bool LatestProcessRuns() {
  const Platform& platform = Instance();
  return platform.processLifeMs < 0 ||
         platform.nowMs - platform.startedAtMs <
             static_cast<std::uint64_t>(platform.processLifeMs);
}

// A started process, or 0 when the launch is to fail.
std::uintptr_t Started() {
  Platform& platform = Instance();
  if (!Outcome(0, true)) return 0;
  platform.startedAtMs = platform.nowMs;
  return platform.nextProcess;
}

namespace {

std::string ReadAll(std::FILE* file) {
  std::fflush(file);
  const long end = std::ftell(file);
  std::string text(static_cast<std::size_t>(end), '\0');
  std::rewind(file);
  const std::size_t got = std::fread(&text[0], 1, text.size(), file);
  text.resize(got);
  std::fseek(file, 0, SEEK_END);
  return text;
}

std::string StringText(std::uintptr_t handle) {
  const std::vector<std::string>& strings = Instance().strings;
  if (handle == 0 || handle > strings.size()) return "(bad handle)";
  return strings[handle - 1];
}

bool Initialized(platform::DdeInstance& instance) {
  if (!Outcome(1, Instance().ddeInitializeSucceeds)) return false;
  instance = 7;
  return true;
}

// A text about to be executed, in the conversation connected last.
void Executed(const std::string& text, bool unicode) {
  Platform& platform = Instance();
  platform.executed.push_back(text);
  platform.executedServices.push_back(platform.connectedService);
  platform.executedTopics.push_back(platform.connectedTopic);
  platform.executedUnicode.push_back(unicode);
}

}  // namespace

OpenRequest Request(std::int32_t page, const std::string& pageText,
                    const std::string& destination) {
  OpenRequest request;
  request.pageNumber = page;
  request.pageText = pageText;
  request.destination = destination;
  return request;
}

OpenRequest Request(std::int32_t page, const std::string& destination) {
  return Request(page, std::to_string(page), destination);
}

bool ToLatin1(const std::string& utf8, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      bytes += utf8[i];
    } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      bytes +=
          static_cast<char>(((byte & 0x03) << 6) |
                            (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

std::vector<std::string> DdeCalls(const DdeExchange& exchange) {
  const std::string& service = exchange.service;
  const std::string connect = "DdeConnect 7 " + service + " control";
  std::vector<std::string> calls = {
      exchange.unicode ? "DdeInitializeUnicode 0" : "DdeInitialize 0",
      "DdeCreateString 7 " + service, "DdeCreateString 7 control", connect};
  for (std::size_t i = 0; i < exchange.retries; ++i) {
    const std::uint32_t pause =
        i + 1 == exchange.retries ? exchange.lastPauseMs : 150;
    calls.insert(calls.end(), {"IsProcessRunning 100",
                               "Pause " + std::to_string(pause), connect});
  }
  if (exchange.lastLook) calls.push_back("IsProcessRunning 100");
  calls.insert(calls.end(),
               {"DdeFreeString 7 " + service, "DdeFreeString 7 control"});
  if (exchange.data.empty()) {
    calls.push_back("DdeUninitialize 7");
    return calls;
  }
  calls.push_back(
      (exchange.unicode ? "DdeCreateUnicodeData 7 " : "DdeCreateData 7 ") +
      exchange.data);
  calls.insert(calls.end(), {std::string("DdeExecute 55 ") +
                                 (exchange.unicode ? "89" : "88") + " 10000",
                             "DdeDisconnect 55", "DdeUninitialize 7"});
  return calls;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written =
      std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

std::optional<std::string> Optional(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

Platform& State() { return Instance(); }

void Reset() { Instance() = Platform{}; }

RunResult Run(const Host& host, const std::vector<std::string>& arguments) {
  std::vector<const char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  std::FILE* out = std::tmpfile();
  Instance().output = out;
  RunResult result;
  result.status =
      RunPdfJump(static_cast<int>(argv.size()), argv.data(), host, out);
  Instance().output = nullptr;
  result.output = ReadAll(out);
  std::fclose(out);
  return result;
}

}  // namespace fake

namespace platform {

std::string FindAssociatedExecutable(const char* documentPath) {
  fake::Note(std::string("FindAssociatedExecutable ") + documentPath);
  const auto found = fake::Instance().associations.find(documentPath);
  if (found == fake::Instance().associations.end()) return std::string();
  return found->second;
}

std::optional<std::string> AbsolutePath(const char* path) {
  fake::Note(std::string("AbsolutePath ") + path);
  if (!fake::Instance().absolutePathSucceeds) return std::nullopt;
  const std::string& directory = fake::Instance().workingDirectory;
  // Absolute already: on POSIX (a current folder from the root) a path from
  // the root; on Windows a drive's path from its root and a UNC path.
  if (!directory.empty() && directory[0] == '/') {
    return path[0] == '/' ? std::string(path) : directory + path;
  }
  const bool drive = std::strlen(path) >= 3 && path[1] == ':' &&
                     (path[2] == '\\' || path[2] == '/');
  if (drive || (path[0] == '\\' && path[1] == '\\')) return std::string(path);
  return directory + path;
}

ProcessHandle StartViewer(const char* executable, const char* parameters) {
  fake::Note(std::string("StartViewer ") + executable + " | " +
             (parameters ? parameters : "(none)"));
  fake::Instance().launches.push_back(
      {executable, parameters != nullptr, parameters ? parameters : ""});
  return fake::Started();
}

void WaitForProcess(ProcessHandle process, std::uint32_t timeoutMs) {
  fake::Note("WaitForProcess " + std::to_string(process) + " " +
             std::to_string(timeoutMs));
  fake::Platform& platform = fake::Instance();
  std::uint64_t waited = timeoutMs;
  if (platform.processLifeMs >= 0) {
    const std::uint64_t end =
        platform.startedAtMs +
        static_cast<std::uint64_t>(platform.processLifeMs);
    const std::uint64_t left = end > platform.nowMs ? end - platform.nowMs : 0;
    if (left < waited) waited = left;
  }
  platform.nowMs += waited;
}

void CloseProcess(ProcessHandle process) {
  fake::Note("CloseProcess " + std::to_string(process));
}

bool IsProcessRunning(ProcessHandle process) {
  fake::Note("IsProcessRunning " + std::to_string(process));
  return fake::LatestProcessRuns();
}

std::string ReadRegistryText(RegistryRoot root, const std::string& key,
                             const char* valueName) {
  const std::string name = (root == RegistryCurrentUser ? "HKCU\\" : "HKCR\\") +
                           key + "|" + (valueName ? valueName : "");
  fake::Note("ReadRegistryText " + name);
  const auto found = fake::Instance().registry.find(name);
  return found == fake::Instance().registry.end() ? std::string()
                                                  : found->second;
}

bool ToAnsiCodePage(const std::string& utf8, std::string& ansi) {
  // Not noted: every Acrobat command is converted, some twice.
  return fake::ToLatin1(utf8, ansi);
}

std::uint64_t MonotonicMs() { return fake::Instance().nowMs; }

void Pause(std::uint32_t ms) {
  fake::Note("Pause " + std::to_string(ms));
  fake::Instance().nowMs += ms;
}

bool DdeInitializeClient(DdeInstance& instance) {
  fake::Note("DdeInitialize " + std::to_string(instance));
  if (fake::Instance().output != nullptr) {
    fake::Instance().outputAtDdeInitialize.push_back(
        fake::ReadAll(fake::Instance().output));
  }
  return fake::Initialized(instance);
}

bool DdeInitializeUnicodeClient(DdeInstance& instance) {
  fake::Note("DdeInitializeUnicode " + std::to_string(instance));
  return fake::Initialized(instance);
}

DdeStringHandle DdeCreateString(DdeInstance instance, const char* text) {
  fake::Note("DdeCreateString " + std::to_string(instance) + " " + text);
  fake::Instance().strings.push_back(text);
  return fake::Instance().strings.size();
}

DdeConversation DdeConnectTo(DdeInstance instance, DdeStringHandle service,
                             DdeStringHandle topic) {
  fake::Note("DdeConnect " + std::to_string(instance) + " " +
             fake::StringText(service) + " " + fake::StringText(topic));
  fake::Platform& platform = fake::Instance();
  platform.connectedService = fake::StringText(service);
  platform.connectedTopic = fake::StringText(topic);
  const bool up =
      platform.nowMs - platform.startedAtMs >= platform.serverUpAfterMs;
  return fake::Outcome(2, platform.ddeServerAnswers) && up ? 55 : 0;
}

void DdeFreeString(DdeInstance instance, DdeStringHandle text) {
  fake::Note("DdeFreeString " + std::to_string(instance) + " " +
             fake::StringText(text));
}

DdeData DdeCreateData(DdeInstance instance, const char* bytes,
                      std::uint32_t size) {
  fake::Note("DdeCreateData " + std::to_string(instance) + " " +
             std::to_string(size));
  fake::Executed(std::string(bytes, size), false);
  return 88;
}

DdeData DdeCreateUnicodeData(DdeInstance instance, const char* utf8Text) {
  fake::Note("DdeCreateUnicodeData " + std::to_string(instance) + " " +
             utf8Text);
  if (!fake::Instance().unicodeConversionSucceeds) return 0;
  fake::Executed(std::string(utf8Text) + '\0', true);
  return 89;
}

bool DdeExecute(DdeConversation conversation, DdeData data,
                std::uint32_t timeoutMs) {
  fake::Note("DdeExecute " + std::to_string(conversation) + " " +
             std::to_string(data) + " " + std::to_string(timeoutMs));
  if (fake::Instance().output != nullptr) {
    fake::Instance().outputAtDdeExecute.push_back(
        fake::ReadAll(fake::Instance().output));
  }
  const bool accepted = fake::Outcome(2, fake::Instance().ddeExecuteAccepted);
  fake::Instance().executeAccepted.push_back(accepted);
  return accepted;
}

void DdeDisconnectFrom(DdeConversation conversation) {
  fake::Note("DdeDisconnect " + std::to_string(conversation));
}

void DdeUninitializeClient(DdeInstance instance) {
  fake::Note("DdeUninitialize " + std::to_string(instance));
}

}  // namespace platform
