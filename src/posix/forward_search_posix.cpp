#include "forward_search_posix.h"

#include <algorithm>

#include "reuse_posix.h"
#include "text.h"

namespace posix {

namespace {

// The evince family's daemons. `viewer` is the interface of the viewer's
// windows, as its row gives it, so that evince also tries its other name.
struct Daemon {
  const char* viewer;
  const char* name;
  const char* path;
  const char* application;  // the viewer's object and interface prefix
  const char* prefix;
};

constexpr Daemon kDaemons[] = {
    {"org.gnome.evince.Window", "org.gnome.evince.Daemon",
     "/org/gnome/evince/Daemon", "/org/gnome/evince/Evince",
     "org.gnome.evince"},
    // The name of evince's releases after 48.
    {"org.gnome.evince.Window", "org.gnome.Evince.Daemon",
     "/org/gnome/evince/Daemon", "/org/gnome/evince/Evince",
     "org.gnome.evince"},
    {"org.mate.atril.Window", "org.mate.atril.Daemon", "/org/mate/atril/Daemon",
     "/org/mate/atril/Atril", "org.mate.atril"},
    {"org.x.reader.Window", "org.x.reader.Daemon", "/org/x/reader/Daemon",
     "/org/x/reader/Xreader", "org.x.reader"},
};

platform::BusObject DaemonObject(const Daemon& daemon) {
  return {daemon.name, daemon.path, std::string(daemon.prefix) + ".Daemon"};
}

bool HasBlankEdge(const std::string& text) {
  return !text.empty() &&
         (IsAsciiBlank(text.front()) || IsAsciiBlank(text.back()));
}

// The viewer `owner` (a unique name) shows the document: its first window
// is sent the line.
bool SyncViewInWindow(platform::BusConnection bus, const Daemon& daemon,
                      const std::string& owner, const std::string& source,
                      std::int32_t line) {
  const platform::BusObject application = {
      owner, daemon.application, std::string(daemon.prefix) + ".Application"};
  const std::optional<std::vector<std::string>> windows =
      platform::CallBusForObjectPaths(bus, application, "GetWindowList",
                                      kBusAnswerMs);
  if (!windows || windows->empty()) return false;
  const platform::BusObject window = {owner, windows->front(),
                                      std::string(daemon.prefix) + ".Window"};
  // Column 0, as `synctex view -i LINE:0:SOURCE`; timestamp 0: now.
  return platform::CallBusWithTextPointAndNumber(
      bus, window, "SyncView", source, line, 0, 0, kBusAnswerMs);
}

}  // namespace

std::optional<std::string> AbsoluteSource(const std::string& absoluteDocument,
                                          const std::string& input) {
  if (input.empty() || !IsUtf8(input)) return std::nullopt;
  if (input[0] == '/') return input;
  const std::size_t slash = absoluteDocument.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return absoluteDocument.substr(0, slash + 1) + input;
}

ForwardSearch PlanForwardSearch(ViewerFamily family,
                                const std::string& documentPath,
                                const FoundLine& line) {
  ForwardSearch search;
  if (line.line <= 0) return search;
  const std::string number = std::to_string(line.line);
  const std::string& input = line.input;
  if (family == ViewerOkular) {
    // okular takes the name as it comes, to SyncTeX's own matching; it
    // reads the digits after "src:" as the line and trims the rest, and
    // splits the whole at its last '#'.
    if (input.empty() || !IsUtf8(input) ||
        (input[0] >= '0' && input[0] <= '9') || HasBlankEdge(input) ||
        input.find('#') != std::string::npos) {
      return search;
    }
    search.marks = true;
    search.busArguments = {"--unique",
                           documentPath + "#src:" + number + " " + input};
    return search;
  }
  if (family != ViewerQpdfview && family != ViewerZathura &&
      family != ViewerEvince) {
    return search;
  }
  // These run in a folder of their own, or are running already.
  const std::optional<std::string> absolute =
      platform::AbsolutePath(documentPath.c_str());
  if (!absolute) return search;
  const std::optional<std::string> source = AbsoluteSource(*absolute, input);
  if (!source) return search;
  switch (family) {
    case ViewerQpdfview:
      // qpdfview splits the argument at its last "#src:".
      if (source->find("#src:") != std::string::npos) return search;
      search.busArguments = {
          "--unique", documentPath + "#src:" + *source + ":" + number + ":0"};
      break;
    case ViewerZathura:
      search.busArguments = {"--synctex-forward", number + ":0:" + *source,
                             documentPath};
      break;
    default:
      break;
  }
  search.marks = true;
  return search;
}

bool ForwardSearchReachable(const ReadySign& ready) {
  const platform::BusConnection bus = platform::ConnectSessionBus(kBusAnswerMs);
  if (bus == 0) return false;
  bool reachable = true;
  if (ready.kind == ReadyDocumentLoaded) {
    reachable = false;
    const std::optional<std::vector<std::string>> running =
        platform::ListBusNames(bus, kBusAnswerMs);
    const std::optional<std::vector<std::string>> startable =
        platform::ListActivatableBusNames(bus, kBusAnswerMs);
    for (const Daemon& daemon : kDaemons) {
      if (ready.object.interface != daemon.viewer) continue;
      for (const auto& names : {running, startable}) {
        if (names && std::find(names->begin(), names->end(), daemon.name) !=
                         names->end()) {
          reachable = true;
        }
      }
    }
  }
  platform::CloseSessionBus(bus);
  return reachable;
}

bool SyncViewThroughDaemon(platform::BusConnection bus, const ReadySign& ready,
                           const platform::CommandLineFile& file,
                           const FoundLine& line) {
  const std::optional<std::string> source =
      AbsoluteSource(file.path, line.input);
  if (!source) return false;
  // A viewer that shows the document already has it loaded.
  for (const Daemon& daemon : kDaemons) {
    if (ready.object.interface != daemon.viewer) continue;
    const std::optional<std::string> owner = platform::CallBusWithTextAndFlag(
        bus, DaemonObject(daemon), "FindDocument", file.uri, false, false,
        kBusAnswerMs);
    if (owner && !owner->empty()) {
      return SyncViewInWindow(bus, daemon, *owner, *source, line.line);
    }
  }
  // The daemon starts one and answers once it has taken the document; the
  // line is for the window once it has loaded it.
  const platform::BusSignalWatch watch = platform::WatchBusSignal(
      bus, ready.object.interface.c_str(), "DocumentLoaded", file.uri);
  if (watch == 0) return false;
  bool synced = false;
  for (const Daemon& daemon : kDaemons) {
    if (ready.object.interface != daemon.viewer) continue;
    const std::uint64_t start = platform::MonotonicMs();
    const std::optional<std::string> owner = platform::CallBusWithTextAndFlag(
        bus, DaemonObject(daemon), "FindDocument", file.uri, true, true,
        kDaemonStartMs);
    if (!owner || owner->empty()) continue;
    while (!platform::BusSignalCame(bus, watch) &&
           platform::MonotonicMs() - start < kDaemonStartMs) {
      platform::Pause(kReadyPollMs);
    }
    platform::Pause(kLayoutSettleMs);
    synced = SyncViewInWindow(bus, daemon, *owner, *source, line.line);
    break;
  }
  platform::StopWatchingBusSignal(bus, watch);
  return synced;
}

bool SynctexViewInRunning(platform::BusConnection bus,
                          const platform::BusObject& object,
                          const std::string& documentPath,
                          const FoundLine& line) {
  const std::optional<std::string> absolute =
      platform::AbsolutePath(documentPath.c_str());
  if (!absolute) return false;
  const std::optional<std::string> source =
      AbsoluteSource(*absolute, line.input);
  if (!source) return false;
  // zathura counts the lines it is sent on the bus from 0, as its own
  // --synctex-forward sends them.
  return platform::CallBusWithTextAndNumbers(
             bus, object, "SynctexView", *source,
             static_cast<std::uint32_t>(line.line - 1), 0, kBusAnswerMs)
      .value_or(false);
}

}  // namespace posix
