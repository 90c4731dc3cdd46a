/*
 * Answers the POSIX platform functions from scripted state: starts of viewers, desktop entries, a
 * display with windows, local servers and a session bus. A bus call enters at CallBus, which notes
 * it and hands it to Answer; that picks a handler by the peer's name and the signature of the
 * arguments, and the handlers look up their replies and may record the call or move the clock.
 * What a started process brings with it depends on the simulated time since startedAtMs, so a
 * caller has to let time pass by waits, pauses or timeouts before it shows.
 */
#include "fake_posix.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "bus_posix.h"
#include "fake_platform.h"
#include "shell_words.h"
#include "text.h"

namespace fake {

namespace {

// The run that holds the start's turn before this one.
constexpr std::uint32_t kOtherRunProcess = 41;

// The peers on the bus now: the ones there from the start, and what the
// latest process started has added once it has run long enough.
std::map<std::string, PosixPlatform::BusPeer> BusPeers() {
  const Platform& platform = Instance();
  std::map<std::string, PosixPlatform::BusPeer> peers = platform.posix.busPeers;
  // A start time of 0 means that nothing was started. With a start at 1000 and a delay of 500 the
  // additions show from 1500 on, and they are gone again once the process has ended, because the
  // map is built anew for each call.
  if (platform.startedAtMs == 0 || !LatestProcessRuns() ||
      platform.nowMs - platform.startedAtMs <
          platform.posix.startedRegistersAfterMs) {
    return peers;
  }
  for (const auto& added : platform.posix.startedBusPeers) {
    // Creates the peer if it was not there from the start, else lays the additions over it. Only
    // the process, the properties and the signals are carried over; silence and scripted method
    // answers stay those of the original peer. A process of 0 keeps the one already known.
    PosixPlatform::BusPeer& peer = peers[added.first];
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
const PosixPlatform::BusPeer* AnsweringPeer(const std::string& name,
                                            std::uint32_t timeoutMs) {
  // BusPeers gives a temporary map, so a pointer into it would not outlive this function; the
  // static copy does.
  static PosixPlatform::BusPeer peer;
  const std::map<std::string, PosixPlatform::BusPeer> peers = BusPeers();
  const auto found = peers.find(name);
  // An absent peer fails at once, while a silent one costs the timeout. Callers that measure time
  // can tell the two apart.
  if (found == peers.end()) return nullptr;
  if (found->second.silent) {
    Instance().nowMs += timeoutMs;
    return nullptr;
  }
  peer = found->second;
  return &peer;
}

platform::BusValue Value(const std::string& type) {
  platform::BusValue value;
  value.type = type;
  return value;
}

// A reply holding one array of texts ("s") or object paths ("o").
platform::BusValue Texts(const std::string& element,
                         const std::vector<std::string>& texts) {
  // The type comes from `element` and not from the items, so an empty list is still "as" or "ao"
  // and passes the check of the reply's type in CallBus.
  platform::BusValue array = Value("a" + element);
  for (const std::string& text : texts) {
    array.items.push_back(element == "o" ? posix::BusObjectPath(text)
                                         : posix::BusText(text));
  }
  return posix::BusTuple({array});
}

// The signature of the call's arguments.
std::string Signature(const platform::BusCall& call) {
  // Arguments of types "s" and "b" give "(sb)", which Answer sends to OwnerAnswer; a call without
  // arguments gives "()".
  std::string signature = "(";
  for (const platform::BusValue& value : call.arguments)
    signature += value.type;
  return signature + ")";
}

const std::string& TextArgument(const platform::BusCall& call,
                                std::size_t index) {
  // at() throws when the call has too few arguments, so a malformed call stops the test instead of
  // reading past the end.
  return call.arguments.at(index).text;
}

// The bus daemon's own methods.
std::optional<platform::BusValue> DaemonAnswer(const platform::BusCall& call) {
  const PosixPlatform& posix = Instance().posix;
  if (call.method == "ListNames") {
    // The daemon's own name and one unique name are listed even when the test sets no peers. The
    // names from BusPeers follow, so repeated calls see a started viewer appear as the clock
    // moves.
    std::vector<std::string> names = {"org.freedesktop.DBus", ":1.0"};
    for (const auto& peer : BusPeers()) names.push_back(peer.first);
    return Texts("s", names);
  }
  if (call.method == "ListActivatableNames") {
    return Texts("s", std::vector<std::string>(posix.activatableNames.begin(),
                                               posix.activatableNames.end()));
  }
  if (call.method == "GetConnectionUnixProcessID") {
    // The start's turn, while the other run holds it.
    if (TextArgument(call, 0) == "org.pdfjump.Starting") {
      // The name is free from the very moment turnHeldUntilMs is reached, the same comparison by
      // which TakeBusName grants the turn, so the two agree at the boundary.
      if (posix.turnHeldUntilMs <= Instance().nowMs) return std::nullopt;
      return posix::BusTuple({posix::BusUint32(kOtherRunProcess)});
    }
    // Kept in a local because `found` points into it. The daemon answers for the peer here, so a
    // silent peer's process is still given, at no cost in time.
    const std::map<std::string, PosixPlatform::BusPeer> peers = BusPeers();
    const auto found = peers.find(TextArgument(call, 0));
    if (found == peers.end()) return std::nullopt;
    return posix::BusTuple({posix::BusUint32(found->second.process)});
  }
  return std::nullopt;
}

std::optional<platform::BusValue> PropertyAnswer(const platform::BusCall& call,
                                                 std::uint32_t timeoutMs) {
  const PosixPlatform::BusPeer* peer =
      AnsweringPeer(call.object.name, timeoutMs);
  if (peer == nullptr) return std::nullopt;
  // Properties are keyed by object path, interface and property name with a space between them;
  // the last two are the arguments of Get.
  const auto found =
      peer->properties.find(call.object.path + " " + TextArgument(call, 0) +
                            " " + TextArgument(call, 1));
  if (found == peer->properties.end()) return std::nullopt;
  // Get replies with a variant, so the text is wrapped in one and the whole reply has the type
  // "(v)". Only text properties can be scripted.
  platform::BusValue variant = Value("v");
  variant.items.push_back(posix::BusText(found->second));
  return posix::BusTuple({variant});
}

// The peer that answers the call's method; none, the call's whole time
// taken, for a method it leaves unanswered.
const PosixPlatform::BusPeer* AnsweringMethod(const platform::BusCall& call,
                                              std::uint32_t timeoutMs) {
  const PosixPlatform::BusPeer* peer =
      AnsweringPeer(call.object.name, timeoutMs);
  // A silent peer has already cost its timeout inside AnsweringPeer and comes back as null, so the
  // time is not charged twice.
  if (peer != nullptr && peer->unansweredMethods.count(call.method) != 0) {
    Instance().nowMs += timeoutMs;
    return nullptr;
  }
  return peer;
}

// METHOD(u) -> (b): a page sent.
std::optional<platform::BusValue> NumberAnswer(const platform::BusCall& call,
                                               std::uint32_t timeoutMs) {
  const PosixPlatform::BusPeer* peer = AnsweringMethod(call, timeoutMs);
  if (peer == nullptr) return std::nullopt;
  const std::string sent =
      call.method + " " + std::to_string(call.arguments.at(0).number);
  // Recorded only once the peer has answered: a page sent to an absent or silent peer is in the
  // transcript of CallBus but in neither of these lists.
  Instance().posix.numberCalls.push_back(call.object.name + " " + sent);
  Instance().posix.answeredCalls.push_back(BusCallLine(call, timeoutMs));
  if (call.replyType == "()") return posix::BusTuple({});
  // Answers are keyed by method and number, so a test can refuse page 5 and accept page 6. A page
  // that is not listed is accepted.
  const auto found = peer->numberAnswers.find(sent);
  return posix::BusTuple(
      {posix::BusFlag(found == peer->numberAnswers.end() || found->second)});
}

// METHOD(s, b) -> (s): the evince family's daemon's FindDocument.
std::optional<platform::BusValue> OwnerAnswer(const platform::BusCall& call,
                                              std::uint32_t timeoutMs) {
  PosixPlatform& posix = Instance().posix;
  const std::string key = call.object.name + " " + TextArgument(call, 0);
  // A call that may start the daemon looks only at startedOwners. Without an entry there it takes
  // the whole timeout and fails; with one it counts as a start, so the delay and life of the
  // started process run from this moment.
  if (call.startPeer) {
    const auto started = posix.startedOwners.find(key);
    if (started == posix.startedOwners.end()) {
      Instance().nowMs += timeoutMs;
      return std::nullopt;
    }
    Instance().startedAtMs = Instance().nowMs;
    return posix::BusTuple({posix::BusText(started->second)});
  }
  // Three results are kept apart: the owner's name, an empty name from a running daemon that knows
  // no owner, and no reply when the daemon is not on the bus. A recorded owner is given even if
  // the daemon is not among the peers.
  const auto found = posix.documentOwners.find(key);
  if (found != posix.documentOwners.end()) {
    return posix::BusTuple({posix::BusText(found->second)});
  }
  // A daemon that is not running is not started for this.
  if (BusPeers().count(call.object.name) == 0) return std::nullopt;
  return posix::BusTuple({posix::BusText("")});
}

// Any other method of a peer that answers: nothing, a flag, or the text
// it holds for a call without arguments.
std::optional<platform::BusValue> MethodAnswer(const platform::BusCall& call,
                                               std::uint32_t timeoutMs) {
  const PosixPlatform::BusPeer* peer = AnsweringMethod(call, timeoutMs);
  if (peer == nullptr) return std::nullopt;
  // Text replies are looked up by path and method and return before the call is recorded, so
  // answeredCalls does not list them.
  if (call.replyType == "(s)") {
    const auto found =
        peer->textAnswers.find(call.object.path + " " + call.method);
    if (found == peer->textAnswers.end()) return std::nullopt;
    return posix::BusTuple({posix::BusText(found->second)});
  }
  Instance().posix.answeredCalls.push_back(BusCallLine(call, timeoutMs));
  if (call.replyType == "()") return posix::BusTuple({});
  if (call.replyType == "(b)") {
    return posix::BusTuple(
        {posix::BusFlag(peer->refusingMethods.count(call.method) == 0)});
  }
  return std::nullopt;
}

}  // namespace

// Nothing happens by itself when the clock moves, so ActiveWindow and ManagedWindows call this
// before they read the windows. A window once added stays in the list, even after its process
// ends.
void ShowStartedWindow() {
  Platform& platform = Instance();
  PosixPlatform& posix = platform.posix;
  if (posix.startedWindow.id == 0 || platform.startedAtMs == 0 ||
      !LatestProcessRuns() ||
      platform.nowMs - platform.startedAtMs < posix.startedRegistersAfterMs) {
    return;
  }
  // Besides preventing a duplicate, this lets the new window take the keyboard only once.
  // Otherwise each later query would undo an activation made in between.
  for (const auto& window : posix.windows) {
    if (window.id == posix.startedWindow.id) return;
  }
  posix.windows.push_back(posix.startedWindow);
  if (posix.startedTakesKeyboard) posix.activeWindow = posix.startedWindow.id;
}

// D-Bus text must be UTF-8 without a NUL byte. The check goes down through arrays, tuples and
// variants, so one bad text deep inside holds back the whole call.
bool Sendable(const platform::BusValue& value) {
  if (!IsUtf8(value.text) || value.text.find('\0') != std::string::npos) {
    return false;
  }
  for (const platform::BusValue& item : value.items) {
    if (!Sendable(item)) return false;
  }
  return true;
}

// Writes a value as the expected lines of the tests spell it: a variant holding the text a becomes
// <'a'>, a tuple of 1 and 2 becomes (1, 2) and an array of them [1, 2]. Quotes inside a text are
// not escaped.
std::string BusValueText(const platform::BusValue& value) {
  if (value.type == "s") return "'" + value.text + "'";
  if (value.type == "o") return value.text;
  if (value.type == "b") return value.number != 0 ? "true" : "false";
  if (value.type == "i" || value.type == "u") {
    return std::to_string(value.number);
  }
  if (value.type == "v" && value.items.size() == 1) {
    return "<" + BusValueText(value.items.front()) + ">";
  }
  // From here on the first character of the type decides, so the type must not be empty. A
  // dictionary entry becomes "key: value" without braces, and an array of entries gets its
  // brackets below.
  if (value.type.front() == '{' && value.items.size() == 2) {
    return BusValueText(value.items[0]) + ": " + BusValueText(value.items[1]);
  }
  std::string text = value.type.front() == '(' ? "(" : "[";
  for (std::size_t i = 0; i < value.items.size(); ++i) {
    text += (i == 0 ? "" : ", ") + BusValueText(value.items[i]);
  }
  return text + (value.type.front() == '(' ? ")" : "]");
}

// The transcript and answeredCalls both use this form, so a line in one can be compared directly
// with the other. The arguments ('a', 2) with reply type "(b)" and a timeout of 500 end the line
// as "('a', 2) -> (b) 500", followed by " starting" if the peer may be started.
std::string BusCallLine(const platform::BusCall& call,
                        std::uint32_t timeoutMs) {
  std::string arguments = "(";
  for (std::size_t i = 0; i < call.arguments.size(); ++i) {
    arguments += (i == 0 ? "" : ", ") + BusValueText(call.arguments[i]);
  }
  arguments += ")";
  return "CallBus " + call.object.name + " " + call.object.path + " " +
         call.object.interface + " " + call.method + " " + arguments + " -> " +
         call.replyType + " " + std::to_string(timeoutMs) +
         (call.startPeer ? " starting" : "");
}

std::optional<platform::BusValue> Answer(const platform::BusCall& call,
                                         std::uint32_t timeoutMs) {
  const PosixPlatform& posix = Instance().posix;
  const std::string signature = Signature(call);
  // The order of the tests matters. The daemon is not listed in BusPeers, so its calls would go
  // unanswered further down; likewise Get must be caught before MethodAnswer, which knows nothing
  // of properties.
  if (call.object.name == "org.freedesktop.DBus") return DaemonAnswer(call);
  if (call.object.interface == "org.freedesktop.DBus.Properties" &&
      call.method == "Get" && signature == "(ss)") {
    return PropertyAnswer(call, timeoutMs);
  }
  if (signature == "(u)") return NumberAnswer(call, timeoutMs);
  if (signature == "(sb)") return OwnerAnswer(call, timeoutMs);
  // Both types are tested because a call without arguments that asks for a text, a flag or nothing
  // belongs to MethodAnswer. The list is given whether or not the peer is on the bus.
  if (signature == "()" && call.replyType == "(ao)") {
    const auto found = posix.objectPaths.find(
        call.object.name + " " + call.object.path + " " + call.method);
    if (found == posix.objectPaths.end()) return std::nullopt;
    return Texts("o", found->second);
  }
  // One switch decides for every peer, and a call left unanswered takes no time. The "(suu)" call
  // below does need a peer that answers, and a silent one costs the timeout.
  if (signature == "(s(ii)u)") {
    if (!posix.textPointAnswered) return std::nullopt;
    return posix::BusTuple({});
  }
  if (signature == "(suu)") {
    if (AnsweringPeer(call.object.name, timeoutMs) == nullptr) {
      return std::nullopt;
    }
    return posix::BusTuple({posix::BusFlag(posix.textAndNumbersAnswer)});
  }
  return MethodAnswer(call, timeoutMs);
}

}  // namespace fake

namespace platform {

ProcessHandle StartViewerWithArguments(const char* const* argv,
                                       bool withActivation) {
  std::vector<std::string> arguments;
  // The list must end in a null pointer and hold at least the program, since front() is read
  // below. The texts are copied so that the record does not depend on the caller's storage.
  for (const char* const* argument = argv; *argument; ++argument) {
    arguments.push_back(*argument);
  }
  fake::Note("StartViewerWithArguments " + arguments.front() +
             (withActivation ? "" : " without activation"));
  fake::PosixPlatform& posix = fake::Instance().posix;
  // The size before the push is the index this start will have in startedArguments, so the third
  // start is noted as 2. A start is recorded even if Started then makes it fail.
  if (!withActivation) {
    posix.startsWithoutActivation.insert(posix.startedArguments.size());
  }
  posix.startedArguments.push_back(arguments);
  return fake::Started();
}

std::string ProcessProgram(ProcessHandle process) {
  const auto& programs = fake::Instance().posix.programs;
  const auto found = programs.find(static_cast<std::uint32_t>(process));
  return found == programs.end() ? std::string() : found->second;
}

DisplayConnection ConnectDisplay() {
  fake::Note("ConnectDisplay");
  // The other display functions do not use the handle except to note it, so it need only differ
  // from 0, which means no display.
  return fake::Instance().posix.display ? 7 : 0;
}

void CloseDisplay(DisplayConnection display) {
  fake::Note("CloseDisplay " + std::to_string(display));
}

DisplayWindow ActiveWindow(DisplayConnection) {
  fake::ShowStartedWindow();
  return fake::Instance().posix.activeWindow;
}

std::vector<ManagedWindow> ManagedWindows(DisplayConnection) {
  fake::ShowStartedWindow();
  std::vector<ManagedWindow> windows;
  for (const auto& window : fake::Instance().posix.windows) {
    windows.push_back({window.id, window.process, window.title});
  }
  return windows;
}

void ActivateWindow(DisplayConnection, DisplayWindow window) {
  fake::Note("ActivateWindow " + std::to_string(window));
  fake::PosixPlatform& posix = fake::Instance().posix;
  // Recorded even when the request is not granted, so a test can see that it was made while the
  // active window and the stacking order stay as they were.
  posix.activations.push_back(window);
  if (!posix.grantsActivation) return;
  posix.activeWindow = window;
  // Raised: last in the stacking order.
  auto& windows = posix.windows;
  const auto found =
      std::find_if(windows.begin(), windows.end(),
                   [window](const fake::PosixPlatform::Window& w) {
                     return w.id == window;
                   });
  if (found == windows.end()) return;
  // Copied first, because erase invalidates `found` and moves the later windows down. A window
  // that is not in the list has become active by now but has no place in the order to change.
  const fake::PosixPlatform::Window raised = *found;
  windows.erase(found);
  windows.push_back(raised);
}

bool LocalServerAnswers(const char* name) {
  fake::Note(std::string("LocalServerAnswers ") + name);
  const fake::Platform& platform = fake::Instance();
  // A server listed from the start answers whatever the clock says; one that comes with the
  // started process answers only after the delay and while that process runs.
  if (platform.posix.localServers.count(name) != 0) return true;
  return platform.posix.startedLocalServers.count(name) != 0 &&
         platform.startedAtMs != 0 && fake::LatestProcessRuns() &&
         platform.nowMs - platform.startedAtMs >=
             platform.posix.startedRegistersAfterMs;
}

bool ProcessHoldsFile(ProcessHandle process, const char* path) {
  fake::Note("ProcessHoldsFile " + std::to_string(process) + " " + path);
  const fake::Platform& platform = fake::Instance();
  // Only the handle that launches give out can hold the file, and the path must match startedHolds
  // exactly, without any normalising.
  return process == platform.nextProcess && platform.startedAtMs != 0 &&
         fake::LatestProcessRuns() && platform.posix.startedHolds == path &&
         platform.nowMs - platform.startedAtMs >=
             platform.posix.startedRegistersAfterMs;
}

std::optional<std::uint64_t> ProcessCpuNs(ProcessHandle process) {
  fake::Note("ProcessCpuNs " + std::to_string(process));
  const fake::Platform& platform = fake::Instance();
  if (process != platform.nextProcess || platform.startedAtMs == 0 ||
      !fake::LatestProcessRuns()) {
    return std::nullopt;
  }
  // The process is busy from its start for startedBusyForMs and idle afterwards. With 200 set, a
  // reading 150 ms after the start gives 150,000,000 ns and those at 200 ms and later give
  // 200,000,000, so two equal readings show that it has settled.
  return std::min(platform.nowMs - platform.startedAtMs,
                  platform.posix.startedBusyForMs) *
         1000000u;
}

DesktopEntry ReadDesktopEntry(const char* desktopId) {
  fake::Note(std::string("ReadDesktopEntry ") + desktopId);
  DesktopEntry entry;
  const auto found = fake::Instance().posix.entries.find(desktopId);
  // An unknown id gives an entry with no name and no command, not an error.
  if (found == fake::Instance().posix.entries.end()) return entry;
  entry.name = found->second.name;
  entry.command = SplitShellWords(found->second.exec);
  return entry;
}

std::vector<InstalledEntry> InstalledDesktopEntries(const char* type) {
  fake::Note(std::string("InstalledDesktopEntries ") + type);
  const fake::PosixPlatform& posix = fake::Instance().posix;
  std::vector<std::string> ids;
  const auto forType = posix.entriesForType.find(type);
  if (forType != posix.entriesForType.end()) ids = forType->second;
  // Entries registered for the type come first, in their scripted order, and the remaining ones
  // follow. The search keeps an entry from being listed twice.
  for (const auto& entry : posix.entries) {
    if (std::find(ids.begin(), ids.end(), entry.first) == ids.end()) {
      ids.push_back(entry.first);
    }
  }
  std::vector<InstalledEntry> installed;
  for (const std::string& id : ids) {
    const auto found = posix.entries.find(id);
    // An id registered for the type but without an entry of its own is left out.
    if (found == posix.entries.end()) continue;
    installed.push_back(
        {id, {found->second.name, SplitShellWords(found->second.exec)}});
  }
  return installed;
}

std::string DefaultDesktopEntry(const char* type) {
  fake::Note(std::string("DefaultDesktopEntry ") + type);
  const auto found = fake::Instance().posix.defaultForType.find(type);
  if (found == fake::Instance().posix.defaultForType.end()) return "";
  return found->second;
}

ProcessHandle OpenWithDesktopEntry(const char* desktopId,
                                   const char* documentPath) {
  fake::Note(std::string("OpenWithDesktopEntry ") + desktopId + " " +
             documentPath);
  fake::Instance().posix.entryOpens.push_back({desktopId, documentPath});
  // Unlike Started, this leaves startedAtMs alone, so what a started process adds does not begin
  // to appear after such an open.
  return fake::Outcome(0, true) ? fake::Instance().nextProcess : 0;
}

std::string FindProgram(const char* name) {
  fake::Note(std::string("FindProgram ") + name);
  if (fake::Instance().posix.missingPrograms.count(name) != 0)
    return std::string();
  // A name with a slash is taken as a path and given back unchanged; a bare name is found in
  // /usr/bin unless the test lists it as missing.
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
  // A silent bus costs the whole timeout before it fails, while a state other than silent or
  // answering fails at once.
  if (platform.posix.bus == fake::PosixPlatform::BusSilent)
    platform.nowMs += timeoutMs;
  return platform.posix.bus == fake::PosixPlatform::BusAnswers ? 9 : 0;
}

void CloseSessionBus(BusConnection bus) {
  fake::Note("CloseSessionBus " + std::to_string(bus));
}

std::optional<BusValue> CallBus(BusConnection, const BusCall& call,
                                std::uint32_t timeoutMs) {
  // Noted before the check, so a call that cannot be sent still shows in the transcript.
  fake::Note(fake::BusCallLine(call, timeoutMs));
  // D-Bus carries no text that is not UTF-8: such a call is never sent.
  for (const BusValue& argument : call.arguments) {
    if (!fake::Sendable(argument)) return std::nullopt;
  }
  std::optional<BusValue> reply = fake::Answer(call, timeoutMs);
  // GDBus gives no reply of another type than the one asked for.
  if (reply && reply->type != call.replyType) return std::nullopt;
  return reply;
}

BusSignalWatch WatchBusSignal(BusConnection, const char* interface,
                              const char* member, const std::string& argument) {
  const std::string signal =
      std::string(interface) + " " + member + " " + argument;
  fake::Note("WatchBusSignal " + signal);
  fake::Instance().posix.signalWatches.push_back(signal);
  // The handle is the position counted from 1, so the first watch is 1 and BusSignalCame takes one
  // off to find it again. StopWatchingBusSignal removes nothing, which keeps later handles valid.
  return fake::Instance().posix.signalWatches.size();
}

bool BusSignalCame(BusConnection, BusSignalWatch watch) {
  fake::Note("BusSignalCame " + std::to_string(watch));
  // Only what the process started sends comes after the watch began.
  const std::string& signal =
      fake::Instance().posix.signalWatches.at(watch - 1);
  const std::map<std::string, fake::PosixPlatform::BusPeer> peers =
      fake::BusPeers();
  for (const auto& started : fake::Instance().posix.startedBusPeers) {
    const auto shown = peers.find(started.first);
    // The signal must be scripted for the started process and also be shown by BusPeers now. The
    // second test holds it back until the delay has passed, unless the peer already had that
    // signal from the start.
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
  // Called at 1000 with a timeout of 500, a turn held until 1200 is granted with the clock at
  // 1200; one held until 2000 is refused with the clock at 1500. A free turn takes no time, and
  // answerMs is only noted.
  const std::uint64_t deadline = platform.nowMs + timeoutMs;
  if (platform.posix.turnHeldUntilMs <= platform.nowMs) return true;
  if (platform.posix.turnHeldUntilMs <= deadline) {
    platform.nowMs = platform.posix.turnHeldUntilMs;
    return true;
  }
  platform.nowMs = deadline;
  return false;
}

bool IsExecutableFile(const char* path) {
  fake::Note(std::string("IsExecutableFile ") + path);
  return fake::Instance().posix.executables.count(path) != 0;
}

}  // namespace platform
