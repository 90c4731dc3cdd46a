/*
 * Stands in for the platform's Windows calls: the functions answer from the state in
 * `Instance().win32`, and those that would reach the system note a line for the transcript that
 * tests compare. A DDE exchange runs through shared state: initialising sets the instance to 7,
 * connecting stores the service and topic, creating the data records the text under them, and
 * executing records whether it was accepted. `DdeCalls` writes the same transcript from a
 * description, so its fixed numbers (7, 55, 88, 89) and its wording must change together with the
 * functions that note them.
 */
#include "fake_win32.h"

#include <string_view>

#include "fake_platform.h"
#include "platform_win32.h"
#include "text.h"

namespace fake {

namespace {

// Handles are index plus one, so 0 and anything past the end get a marker text instead of an
// out-of-range read. `DdeFreeString` removes nothing from the list, so a freed handle still
// resolves.
std::string StringText(std::uintptr_t handle) {
  const std::vector<std::string>& strings = Instance().win32.strings;
  if (handle == 0 || handle > strings.size()) return "(bad handle)";
  return strings[handle - 1];
}

// `instance` is written only on success; after a failure the caller still has the value it passed
// in.
bool Initialized(platform::DdeInstance& instance) {
  if (!Outcome(1, Instance().win32.ddeInitializeSucceeds)) return false;
  instance = 7;
  return true;
}

// A text about to be executed, in the conversation connected last.
void Executed(const std::string& text, bool unicode) {
  // These four vectors grow together, so one index describes one transaction in all of them.
  // `executeAccepted` grows later, in `DdeExecute`, and is one shorter between creating the data
  // and executing it.
  Win32State& win32 = Instance().win32;
  win32.executed.push_back(text);
  win32.executedServices.push_back(win32.connectedService);
  win32.executedTopics.push_back(win32.connectedTopic);
  win32.executedUnicode.push_back(unicode);
}

const char* RootName(platform::RegistryRoot root) {
  switch (root) {
    case platform::RegistryCurrentUser:
      return "HKCU\\";
    case platform::RegistryMachine64:
      return "HKLM64\\";
    case platform::RegistryMachine32:
      return "HKLM32\\";
    case platform::RegistryClassesRoot:
      break;
  }
  return "HKCR\\";
}

// An entry of the registry, "ROOT\\key|value", split at the bar.
struct RegistryEntry {
  // Both views point into the string given to `Split`, here a key of the registry map, and are
  // valid only as long as that string.
  std::string_view key;
  std::string_view value;
};

RegistryEntry Split(const std::string& entry) {
  // The first bar separates, so a value name may itself contain bars. Each entry needs one:
  // without it `bar + 1` wraps to 0 and the value would be the whole text.
  const std::size_t bar = entry.find('|');
  const std::string_view text = entry;
  return {text.substr(0, bar), text.substr(bar + 1)};
}

// Each name once, in any letter case.
void AddName(std::vector<std::string>& names, std::string_view name) {
  // The first spelling met is the one kept, and names stay in the order in which they were added.
  for (const std::string& known : names) {
    if (EqualsAsciiCase(known, name)) return;
  }
  names.emplace_back(name);
}

}  // namespace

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
      // Steps over the continuation byte, which would otherwise be taken for a lead byte and fail
      // the conversion.
      ++i;
    } else {
      // `bytes` keeps what was converted before the character that failed, so it means something
      // only when the result is true.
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
    // Only the last pause may differ: three retries with `lastPauseMs` 40 pause for 150, 150 and
    // 40.
    const std::uint32_t pause =
        i + 1 == exchange.retries ? exchange.lastPauseMs : 150;
    calls.insert(calls.end(), {"IsProcessRunning 100",
                               "Pause " + std::to_string(pause), connect});
  }
  if (exchange.lastLook) calls.push_back("IsProcessRunning 100");
  // The strings are freed as soon as the tries end, whether or not a server answered, and so
  // before any data is created.
  calls.insert(calls.end(),
               {"DdeFreeString 7 " + service, "DdeFreeString 7 control"});
  // With no conversation there is nothing to execute or disconnect, only the instance to release.
  if (exchange.data.empty()) {
    calls.push_back("DdeUninitialize 7");
    return calls;
  }
  calls.push_back(
      (exchange.unicode ? "DdeCreateUnicodeData 7 " : "DdeCreateData 7 ") +
      exchange.data);
  if (exchange.givesForeground) {
    calls.insert(calls.end(),
                 {"DdeServerProcess 55",
                  "AllowForeground " + std::to_string(exchange.serverProcess)});
  }
  calls.insert(calls.end(), {std::string("DdeExecute 55 ") +
                                 (exchange.unicode ? "89" : "88") + " 10000",
                             "DdeDisconnect 55", "DdeUninitialize 7"});
  return calls;
}

}  // namespace fake

namespace platform {

ProcessHandle StartViewer(const char* executable, const char* parameters) {
  fake::Note(std::string("StartViewer ") + executable + " | " +
             (parameters ? parameters : "(none)"));
  // Recorded before the outcome is known, so a start that fails is listed too. The flag keeps null
  // parameters apart from empty ones, which are stored as the same text.
  fake::Instance().win32.launches.push_back(
      {executable, parameters != nullptr, parameters ? parameters : ""});
  const std::uintptr_t started = fake::Started();
  if (started != 0 && fake::Instance().win32.startTakesForeground) {
    fake::Instance().win32.foregroundWindow = fake::Win32State::kViewerWindow;
  }
  return started;
}

void CloseProcess(ProcessHandle process) {
  fake::Note("CloseProcess " + std::to_string(process));
}

std::string ReadRegistryText(RegistryRoot root, const std::string& key,
                             const char* valueName) {
  // A null value name leaves nothing after the bar, which is how the key's default value is
  // stored.
  const std::string name =
      fake::RootName(root) + key + "|" + (valueName ? valueName : "");
  fake::Note("ReadRegistryText " + name);
  // Walks the whole map because its own lookup would be case-sensitive. A missing value and an
  // empty one both come back as an empty string.
  for (const auto& entry : fake::Instance().win32.registry) {
    if (EqualsAsciiCase(entry.first, name)) return entry.second;
  }
  return std::string();
}

std::vector<std::string> RegistryValueNames(RegistryRoot root,
                                            const std::string& key) {
  const std::string path = fake::RootName(root) + key;
  fake::Note("RegistryValueNames " + path);
  std::vector<std::string> names;
  for (const auto& entry : fake::Instance().win32.registry) {
    const fake::RegistryEntry parts = fake::Split(entry.first);
    // The whole key must match, so values of deeper keys stay out, and the nameless default value
    // is not listed.
    if (EqualsAsciiCase(parts.key, path) && !parts.value.empty()) {
      fake::AddName(names, parts.value);
    }
  }
  return names;
}

std::vector<std::string> RegistrySubkeyNames(RegistryRoot root,
                                             const std::string& key) {
  // The trailing backslash keeps a sibling such as "FooBar" from counting as below "Foo"; the
  // noted line leaves it off.
  const std::string path = fake::RootName(root) + key + "\\";
  fake::Note("RegistrySubkeyNames " + path.substr(0, path.size() - 1));
  std::vector<std::string> names;
  for (const auto& entry : fake::Instance().win32.registry) {
    const std::string_view below = fake::Split(entry.first).key;
    if (below.size() > path.size() && StartsWithAsciiCase(below, path)) {
      const std::string_view rest = below.substr(path.size());
      // Only the next level counts: below "HKCU\A\", the key "HKCU\A\B\C" leaves "B\C" and adds
      // "B". `AddName` merges the many entries that share a subkey.
      fake::AddName(names, rest.substr(0, rest.find('\\')));
    }
  }
  return names;
}

// As the system reads a command line's first word: up to the closing quote
// after an opening one, else up to the first blank.
std::string CommandLineProgram(const std::string& commandLine) {
  if (!commandLine.empty() && commandLine[0] == '"') {
    // The count leaves out both quotes: in "a b" c the closing one is at 4, so three characters
    // from 1 give a b. Without a closing quote the rest of the line is taken.
    return commandLine.substr(1, commandLine.find('"', 1) - 1);
  }
  return commandLine.substr(0, commandLine.find_first_of(" \t"));
}

std::string UnquotedPath(const std::string& path) {
  // The length check matters for a lone quote, which is both first and last character and would
  // make `size() - 2` wrap.
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
    return path.substr(1, path.size() - 2);
  }
  return path;
}

// Relative unless it starts with a backslash or a drive.
bool IsFullPath(const std::string& path) {
  return !path.empty() &&
         (path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

std::string AssociatedProgram(const char* extension) {
  fake::Note(std::string("AssociatedProgram ") + extension);
  const auto& programs = fake::Instance().win32.associatedPrograms;
  const auto found = programs.find(extension);
  return found == programs.end() ? std::string() : found->second;
}

bool ToAnsiCodePage(const std::string& utf8, std::string& ansi) {
  // Not noted: every Acrobat command is converted, some twice.
  return fake::ToLatin1(utf8, ansi);
}

bool DdeInitializeClient(DdeInstance& instance) {
  // Noted before the instance is set, so the line shows the value the caller passed in, 0 in the
  // transcript of `DdeCalls`.
  fake::Note("DdeInitialize " + std::to_string(instance));
  if (fake::Instance().output != nullptr) {
    fake::Instance().win32.outputAtDdeInitialize.push_back(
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
  fake::Instance().win32.strings.push_back(text);
  // The size after the push is the new index plus one, so a handle is never 0. Equal texts get
  // separate handles.
  return fake::Instance().win32.strings.size();
}

DdeConversation DdeConnectTo(DdeInstance instance, DdeStringHandle service,
                             DdeStringHandle topic) {
  fake::Note("DdeConnect " + std::to_string(instance) + " " +
             fake::StringText(service) + " " + fake::StringText(topic));
  fake::Platform& platform = fake::Instance();
  // Stored even when the connect fails; `Executed` later files each text under the latest pair.
  platform.win32.connectedService = fake::StringText(service);
  platform.win32.connectedTopic = fake::StringText(topic);
  // With `serverUpAfterMs` 300 and a start at 1000, a connect at 1150 finds no server and one at
  // 1300 does. `Outcome` stands first in the condition below, so it is called on each connect,
  // server up or not.
  const bool up =
      platform.nowMs - platform.startedAtMs >= platform.win32.serverUpAfterMs;
  return fake::Outcome(2, platform.win32.ddeServerAnswers) && up ? 55 : 0;
}

void DdeFreeString(DdeInstance instance, DdeStringHandle text) {
  fake::Note("DdeFreeString " + std::to_string(instance) + " " +
             fake::StringText(text));
}

DdeData DdeCreateData(DdeInstance instance, const char* bytes,
                      std::uint32_t size) {
  fake::Note("DdeCreateData " + std::to_string(instance) + " " +
             std::to_string(size));
  // The text counts as executed from here, not from `DdeExecute`. The explicit size keeps a
  // terminating NUL that the caller counted in.
  fake::Executed(std::string(bytes, size), false);
  return 88;
}

DdeData DdeCreateUnicodeData(DdeInstance instance, const char* utf8Text) {
  fake::Note("DdeCreateUnicodeData " + std::to_string(instance) + " " +
             utf8Text);
  // Leaves before `Executed`, so a text that does not convert is noted but not recorded as a
  // transaction.
  if (!fake::Instance().win32.unicodeConversionSucceeds) return 0;
  // Appends the NUL that the C string's conversion drops, since the records include the
  // terminator.
  fake::Executed(std::string(utf8Text) + '\0', true);
  return 89;
}

bool DdeExecute(DdeConversation conversation, DdeData data,
                std::uint32_t timeoutMs) {
  fake::Note("DdeExecute " + std::to_string(conversation) + " " +
             std::to_string(data) + " " + std::to_string(timeoutMs));
  // Taken before the outcome is decided, so it shows what had been printed by the time of the
  // execute, accepted or not.
  if (fake::Instance().output != nullptr) {
    fake::Instance().win32.outputAtDdeExecute.push_back(
        fake::ReadAll(fake::Instance().output));
  }
  const bool accepted =
      fake::Outcome(2, fake::Instance().win32.ddeExecuteAccepted);
  fake::Instance().win32.executeAccepted.push_back(accepted);
  return accepted;
}

void DdeDisconnectFrom(DdeConversation conversation) {
  fake::Note("DdeDisconnect " + std::to_string(conversation));
}

void DdeUninitializeClient(DdeInstance instance) {
  fake::Note("DdeUninitialize " + std::to_string(instance));
}

std::uint32_t DdeServerProcess(DdeConversation conversation) {
  fake::Note("DdeServerProcess " + std::to_string(conversation));
  return fake::Instance().win32.ddeServerProcess;
}

bool AllowForeground(std::uint32_t processId) {
  fake::Note("AllowForeground " + std::to_string(processId));
  fake::Win32State& win32 = fake::Instance().win32;
  // `executeAccepted` gains one element per execute, so its size dates the grant: 0 means it came
  // before the first execute.
  win32.allowedForeground.push_back({processId, win32.executeAccepted.size()});
  return true;
}

WindowHandle ForegroundWindow() {
  fake::Note("ForegroundWindow");
  return fake::Instance().win32.foregroundWindow;
}

bool SetForeground(WindowHandle window) {
  fake::Note("SetForeground " + std::to_string(window));
  fake::Win32State& win32 = fake::Instance().win32;
  // A refused request is recorded as well, while the foreground window stays as it was.
  win32.foregroundSet.push_back(window);
  if (!win32.setForegroundSucceeds) return false;
  win32.foregroundWindow = window;
  return true;
}

}  // namespace platform
