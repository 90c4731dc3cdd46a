#include "reuse_posix.h"

#include <algorithm>

#include "bus_limits_posix.h"
#include "bus_posix.h"
#include "launch_posix.h"
#include "text.h"

namespace posix {

namespace {

// What is left of `budgetMs` since `startMs`.
std::uint32_t Left(std::uint64_t startMs, std::uint32_t budgetMs) {
  const std::uint64_t spent = platform::MonotonicMs() - startMs;
  return spent >= budgetMs ? 0 : static_cast<std::uint32_t>(budgetMs - spent);
}

// Whether the started `process` shows, by `ready`, that it takes the next
// jump. A name owned by another process is the running viewer that ours
// hands the document to and then ends.
bool IsReady(platform::BusConnection bus, platform::ProcessHandle process,
             const ReadySign& ready, platform::BusSignalWatch watch,
             std::uint32_t timeoutMs) {
  const auto id = static_cast<std::uint32_t>(process);
  switch (ready.kind) {
    case ReadyNoSign:
      return false;
    case ReadyOwnsName:
      return BusNameOwnerProcess(bus, ready.object.name, timeoutMs) == id;
    case ReadyDocumentLoaded:
      return watch != 0 && platform::BusSignalCame(bus, watch);
    case ReadyShowsDocument: {
      platform::BusObject own = ready.object;
      own.name += std::to_string(id);
      return ReadBusTextProperty(bus, own, ready.property, timeoutMs)
          .has_value();
    }
    case ReadyLocalServer:
      return platform::LocalServerAnswers(ready.object.name.c_str());
    case ReadyHoldsDocumentIdle:
      return false;  // over time: WaitUntilIdle
  }
  return false;
}

// Waits until the started `process` holds the document and has used no
// processor time for kIdleMs, or has ended: true; false when the launch wait
// is over first.
bool WaitUntilIdle(platform::ProcessHandle process, const ReadySign& ready) {
  const std::uint64_t start = platform::MonotonicMs();
  std::optional<std::uint64_t> used;
  std::uint64_t since = start;
  for (;;) {
    if (!platform::IsProcessRunning(process)) return true;
    const std::uint32_t left = Left(start, kLaunchWaitMs);
    if (left == 0) return false;
    const std::optional<std::uint64_t> now =
        platform::ProcessHoldsFile(process, ready.object.name.c_str())
            ? platform::ProcessCpuNs(process)
            : std::nullopt;
    if (!now || now != used) {
      used = now;
      since = platform::MonotonicMs();
    } else if (platform::MonotonicMs() - since >= kIdleMs) {
      return true;
    }
    platform::WaitForProcess(process, std::min(left, kReadyPollMs));
  }
}

// The sign to wait for once the process is started: a local server that
// answers already is the running viewer, so ours only hands the document
// over and ends.
ReadySign SignForStart(const ReadySign& ready) {
  if (ready.kind == ReadyLocalServer &&
      platform::LocalServerAnswers(ready.object.name.c_str())) {
    return ReadySign();
  }
  return ready;
}

void LaunchAfterReady(const BusStart& start) {
  if (!start.afterReady.empty()) {
    LaunchViewerWithArguments(start.afterReady, kLaunchWaitMs,
                              start.background);
  }
}

// `argv`, a single-instance form, started and waited for: whether it gave
// its sign in time (or ended, or has none to give).
bool StartUntilReady(platform::BusConnection bus,
                     const std::vector<std::string>& argv,
                     const BusStart& start, platform::BusSignalWatch watch) {
  const ReadySign ready = SignForStart(start.ready);
  const platform::ProcessHandle process =
      StartWithArguments(argv, start.background);
  const bool shown = process == 0 || WaitUntilReady(bus, process, ready, watch);
  LaunchAfterReady(start);
  return shown;
}

// Hands the jump to a running viewer that shows the document, where the
// family can reach one. False when none takes it.
bool ReachRunning(platform::BusConnection bus, const BusStart& start,
                  const std::optional<platform::CommandLineFile>& file,
                  const OpenRequest& request) {
  return file && start.reachRunning != nullptr &&
         start.reachRunning(bus, start.ready, *file, request);
}

}  // namespace

std::optional<std::string> FindViewerShowing(platform::BusConnection bus,
                                             const platform::BusObject& object,
                                             ShownDocument shown,
                                             const std::string& file,
                                             std::uint32_t timeoutMs) {
  const std::optional<std::vector<std::string>> names =
      ListBusNames(bus, timeoutMs);
  if (!names) return std::nullopt;
  // Each is given the whole time: one that has stopped answering must not
  // keep the one that shows the document from being asked.
  for (const std::string& name : *names) {
    if (!StartsWith(name, object.name)) continue;
    platform::BusObject candidate = object;
    candidate.name = name;
    if (shown(bus, candidate, timeoutMs) == file) return name;
  }
  return std::nullopt;
}

bool WaitUntilReady(platform::BusConnection bus,
                    platform::ProcessHandle process, const ReadySign& ready,
                    platform::BusSignalWatch watch) {
  if (ready.kind == ReadyNoSign) {
    platform::WaitForProcess(process, kLaunchWaitMs);
    return true;
  }
  if (ready.kind == ReadyHoldsDocumentIdle) {
    return WaitUntilIdle(process, ready);
  }
  const std::uint64_t start = platform::MonotonicMs();
  for (;;) {
    if (!platform::IsProcessRunning(process)) return true;
    std::uint32_t left = Left(start, kLaunchWaitMs);
    if (left == 0) return false;
    if (IsReady(bus, process, ready, watch, std::min(left, kBusAnswerMs))) {
      return true;
    }
    left = Left(start, kLaunchWaitMs);
    if (left == 0) return false;
    platform::WaitForProcess(process, std::min(left, kReadyPollMs));
  }
}

BusOutcome ShowThroughSessionBus(const BusStart& start,
                                 const std::string& documentPath,
                                 const OpenRequest& request) {
  const platform::BusConnection bus = platform::ConnectSessionBus(kBusAnswerMs);
  if (bus == 0) {
    if (start.ready.kind == ReadyLocalServer) {
      return StartUntilReady(0, start.busArgv, start, 0) ? ShownByStart
                                                         : NoSignInTime;
    }
    LaunchViewerWithArguments(start.argv, kLaunchWaitMs, start.background);
    return ShownByStart;
  }
  const std::optional<platform::CommandLineFile> file =
      platform::ResolveCommandLineFile(documentPath.c_str());
  // A jump to a viewer that shows the document waits for no other run,
  // unless one is starting a viewer: the one found may be still loading the
  // document at that run's page, and would show it after this jump's.
  if (!BusNameOwnerProcess(bus, kStartTurnName, kBusAnswerMs).has_value() &&
      ReachRunning(bus, start, file, request)) {
    platform::CloseSessionBus(bus);
    return ShownByRunning;
  }
  // Held until the viewer started is ready; without it in time, the run
  // goes on all the same. The run that held it may have started the viewer
  // meanwhile, so it is looked for once more.
  platform::TakeBusName(bus, kStartTurnName, kBusAnswerMs, kStartTurnWaitMs);
  if (ReachRunning(bus, start, file, request)) {
    platform::CloseSessionBus(bus);
    return ShownByRunning;
  }
  const bool running =
      !start.busArgvRunning.empty() && start.ready.kind == ReadyOwnsName &&
      BusNameOwnerProcess(bus, start.ready.object.name, kBusAnswerMs)
          .has_value();
  // Watched before the start, so that the signal is not missed.
  const platform::BusSignalWatch watch =
      start.ready.kind == ReadyDocumentLoaded && file
          ? platform::WatchBusSignal(bus, start.ready.object.interface.c_str(),
                                     start.ready.method, file->uri)
          : 0;
  const bool shown = StartUntilReady(
      bus, running ? start.busArgvRunning : start.busArgv, start, watch);
  if (watch != 0) platform::StopWatchingBusSignal(bus, watch);
  platform::CloseSessionBus(bus);
  if (!shown) return running ? NoSignFromRunning : NoSignInTime;
  return running ? ShownByRunning : ShownByStart;
}

}  // namespace posix
