#include "fake_platform.h"

#include <cstring>

#include "platform_posix.h"
#include "run.h"
#include "shell_words.h"

namespace fake {

Platform& Instance() {
  static Platform platform;
  return platform;
}

void Note(const std::string& call) { Instance().calls.push_back(call); }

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

namespace {

// The peers on the bus now: the ones there from the start, and what the
// latest process started has added once it has run long enough.
std::map<std::string, Platform::BusPeer> BusPeers() {
  const Platform& platform = Instance();
  std::map<std::string, Platform::BusPeer> peers = platform.busPeers;
  if (platform.startedAtMs == 0 || !LatestProcessRuns() ||
      platform.nowMs - platform.startedAtMs <
          platform.startedRegistersAfterMs) {
    return peers;
  }
  for (const auto& added : platform.startedBusPeers) {
    Platform::BusPeer& peer = peers[added.first];
    if (added.second.process != 0) peer.process = added.second.process;
    for (const auto& property : added.second.properties) {
      peer.properties[property.first] = property.second;
    }
    peer.signals.insert(added.second.signals.begin(),
                        added.second.signals.end());
  }
  return peers;
}

// The peer named `name` if it answers; a silent one takes the call's whole
// time. Kept until the next call.
const Platform::BusPeer* AnsweringPeer(const std::string& name,
                                       std::uint32_t timeoutMs) {
  static Platform::BusPeer peer;
  const std::map<std::string, Platform::BusPeer> peers = BusPeers();
  const auto found = peers.find(name);
  if (found == peers.end()) return nullptr;
  if (found->second.silent) {
    Instance().nowMs += timeoutMs;
    return nullptr;
  }
  peer = found->second;
  return &peer;
}

}  // namespace

std::uintptr_t Started() {
  Platform& platform = Instance();
  if (!Outcome(0, true)) return 0;
  platform.startedAtMs = platform.nowMs;
  return platform.nextProcess;
}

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

ProcessHandle StartViewerWithArguments(const char* const* argv) {
  std::vector<std::string> arguments;
  for (const char* const* argument = argv; *argument; ++argument) {
    arguments.push_back(*argument);
  }
  fake::Note("StartViewerWithArguments " + arguments.front());
  fake::Instance().startedArguments.push_back(arguments);
  return fake::Started();
}

DesktopEntry ReadDesktopEntry(const char* desktopId) {
  fake::Note(std::string("ReadDesktopEntry ") + desktopId);
  DesktopEntry entry;
  const auto found = fake::Instance().entries.find(desktopId);
  if (found == fake::Instance().entries.end()) return entry;
  entry.name = found->second.name;
  entry.command = SplitShellWords(found->second.exec);
  return entry;
}

ProcessHandle OpenWithDesktopEntry(const char* desktopId,
                                   const char* documentPath) {
  fake::Note(std::string("OpenWithDesktopEntry ") + desktopId + " " +
             documentPath);
  fake::Instance().entryOpens.push_back({desktopId, documentPath});
  return fake::Outcome(0, true) ? fake::Instance().nextProcess : 0;
}

std::string FindProgram(const char* name) {
  fake::Note(std::string("FindProgram ") + name);
  if (fake::Instance().missingPrograms.count(name) != 0) return std::string();
  return std::strchr(name, '/') ? name : std::string("/usr/bin/") + name;
}

std::optional<CommandLineFile> ResolveCommandLineFile(const char* path) {
  fake::Note(std::string("ResolveCommandLineFile ") + path);
  if (!fake::Instance().absolutePathSucceeds) return std::nullopt;
  const std::string whole =
      path[0] == '/' ? path : fake::Instance().workingDirectory + path;
  return CommandLineFile{whole, "file://" + whole};
}

BusConnection ConnectSessionBus(std::uint32_t timeoutMs) {
  fake::Note("ConnectSessionBus " + std::to_string(timeoutMs));
  fake::Platform& platform = fake::Instance();
  if (platform.bus == fake::Platform::BusSilent) platform.nowMs += timeoutMs;
  return platform.bus == fake::Platform::BusAnswers ? 9 : 0;
}

void CloseSessionBus(BusConnection bus) {
  fake::Note("CloseSessionBus " + std::to_string(bus));
}

std::optional<std::vector<std::string>> ListBusNames(BusConnection,
                                                     std::uint32_t timeoutMs) {
  fake::Note("ListBusNames " + std::to_string(timeoutMs));
  std::vector<std::string> names = {"org.freedesktop.DBus", ":1.0"};
  for (const auto& peer : fake::BusPeers()) names.push_back(peer.first);
  return names;
}

std::optional<std::uint32_t> BusNameOwnerProcess(BusConnection,
                                                 const std::string& name,
                                                 std::uint32_t timeoutMs) {
  fake::Note("BusNameOwnerProcess " + name + " " + std::to_string(timeoutMs));
  const std::map<std::string, fake::Platform::BusPeer> peers = fake::BusPeers();
  const auto found = peers.find(name);
  if (found == peers.end()) return std::nullopt;
  return found->second.process;
}

std::optional<std::string> ReadBusTextProperty(BusConnection,
                                               const BusObject& object,
                                               const char* property,
                                               std::uint32_t timeoutMs) {
  fake::Note("ReadBusTextProperty " + object.name + " " + object.path + " " +
             object.interface + " " + property + " " +
             std::to_string(timeoutMs));
  const fake::Platform::BusPeer* peer =
      fake::AnsweringPeer(object.name, timeoutMs);
  if (peer == nullptr) return std::nullopt;
  const auto found = peer->properties.find(object.path + " " +
                                           object.interface + " " + property);
  if (found == peer->properties.end()) return std::nullopt;
  return found->second;
}

std::optional<bool> CallBusWithNumber(BusConnection, const BusObject& object,
                                      const char* method, std::uint32_t number,
                                      std::uint32_t timeoutMs) {
  const std::string call = std::string(method) + " " + std::to_string(number);
  fake::Note("CallBusWithNumber " + object.name + " " + object.path + " " +
             object.interface + " " + call + " " + std::to_string(timeoutMs));
  const fake::Platform::BusPeer* peer =
      fake::AnsweringPeer(object.name, timeoutMs);
  if (peer == nullptr) return std::nullopt;
  if (peer->unansweredMethods.count(method) != 0) {
    fake::Instance().nowMs += timeoutMs;
    return std::nullopt;
  }
  fake::Instance().numberCalls.push_back(object.name + " " + call);
  const auto found = peer->numberAnswers.find(call);
  return found == peer->numberAnswers.end() || found->second;
}

BusSignalWatch WatchBusSignal(BusConnection, const char* interface,
                              const char* member, const std::string& argument) {
  const std::string signal =
      std::string(interface) + " " + member + " " + argument;
  fake::Note("WatchBusSignal " + signal);
  fake::Instance().signalWatches.push_back(signal);
  return fake::Instance().signalWatches.size();
}

bool BusSignalCame(BusConnection, BusSignalWatch watch) {
  fake::Note("BusSignalCame " + std::to_string(watch));
  // Only what the process started sends comes after the watch began.
  const std::string& signal = fake::Instance().signalWatches.at(watch - 1);
  const std::map<std::string, fake::Platform::BusPeer> peers = fake::BusPeers();
  for (const auto& started : fake::Instance().startedBusPeers) {
    const auto shown = peers.find(started.first);
    if (shown != peers.end() && started.second.signals.count(signal) != 0 &&
        shown->second.signals.count(signal) != 0) {
      return true;
    }
  }
  return false;
}

void StopWatchingBusSignal(BusConnection, BusSignalWatch watch) {
  fake::Note("StopWatchingBusSignal " + std::to_string(watch));
}

bool TakeBusName(BusConnection, const char* name, std::uint32_t answerMs,
                 std::uint32_t timeoutMs) {
  fake::Note(std::string("TakeBusName ") + name + " " +
             std::to_string(answerMs) + " " + std::to_string(timeoutMs));
  fake::Platform& platform = fake::Instance();
  const std::uint64_t deadline = platform.nowMs + timeoutMs;
  if (platform.turnHeldUntilMs <= platform.nowMs) return true;
  if (platform.turnHeldUntilMs <= deadline) {
    platform.nowMs = platform.turnHeldUntilMs;
    return true;
  }
  platform.nowMs = deadline;
  return false;
}

bool IsExecutableFile(const char* path) {
  fake::Note(std::string("IsExecutableFile ") + path);
  return fake::Instance().executables.count(path) != 0;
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

bool IsProcessRunning(ProcessHandle process) {
  fake::Note("IsProcessRunning " + std::to_string(process));
  return fake::LatestProcessRuns();
}

std::uint64_t MonotonicMs() { return fake::Instance().nowMs; }

void Pause(std::uint32_t ms) {
  fake::Note("Pause " + std::to_string(ms));
  fake::Instance().nowMs += ms;
}

std::optional<std::vector<std::string>> ListActivatableBusNames(
    BusConnection, std::uint32_t timeoutMs) {
  fake::Note("ListActivatableBusNames " + std::to_string(timeoutMs));
  const auto& names = fake::Instance().activatableNames;
  return std::vector<std::string>(names.begin(), names.end());
}

std::optional<std::vector<std::string>> CallBusForObjectPaths(
    BusConnection, const BusObject& object, const char* method,
    std::uint32_t timeoutMs) {
  fake::Note("CallBusForObjectPaths " + object.name + " " + object.path + " " +
             object.interface + " " + method + " " + std::to_string(timeoutMs));
  const auto& answers = fake::Instance().objectPaths;
  const auto found =
      answers.find(object.name + " " + object.path + " " + method);
  if (found == answers.end()) return std::nullopt;
  return found->second;
}

bool CallBusWithTextPointAndNumber(BusConnection, const BusObject& object,
                                   const char* method, const std::string& text,
                                   std::int32_t first, std::int32_t second,
                                   std::uint32_t number,
                                   std::uint32_t timeoutMs) {
  fake::Note("CallBusWithTextPointAndNumber " + object.name + " " +
             object.path + " " + object.interface + " " + method + " " + text +
             " (" + std::to_string(first) + "," + std::to_string(second) +
             ") " + std::to_string(number) + " " + std::to_string(timeoutMs));
  return fake::Instance().textPointAnswered;
}

std::optional<bool> CallBusWithTextAndNumbers(
    BusConnection, const BusObject& object, const char* method,
    const std::string& text, std::uint32_t first, std::uint32_t second,
    std::uint32_t timeoutMs) {
  fake::Note("CallBusWithTextAndNumbers " + object.name + " " + object.path +
             " " + object.interface + " " + method + " " + text + " " +
             std::to_string(first) + " " + std::to_string(second) + " " +
             std::to_string(timeoutMs));
  const fake::Platform::BusPeer* peer =
      fake::AnsweringPeer(object.name, timeoutMs);
  if (peer == nullptr) return std::nullopt;
  return fake::Instance().textAndNumbersAnswer;
}

std::optional<std::string> CallBusWithTextAndFlag(BusConnection,
                                                  const BusObject& object,
                                                  const char* method,
                                                  const std::string& text,
                                                  bool flag, bool startPeer,
                                                  std::uint32_t timeoutMs) {
  fake::Note("CallBusWithTextAndFlag " + object.name + " " + object.path + " " +
             object.interface + " " + method + " " + text + " " +
             (flag ? "true" : "false") + (startPeer ? " starting " : " ") +
             std::to_string(timeoutMs));
  fake::Platform& platform = fake::Instance();
  const std::string key = object.name + " " + text;
  if (startPeer) {
    const auto started = platform.startedOwners.find(key);
    if (started == platform.startedOwners.end()) {
      platform.nowMs += timeoutMs;
      return std::nullopt;
    }
    platform.startedAtMs = platform.nowMs;
    return started->second;
  }
  const auto found = platform.documentOwners.find(key);
  if (found != platform.documentOwners.end()) return found->second;
  // A daemon that is not running is not started for this.
  if (fake::BusPeers().count(object.name) == 0) return std::nullopt;
  return std::string();
}

}  // namespace platform
