#include "viewers_posix.h"

#include <algorithm>
#include <iterator>

#include "bus_limits_posix.h"
#include "bus_posix.h"
#include "file_url.h"
#include "launch_posix.h"
#include "messages.h"
#include "pdf_page_top.h"
#include "sioyek_command.h"
#include "text.h"
#include "viewer_abilities.h"

namespace posix {

namespace {

// The evince family's daemon, which finds or starts the viewer that shows a
// document; a second name where a release renamed it.
struct Daemon {
  const char* names[2];
  const char* path;
  const char* application;  // the viewer's object
  const char* prefix;       // of its interfaces
};

constexpr Daemon kEvinceDaemon = {
    // The second is the name of evince's releases after 48.
    {"org.gnome.evince.Daemon", "org.gnome.Evince.Daemon"},
    "/org/gnome/evince/Daemon",
    "/org/gnome/evince/Evince",
    "org.gnome.evince"};
constexpr Daemon kAtrilDaemon = {{"org.mate.atril.Daemon", nullptr},
                                 "/org/mate/atril/Daemon",
                                 "/org/mate/atril/Atril",
                                 "org.mate.atril"};
constexpr Daemon kXreaderDaemon = {{"org.x.reader.Daemon", nullptr},
                                   "/org/x/reader/Daemon",
                                   "/org/x/reader/Xreader",
                                   "org.x.reader"};

// A program of a family, by its base name.
struct ProgramRow {
  const char* baseName;
  // The viewer it is, as -a names it and the documents list it.
  const char* viewer;
  ViewerFamily family;
  const char* flatpakApp;  // the app that runs it as its own, if known
  // On the session bus: the name that shows the viewer ready (a prefix
  // where its process id follows; for the evince family, the interface of
  // its windows' signals), if it has one.
  const char* busName;
  const Daemon* daemon;  // the evince family's
};

// A viewer's programs are rows next to each other.
constexpr ProgramRow kPrograms[] = {
    {"evince", "evince", ViewerEvince, "org.gnome.Evince",
     "org.gnome.evince.Window", &kEvinceDaemon},
    {"atril", "atril", ViewerEvince, nullptr, "org.mate.atril.Window",
     &kAtrilDaemon},
    {"xreader", "xreader", ViewerEvince, nullptr, "org.x.reader.Window",
     &kXreaderDaemon},
    {"okular", "okular", ViewerOkular, "org.kde.okular", "org.kde.okular",
     nullptr},
    {"zathura", "zathura", ViewerZathura, "org.pwmt.zathura",
     "org.pwmt.zathura.PID-", nullptr},
    {"mupdf", "mupdf", ViewerMuPdf, nullptr, nullptr, nullptr},
    {"mupdf-gl", "mupdf", ViewerMuPdf, nullptr, nullptr, nullptr},
    {"mupdf-x11", "mupdf", ViewerMuPdf, nullptr, nullptr, nullptr},
    {"xpdf", "xpdf", ViewerXpdf, nullptr, nullptr, nullptr},
    {"xpdf.real", "xpdf", ViewerXpdf, nullptr, nullptr, nullptr},
    {"qpdfview", "qpdfview", ViewerQpdfview, nullptr, "local.qpdfview",
     nullptr},
    {"papers", "papers", ViewerPapers, "org.gnome.Papers", nullptr, nullptr},
    {"sioyek", "sioyek", ViewerSioyek, "com.github.ahrm.sioyek", nullptr,
     nullptr},
    {"firefox", "firefox", ViewerBrowser, nullptr, nullptr, nullptr},
    {"firefox-esr", "firefox", ViewerBrowser, nullptr, nullptr, nullptr},
    {"chromium", "chromium", ViewerBrowser, nullptr, nullptr, nullptr},
    {"chromium-browser", "chromium", ViewerBrowser, nullptr, nullptr, nullptr},
    {"google-chrome", "chrome", ViewerBrowser, nullptr, nullptr, nullptr},
    {"google-chrome-stable", "chrome", ViewerBrowser, nullptr, nullptr,
     nullptr},
    {"microsoft-edge", "edge", ViewerBrowser, nullptr, nullptr, nullptr},
    {"brave-browser", "brave", ViewerBrowser, nullptr, nullptr, nullptr},
};

// What a family's start is built from. A page wins over a destination, as
// on Windows. These viewers read the page as a plain integer, so it goes
// in as the number, not as typed.
struct Jump {
  const OpenRequest& request;
  const std::string& documentPath;
  const std::string& viewerPath;
  bool page;
  bool destination;
  std::string number;
};

// ---- What every family's start is made of.

// The row's bus name for the viewer at `viewerPath`; empty when none.
std::string BusNameOf(const std::string& viewerPath) {
  const std::string_view name = BaseName(viewerPath, "/");
  for (const ProgramRow& row : kPrograms) {
    if (name == row.baseName && row.busName != nullptr) return row.busName;
  }
  return std::string();
}

// `start` reaching the running viewer through a session bus: `before` its
// arguments, and `ready` showing that it takes the next jump.
ViewerArguments OverBus(ViewerArguments start,
                        const std::vector<std::string>& before,
                        const ReadySign& ready) {
  start.busArguments = before;
  start.busArguments.insert(start.busArguments.end(), start.arguments.begin(),
                            start.arguments.end());
  start.ready = ready;
  return start;
}

ReadySign OwnsName(const std::string& name) {
  ReadySign ready;
  ready.kind = ReadyOwnsName;
  ready.object.name = name;
  return ready;
}

// The program's arguments with the document on its own among them.
ViewerArguments WithDocument(const std::string& program,
                             std::vector<std::string> before,
                             const std::string& documentPath,
                             const std::vector<std::string>& after) {
  ViewerArguments start;
  start.program = program;
  start.arguments = std::move(before);
  start.document = start.arguments.size();
  start.arguments.push_back(documentPath);
  start.arguments.insert(start.arguments.end(), after.begin(), after.end());
  return start;
}

// The program's arguments with the document joined to another value.
ViewerArguments Joined(const std::string& program, std::string argument) {
  ViewerArguments start;
  start.program = program;
  start.arguments.push_back(std::move(argument));
  return start;
}

// The name a viewer is known by in the lines: its program's base name.
std::string ViewerName(const std::string& viewerPath) {
  return std::string(BaseName(viewerPath, "/"));
}

ViewerArguments Refusal(std::string message) {
  ViewerArguments refused;
  refused.refusal = std::move(message);
  return refused;
}

ViewerArguments NoDestination(const std::string& viewerPath) {
  return Refusal(JumpNotSupported("destination", ViewerName(viewerPath)));
}

ViewerArguments PageNumberRefusal(const std::string& viewerPath,
                                  const std::string& documentPath) {
  return Refusal(CannotBeSent("Destination that reads as a page number",
                              ViewerName(viewerPath), documentPath, "opened"));
}

// The program named `name` in the viewer's own directory, when it is there.
// A viewer named without a directory (inside flatpak) has none we can see.
std::string Companion(const std::string& viewerPath, const char* name) {
  const std::size_t slash = viewerPath.rfind('/');
  if (slash == std::string::npos) return std::string();
  const std::string path = viewerPath.substr(0, slash + 1) + name;
  return platform::IsExecutableFile(path.c_str()) ? path : std::string();
}

// The viewers that take the line on their command line are reached as soon
// as a session bus answers.
bool BusAnswers(const ReadySign&) {
  const platform::BusConnection bus = platform::ConnectSessionBus(kBusAnswerMs);
  if (bus == 0) return false;
  platform::CloseSessionBus(bus);
  return true;
}

// ---- evince, atril, xreader.

ViewerArguments EvinceStart(const Jump& jump) {
  // A second evince hands the document to the one that shows it, which
  // takes the next jump once it has loaded it.
  ReadySign ready;
  ready.kind = ReadyDocumentLoaded;
  ready.object.interface = BusNameOf(jump.viewerPath);
  ready.method = "DocumentLoaded";
  const std::vector<std::string> none;
  // -p would be a page label; -i is the index.
  if (jump.page) {
    return OverBus(WithDocument(jump.viewerPath, {"-i", jump.number},
                                jump.documentPath, {}),
                   none, ready);
  }
  if (jump.destination) {
    return OverBus(
        WithDocument(jump.viewerPath, {"-n", jump.request.destination},
                     jump.documentPath, {}),
        none, ready);
  }
  return OverBus(WithDocument(jump.viewerPath, {}, jump.documentPath, {}), none,
                 ready);
}

// The line goes by the daemon; the bus form is the page's.
ForwardSearch EvinceForwardSearch(const std::string& documentPath,
                                  const FoundLine& line) {
  ForwardSearch search;
  if (SourceBesideDocument(documentPath, line.input)) search.marks = true;
  return search;
}

// The daemon of the viewer whose windows' interface is `interface`.
const Daemon* DaemonOf(const std::string& interface) {
  for (const ProgramRow& row : kPrograms) {
    if (row.daemon != nullptr && interface == row.busName) return row.daemon;
  }
  return nullptr;
}

std::vector<platform::BusObject> DaemonObjects(const Daemon& daemon) {
  std::vector<platform::BusObject> objects;
  for (const char* name : daemon.names) {
    if (name == nullptr) continue;
    objects.push_back(
        {name, daemon.path, std::string(daemon.prefix) + ".Daemon"});
  }
  return objects;
}

bool DaemonReachable(const ReadySign& ready) {
  const platform::BusConnection bus = platform::ConnectSessionBus(kBusAnswerMs);
  if (bus == 0) return false;
  bool reachable = false;
  const std::optional<std::vector<std::string>> running =
      ListBusNames(bus, kBusAnswerMs);
  const std::optional<std::vector<std::string>> startable =
      ListActivatableBusNames(bus, kBusAnswerMs);
  if (const Daemon* daemon = DaemonOf(ready.object.interface)) {
    for (const platform::BusObject& object : DaemonObjects(*daemon)) {
      for (const auto& names : {running, startable}) {
        if (names && std::find(names->begin(), names->end(), object.name) !=
                         names->end()) {
          reachable = true;
        }
      }
    }
  }
  platform::CloseSessionBus(bus);
  return reachable;
}

// The viewer that shows `uri`, by its unique name, as `daemon` answers;
// with `start`, the daemon starts one for it.
std::optional<std::string> FindDocument(platform::BusConnection bus,
                                        const platform::BusObject& daemon,
                                        const std::string& uri, bool start,
                                        std::uint32_t timeoutMs) {
  platform::BusCall call = {
      daemon, "FindDocument", {BusText(uri), BusFlag(start)}, "(s)"};
  call.startPeer = start;
  return ReplyText(platform::CallBus(bus, call, timeoutMs));
}

// The viewer that shows `uri` already, by its unique name, as one of the
// daemon's names answers; none when no daemon knows one.
std::optional<std::string> ViewerShowingDocument(platform::BusConnection bus,
                                                 const Daemon& daemon,
                                                 const std::string& uri) {
  for (const platform::BusObject& object : DaemonObjects(daemon)) {
    std::optional<std::string> owner =
        FindDocument(bus, object, uri, false, kBusAnswerMs);
    if (owner && !owner->empty()) return owner;
  }
  return std::nullopt;
}

// The timestamp that the family's calls carry: 0, now, brings the window
// forward as a click would; with -g the oldest, which a manager that
// prevents focus stealing takes for no request of the user's.
std::uint32_t EvinceTimestamp(const OpenRequest& request) {
  return request.background ? 1 : 0;
}

// The viewer `owner` (a unique name) shows the document: its first window
// is sent the line.
bool SyncViewInWindow(platform::BusConnection bus, const Daemon& daemon,
                      const std::string& owner, const std::string& source,
                      std::int32_t line, std::uint32_t timestamp) {
  const platform::BusObject application = {
      owner, daemon.application, std::string(daemon.prefix) + ".Application"};
  const std::optional<std::vector<std::string>> windows =
      ReplyTexts(platform::CallBus(
          bus, {application, "GetWindowList", {}, "(ao)"}, kBusAnswerMs));
  if (!windows || windows->empty()) return false;
  const platform::BusObject window = {owner, windows->front(),
                                      std::string(daemon.prefix) + ".Window"};
  // Column 0, as `synctex view -i LINE:0:SOURCE`.
  return platform::CallBus(
             bus,
             {window,
              "SyncView",
              {BusText(source), BusTuple({BusInt32(line), BusInt32(0)}),
               BusUint32(timestamp)},
              "()"},
             kBusAnswerMs)
      .has_value();
}

// A viewer that the daemon starts for the document: the line is for the
// window once it has loaded it.
bool SyncViewInStarted(platform::BusConnection bus, const Daemon& daemon,
                       const ReadySign& ready,
                       const platform::CommandLineFile& file,
                       const std::string& source, std::int32_t line,
                       std::uint32_t timestamp) {
  const platform::BusSignalWatch watch = platform::WatchBusSignal(
      bus, ready.object.interface.c_str(), "DocumentLoaded", file.uri);
  if (watch == 0) return false;
  bool synced = false;
  for (const platform::BusObject& object : DaemonObjects(daemon)) {
    const std::uint64_t start = platform::MonotonicMs();
    const std::optional<std::string> owner =
        FindDocument(bus, object, file.uri, true, kDaemonStartMs);
    if (!owner || owner->empty()) continue;
    while (!platform::BusSignalCame(bus, watch) &&
           platform::MonotonicMs() - start < kDaemonStartMs) {
      platform::Pause(kReadyPollMs);
    }
    platform::Pause(kLayoutSettleMs);
    synced = SyncViewInWindow(bus, daemon, *owner, source, line, timestamp);
    break;
  }
  platform::StopWatchingBusSignal(bus, watch);
  return synced;
}

// The viewer `owner` that shows the document is moved to the page or the
// destination through its application's Reload, as a second start of it
// would hand them over; with neither it shows the document as it is.
bool ReloadAt(platform::BusConnection bus, const Daemon& daemon,
              const std::string& owner, const OpenRequest& request) {
  const platform::BusObject application = {
      owner, daemon.application, std::string(daemon.prefix) + ".Application"};
  std::vector<std::pair<std::string, platform::BusValue>> place;
  if (request.pageNumber > 0) {
    // The index from 0, as -i gives it.
    place.emplace_back(
        "page-index",
        BusUint32(static_cast<std::uint32_t>(request.pageNumber - 1)));
  } else if (!request.destination.empty()) {
    place.emplace_back("named-dest", BusText(request.destination));
  }
  return platform::CallBus(bus,
                           {application,
                            "Reload",
                            {BusVardict(std::move(place)),
                             BusUint32(EvinceTimestamp(request))},
                            "()"},
                           kBusAnswerMs)
      .has_value();
}

// The daemon of the viewer whose windows' interface `ready` names finds the
// viewer that shows `file`, or starts one and waits until it has loaded it,
// and its window is sent the line. False when any step finds nothing or
// does not answer in time.
bool SyncViewThroughDaemon(platform::BusConnection bus, const ReadySign& ready,
                           const platform::CommandLineFile& file,
                           const OpenRequest& request) {
  const FoundLine& line = request.foundLine;
  const std::optional<std::string> source =
      AbsoluteSource(file.path, line.input);
  const Daemon* daemon = DaemonOf(ready.object.interface);
  if (!source || daemon == nullptr) return false;
  // A viewer that shows the document already has it loaded.
  const std::optional<std::string> owner =
      ViewerShowingDocument(bus, *daemon, file.uri);
  const std::uint32_t timestamp = EvinceTimestamp(request);
  if (owner) {
    return SyncViewInWindow(bus, *daemon, *owner, *source, line.line,
                            timestamp);
  }
  return SyncViewInStarted(bus, *daemon, ready, file, *source, line.line,
                           timestamp);
}

// The daemon finds the viewer that shows the document: the line goes to its
// window, the page or the destination to its application.
bool EvinceReachRunning(platform::BusConnection bus, const ReadySign& ready,
                        const platform::CommandLineFile& file,
                        const OpenRequest& request) {
  if (request.foundLine.line > 0) {
    return SyncViewThroughDaemon(bus, ready, file, request);
  }
  const Daemon* daemon = DaemonOf(ready.object.interface);
  if (daemon == nullptr) return false;
  const std::optional<std::string> owner =
      ViewerShowingDocument(bus, *daemon, file.uri);
  return owner && ReloadAt(bus, *daemon, *owner, request);
}

// ---- okular.

// okular reads such a value after '#' as a page, not a name: digits, with a
// sign and blanks around them allowed.
bool OkularReadsAsPage(const std::string& value) {
  std::size_t begin = 0;
  std::size_t end = value.size();
  while (begin < end && IsAsciiBlank(value[begin])) ++begin;
  while (end > begin && IsAsciiBlank(value[end - 1])) --end;
  if (begin < end && (value[begin] == '+' || value[begin] == '-')) ++begin;
  return AllDigits(value.substr(begin, end - begin));
}

ViewerArguments OkularStart(const Jump& jump) {
  // --unique takes one file: the run starts one per document.
  const ReadySign ready = OwnsName(BusNameOf(jump.viewerPath));
  const std::string& name = jump.request.destination;
  if (jump.page) {
    return OverBus(WithDocument(jump.viewerPath, {"-p", jump.number},
                                jump.documentPath, {}),
                   {"--unique"}, ready);
  }
  if (jump.destination) {
    // okular splits the argument at its last '#'.
    if (name.find('#') != std::string::npos) {
      return Refusal(CannotBeSent("Destination with '#'", "okular",
                                  jump.documentPath, "opened"));
    }
    if (OkularReadsAsPage(name)) {
      return PageNumberRefusal(jump.viewerPath, jump.documentPath);
    }
    return OverBus(Joined(jump.viewerPath, jump.documentPath + "#" + name),
                   {"--unique"}, ready);
  }
  return OverBus(WithDocument(jump.viewerPath, {}, jump.documentPath, {}),
                 {"--unique"}, ready);
}

ForwardSearch OkularForwardSearch(const std::string& documentPath,
                                  const FoundLine& line) {
  // okular takes the name as it comes, to SyncTeX's own matching; it reads
  // the digits after "src:" as the line and trims the rest, and splits the
  // whole at its last '#'.
  ForwardSearch search;
  const std::string& input = line.input;
  if (input.empty() || !IsUtf8(input) || (input[0] >= '0' && input[0] <= '9') ||
      HasBlankEdge(input) || input.find('#') != std::string::npos) {
    return search;
  }
  search.marks = true;
  search.busArguments = {
      "--unique",
      documentPath + "#src:" + std::to_string(line.line) + " " + input};
  return search;
}

// okular expands %f, %l, %c and %% anywhere in the command, a path quoted
// for where it stands, and then splits it into the shell's words. Inside
// double quotes it leaves a backslash before a '$' or '`' of the path, so
// the path stands outside any quotes.
EditorArguments OkularEditor(const EditorCommand& command) {
  std::string text;
  for (const EditorWord& word : command.words) {
    if (!text.empty()) text += ' ';
    for (const EditorPiece& piece : word) {
      if (piece.kind == EditorSourcePath) {
        text += "%f";
      } else if (piece.kind == EditorSourceLine) {
        text += "%l";
      } else {
        std::string doubled;
        for (const char c : piece.text)
          doubled += c == '%' ? "%%" : std::string(1, c);
        text += SingleQuoted(doubled);
      }
    }
  }
  return EditorArguments{std::nullopt, {"--editor-cmd", text}};
}

// A running okular's part: the one started with --unique is
// org.kde.okular, any other org.kde.okular-PID.
platform::BusObject OkularPart(const std::string& name) {
  return {name, "/okular", "org.kde.okular"};
}

std::optional<std::string> OkularCurrentDocument(
    platform::BusConnection bus, const platform::BusObject& part,
    std::uint32_t timeoutMs) {
  return ReplyText(
      platform::CallBus(bus, {part, "currentDocument", {}, "(s)"}, timeoutMs));
}

// The part opens the document's URL with what follows its '#', which it
// reads decoded, as its command line's "FILE#..." is read: a source
// reference, or a destination.
bool OkularOpensAt(platform::BusConnection bus, const platform::BusObject& part,
                   const platform::CommandLineFile& file,
                   const std::string& fragment) {
  return platform::CallBus(
             bus,
             {part,
              "openDocument",
              {BusText(file.uri + "#" + EncodeUrlValue(fragment))},
              "()"},
             kBusAnswerMs)
      .has_value();
}

// The okular that shows the document is sent the line, the page or the
// destination; one that shows it and is asked for neither has nothing to
// do.
bool OkularReachRunning(platform::BusConnection bus, const ReadySign& ready,
                        const platform::CommandLineFile& file,
                        const OpenRequest& request) {
  const std::optional<std::string> running =
      FindViewerShowing(bus, OkularPart(ready.object.name),
                        OkularCurrentDocument, file.path, kBusAnswerMs);
  if (!running) return false;
  const platform::BusObject part = OkularPart(*running);
  if (request.foundLine.line > 0) {
    // The name was taken by its forward search's rules.
    return OkularOpensAt(bus, part, file,
                         "src:" + std::to_string(request.foundLine.line) + " " +
                             request.foundLine.input);
  }
  if (request.pageNumber > 0) {
    // From 1; a page past the end is okular's to refuse.
    return platform::CallBus(
               bus,
               {part,
                "goToPage",
                {BusUint32(static_cast<std::uint32_t>(request.pageNumber))},
                "()"},
               kBusAnswerMs)
        .has_value();
  }
  if (!request.destination.empty()) {
    return OkularOpensAt(bus, part, file, request.destination);
  }
  return true;
}

// ---- zathura.

ViewerArguments ZathuraStart(const Jump& jump) {
  ReadySign ready;
  ready.kind = ReadyShowsDocument;
  ready.object = {BusNameOf(jump.viewerPath), "/org/pwmt/zathura",
                  "org.pwmt.zathura"};
  ready.property = "filename";
  ready.method = "GotoPage";
  if (jump.page) {
    return OverBus(WithDocument(jump.viewerPath, {"-P", jump.number},
                                jump.documentPath, {}),
                   {}, ready);
  }
  if (jump.destination) return NoDestination(jump.viewerPath);
  return OverBus(WithDocument(jump.viewerPath, {}, jump.documentPath, {}), {},
                 ready);
}

ForwardSearch ZathuraForwardSearch(const std::string& documentPath,
                                   const FoundLine& line) {
  ForwardSearch search;
  const std::optional<std::string> source =
      SourceBesideDocument(documentPath, line.input);
  if (!source) return search;
  search.marks = true;
  search.busArguments = {"--synctex-forward",
                         std::to_string(line.line) + ":0:" + *source,
                         documentPath};
  return search;
}

// zathura splits the command as GLib's shell parser does, then puts the
// line, the column and the path into each word where its %{...} names
// stand: text that holds one of those names would be changed.
EditorArguments ZathuraEditor(const EditorCommand& command) {
  std::string text;
  for (const EditorWord& word : command.words) {
    if (!text.empty()) text += ' ';
    for (const EditorPiece& piece : word) {
      if (piece.kind == EditorSourcePath) {
        text += "%{input}";
      } else if (piece.kind == EditorSourceLine) {
        text += "%{line}";
      } else {
        for (const char* name : {"%{line}", "%{column}", "%{input}"}) {
          if (piece.text.find(name) != std::string::npos) {
            return EditorArguments{std::string("text holding '") + name +
                                       "', which zathura replaces",
                                   {}};
          }
        }
        text += SingleQuoted(piece.text);
      }
    }
  }
  return EditorArguments{std::nullopt, {"-x", text}};
}

std::optional<std::string> ZathuraFilename(platform::BusConnection bus,
                                           const platform::BusObject& object,
                                           std::uint32_t timeoutMs) {
  return ReadBusTextProperty(bus, object, "filename", timeoutMs);
}

// The running instance `object` is sent the line.
bool SynctexViewInRunning(platform::BusConnection bus,
                          const platform::BusObject& object,
                          const std::string& documentPath,
                          const FoundLine& line) {
  const std::optional<std::string> source =
      SourceBesideDocument(documentPath, line.input);
  if (!source) return false;
  // zathura counts the lines it is sent on the bus from 0, as its own
  // --synctex-forward sends them.
  return ReplyFlag(platform::CallBus(
                       bus,
                       {object,
                        "SynctexView",
                        {BusText(*source),
                         BusUint32(static_cast<std::uint32_t>(line.line - 1)),
                         BusUint32(0)},
                        "(b)"},
                       kBusAnswerMs))
      .value_or(false);
}

// A running zathura that shows the document is sent the line or the page.
// False when none shows it, or the one found no longer answers.
bool ZathuraReachRunning(platform::BusConnection bus, const ReadySign& ready,
                         const platform::CommandLineFile& file,
                         const OpenRequest& request) {
  const std::optional<std::string> running = FindViewerShowing(
      bus, ready.object, ZathuraFilename, file.path, kBusAnswerMs);
  if (!running) return false;
  platform::BusObject object = ready.object;
  object.name = *running;
  if (request.foundLine.line > 0) {
    return SynctexViewInRunning(bus, object, file.path, request.foundLine);
  }
  if (request.pageNumber <= 0) return true;
  // Its answer is whether the page exists: a page past the end is the
  // viewer's to refuse, as it would be on its command line.
  const auto page = static_cast<std::uint32_t>(request.pageNumber - 1);
  return ReplyFlag(platform::CallBus(
                       bus, {object, ready.method, {BusUint32(page)}, "(b)"},
                       kBusAnswerMs))
      .has_value();
}

// ---- mupdf.

ViewerArguments MuPdfStart(const Jump& jump) {
  if (jump.page) {
    return WithDocument(jump.viewerPath, {}, jump.documentPath, {jump.number});
  }
  if (!jump.destination) {
    return WithDocument(jump.viewerPath, {}, jump.documentPath, {});
  }
  // Only the OpenGL build takes a name; the X11 one reads a page.
  const std::string program = ViewerName(jump.viewerPath) == "mupdf-gl"
                                  ? jump.viewerPath
                                  : Companion(jump.viewerPath, "mupdf-gl");
  if (program.empty()) return NoDestination(jump.viewerPath);
  const std::string& name = jump.request.destination;
  // mupdf-gl takes a value of digits alone for a page.
  if (AllDigits(name)) return PageNumberRefusal(program, jump.documentPath);
  return WithDocument(program, {}, jump.documentPath, {name});
}

// ---- xpdf.

// The xpdf remote server that every jump goes to.
constexpr char kXpdfServer[] = "pdfjump";

// Whether xpdf's remote server reads `value` back as it is: the client sends
// it inside a command, "openFileAtPage(FILE,PAGE)" ended by a line feed, so a
// line feed would start a command of the sender's choosing, and a comma or
// a parenthesis would end the value early. Such a document is started in a
// window of its own instead, where its name is an argument.
bool XpdfServerCanTake(const std::string& value) {
  return value.find_first_of("\n,()") == std::string::npos;
}

ViewerArguments XpdfStart(const Jump& jump) {
  const std::string& name = jump.request.destination;
  ViewerArguments start;
  if (jump.page) {
    start = WithDocument(jump.viewerPath, {}, jump.documentPath, {jump.number});
  } else if (jump.destination) {
    // Debian's xpdf is a shell wrapper that splits the value at blanks; the
    // program behind it takes it whole. Elsewhere xpdf is the program.
    std::string program = ViewerName(jump.viewerPath) == "xpdf.real"
                              ? jump.viewerPath
                              : Companion(jump.viewerPath, "xpdf.real");
    if (program.empty()) program = jump.viewerPath;
    start = WithDocument(program, {}, jump.documentPath, {"+" + name});
  } else {
    start = WithDocument(jump.viewerPath, {}, jump.documentPath, {});
  }
  // The server opens what it is sent in its own directory, so the document
  // goes by its absolute path. Nothing on the bus shows the server ready:
  // the bus only keeps jumps apart, until the one started holds the
  // document and waits for events.
  const std::optional<std::string> absolute =
      platform::AbsolutePath(jump.documentPath.c_str());
  if (!absolute || !StartsWith(*absolute, "/") ||
      !XpdfServerCanTake(*absolute) ||
      (jump.destination && !XpdfServerCanTake(name))) {
    return start;
  }
  start.busArguments = {"-remote", kXpdfServer, *absolute};
  start.ready.kind = ReadyHoldsDocumentIdle;
  start.ready.object.name = *absolute;
  start.busArguments.insert(
      start.busArguments.end(),
      start.arguments.begin() + static_cast<std::ptrdiff_t>(start.document) + 1,
      start.arguments.end());
  return start;
}

// ---- qpdfview.

ViewerArguments QpdfviewStart(const Jump& jump) {
  const ReadySign ready = OwnsName(BusNameOf(jump.viewerPath));
  if (jump.page) {
    return OverBus(
        Joined(jump.viewerPath, jump.documentPath + "#" + jump.number),
        {"--unique"}, ready);
  }
  if (jump.destination) return NoDestination(jump.viewerPath);
  return OverBus(WithDocument(jump.viewerPath, {}, jump.documentPath, {}),
                 {"--unique"}, ready);
}

ForwardSearch QpdfviewForwardSearch(const std::string& documentPath,
                                    const FoundLine& line) {
  ForwardSearch search;
  const std::optional<std::string> source =
      SourceBesideDocument(documentPath, line.input);
  // qpdfview splits the argument at its last "#src:".
  if (!source || source->find("#src:") != std::string::npos) return search;
  search.marks = true;
  search.busArguments = {"--unique", documentPath + "#src:" + *source + ":" +
                                         std::to_string(line.line) + ":0"};
  return search;
}

// The --unique window takes the page in the tab that shows the document,
// or opens it in a new one, as a second start hands it over. It has no
// method for a source line: the start's "#src:" form is for that.
bool QpdfviewReachRunning(platform::BusConnection bus, const ReadySign& ready,
                          const platform::CommandLineFile& file,
                          const OpenRequest& request) {
  if (request.foundLine.line > 0) return false;
  const platform::BusObject window = {ready.object.name, "/MainWindow",
                                      "local.qpdfview.MainWindow"};
  std::vector<platform::BusValue> arguments = {BusText(file.path)};
  // From 1; a page past the end is qpdfview's to refuse.
  if (request.pageNumber > 0) arguments.push_back(BusInt32(request.pageNumber));
  const bool shown =
      ReplyFlag(platform::CallBus(bus,
                                  {window, "jumpToPageOrOpenInNewTab",
                                   std::move(arguments), "(b)"},
                                  kBusAnswerMs))
          .value_or(false);
  // The jump leaves the window where it is; its own call brings it forward.
  if (shown && !request.background) {
    platform::CallBus(bus, {window, "raiseAndActivate", {}, "()"},
                      kBusAnswerMs);
  }
  return shown;
}

// ---- GNOME Papers.

// Papers takes evince's switches and opens a window for every call: there
// is no running one to reach, and no forward search of its own.
ViewerArguments PapersStart(const Jump& jump) {
  // -p would be a page label; -i is the index.
  if (jump.page) {
    return WithDocument(jump.viewerPath, {"-i", jump.number}, jump.documentPath,
                        {});
  }
  if (jump.destination) {
    return WithDocument(jump.viewerPath, {"-n", jump.request.destination},
                        jump.documentPath, {});
  }
  return WithDocument(jump.viewerPath, {}, jump.documentPath, {});
}

// ---- sioyek.

// Its local server: the next sioyek started hands its arguments to the one
// that listens there and ends.
constexpr char kSioyekServer[] = "sioyek";

ViewerArguments SioyekStart(const Jump& jump) {
  if (jump.destination) return NoDestination(jump.viewerPath);
  ReadySign ready;
  ready.kind = ReadyLocalServer;
  ready.object.name = kSioyekServer;
  // --reuse-window: the one window takes every document, whatever the
  // user's should_launch_new_window says. sioyek 2.0 rejects
  // --reuse-instance.
  if (!jump.page) {
    return OverBus(WithDocument(jump.viewerPath, {"--reuse-window"},
                                jump.documentPath, {}),
                   {}, ready);
  }
  ViewerArguments start = OverBus(
      WithDocument(jump.viewerPath, {"--reuse-window", "--page", jump.number},
                   jump.documentPath, {}),
      {}, ready);
  // --page puts the page's top at the middle of the window; the running
  // viewer's own command shows it from its top. A start with the command
  // would crash, and a found line is placed by the viewer's search.
  if (jump.request.foundLine.line <= 0) {
    start.afterReady = {"--execute-command", "goto_page_with_page_number",
                        "--execute-command-data", jump.number};
  }
  return start;
}

ForwardSearch SioyekForwardSearch(const std::string& documentPath,
                                  const FoundLine& line) {
  ForwardSearch search;
  const std::optional<std::string> source =
      SourceBesideDocument(documentPath, line.input);
  if (!source) return search;
  search.marks = true;
  search.busArguments = {
      "--reuse-window",        "--forward-search-file",   *source,
      "--forward-search-line", std::to_string(line.line), documentPath};
  return search;
}

EditorArguments SioyekEditor(const EditorCommand& command) {
  const SioyekCommand form = SioyekInverseSearch(command);
  if (form.refusal) return EditorArguments{form.refusal, {}};
  return EditorArguments{std::nullopt, {"--inverse-search", form.text}};
}

// sioyek searches the line given on its command line, with a bus or none.
bool MarksWhenStarted(const ReadySign&) { return true; }

// ---- The browsers.

ViewerArguments BrowserStart(const Jump& jump) {
  const std::optional<std::string> absolute =
      platform::AbsolutePath(jump.documentPath.c_str());
  if (!absolute || !StartsWith(*absolute, "/")) {
    return Refusal(NoAbsolutePath(jump.documentPath, "opened"));
  }
  return Joined(jump.viewerPath, FileUrl("", *absolute, jump.request));
}

// The browsers that show PDF files in PDF.js, which measures from the
// page's bottom; the others have Chromium's viewer, which needs nothing
// more.
constexpr const char* kPdfJsBrowsers[] = {"firefox", "firefox-esr"};

// ---- Any other viewer: opened through its desktop entry, never started
// from here.

ViewerArguments OtherStart(const Jump&) { return ViewerArguments(); }

// ---- The families.

struct FamilyRow {
  ViewerFamily family;
  ViewerAbilities can;
  // Whether flatpak can forward the document into the app's sandbox: a
  // file: URL is not forwarded, so the entry opens it.
  bool inFlatpak;
  ViewerArguments (*start)(const Jump& jump);
  // The functions below are null for a family that does not do it.
  // Given a line (line.line > 0) that the viewer may find itself.
  ForwardSearch (*forwardSearch)(const std::string& documentPath,
                                 const FoundLine& line);
  bool (*reachable)(const ReadySign& ready);
  ReachRunningViewer reachRunning;
  // How its start takes the editor command for inverse search.
  EditorArguments (*editor)(const EditorCommand& command);
  // With -g, the switch of every start that keeps its window back; null
  // for none.
  const char* keepsBack;
};

constexpr ViewerAbilities kGoesToBoth = GoesToPage | GoesToDestination;
// Every driven family's window is found on an X display and brought
// forward, or with -g the keyboard handed back (focus_posix.cpp), beside
// what the viewer itself takes.
constexpr ViewerAbilities kFocus = ComesForward | StaysBack;

constexpr FamilyRow kFamilies[] = {
    {ViewerEvince, kGoesToBoth | MarksLine | ReusesWindow | kFocus, true,
     EvinceStart, EvinceForwardSearch, DaemonReachable, EvinceReachRunning,
     nullptr, nullptr},
    // --noraise: a start handed to the running one leaves it where it is.
    {ViewerOkular,
     kGoesToBoth | MarksLine | ReusesWindow | TakesEditor | kFocus, true,
     OkularStart, OkularForwardSearch, BusAnswers, OkularReachRunning,
     OkularEditor, "--noraise"},
    {ViewerZathura,
     GoesToPage | MarksLine | ReusesWindow | TakesEditor | kFocus, true,
     ZathuraStart, ZathuraForwardSearch, BusAnswers, ZathuraReachRunning,
     ZathuraEditor, nullptr},
    {ViewerMuPdf, kGoesToBoth | WindowPerCall | kFocus, true, MuPdfStart,
     nullptr, nullptr, nullptr, nullptr, nullptr},
    {ViewerXpdf, kGoesToBoth | ReusesWindow | kFocus, true, XpdfStart, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {ViewerQpdfview, GoesToPage | MarksLine | ReusesWindow | kFocus, true,
     QpdfviewStart, QpdfviewForwardSearch, BusAnswers, QpdfviewReachRunning,
     nullptr, nullptr},
    {ViewerPapers, kGoesToBoth | WindowPerCall | kFocus, true, PapersStart,
     nullptr, nullptr, nullptr, nullptr, nullptr},
    // --nofocus: the running one that a start hands the document to stays
    // behind.
    {ViewerSioyek, GoesToPage | MarksLine | ReusesWindow | TakesEditor | kFocus,
     true, SioyekStart, SioyekForwardSearch, MarksWhenStarted, nullptr,
     SioyekEditor, "--nofocus"},
    {ViewerBrowser, kGoesToBoth | PlacesLine | kFocus, false, BrowserStart,
     nullptr, nullptr, nullptr, nullptr, nullptr},
    // Opened as the desktop opens it: the keyboard is the desktop's to give.
    {ViewerOther, kNoAbilities, false, OtherStart, nullptr, nullptr, nullptr,
     nullptr, nullptr},
};

// A row's abilities and its functions say the same.
constexpr bool RowIsWhole(const FamilyRow& row) {
  const bool marks = Can(row.can, MarksLine);
  return row.start != nullptr && (row.forwardSearch != nullptr) == marks &&
         (row.reachable != nullptr) == marks &&
         (row.editor != nullptr) == Can(row.can, TakesEditor) &&
         (row.reachRunning == nullptr || Can(row.can, ReusesWindow));
}

constexpr bool EveryFamilyHasItsRow() {
  if (std::size(kFamilies) != static_cast<std::size_t>(kFamilyCount)) {
    return false;
  }
  for (int i = 0; i < kFamilyCount; ++i) {
    if (kFamilies[i].family != i || !RowIsWhole(kFamilies[i])) return false;
  }
  return true;
}
static_assert(EveryFamilyHasItsRow(),
              "each family has its whole row, in the order of ViewerFamily");

const FamilyRow& RowOf(ViewerFamily family) {
  return kFamilies[static_cast<std::size_t>(family)];
}

}  // namespace

bool PlaceLineInBrowser(const std::string& programPath,
                        const std::string& documentPath, LinePlace& place) {
  const std::string_view name = BaseName(programPath, "/");
  for (const char* pdfJs : kPdfJsBrowsers) {
    if (name == pdfJs) return MeasureFromPageBottom(documentPath, place);
  }
  return true;
}

ViewerFamily ClassifyViewer(const std::string& viewerPath) {
  const std::string_view name = BaseName(viewerPath, "/");
  for (const ProgramRow& row : kPrograms) {
    if (name == row.baseName) return row.family;
  }
  return ViewerOther;
}

std::vector<std::string> TableProgramNames() {
  std::vector<std::string> names;
  for (const ProgramRow& row : kPrograms) names.emplace_back(row.baseName);
  return names;
}

std::vector<KnownViewer> KnownViewers() {
  std::vector<KnownViewer> viewers;
  for (const ProgramRow& row : kPrograms) {
    if (viewers.empty() || viewers.back().name != row.viewer) {
      viewers.push_back({row.viewer, row.family, {}});
    }
    viewers.back().programs.emplace_back(row.baseName);
  }
  return viewers;
}

std::vector<std::string> ViewerProgramsOf(const std::string& program) {
  const std::string_view name = BaseName(program, "/");
  for (const KnownViewer& viewer : KnownViewers()) {
    for (const std::string& own : viewer.programs) {
      if (own == name) return viewer.programs;
    }
  }
  return {};
}

bool FlatpakAppViewer(const std::string& app, ViewerFamily& family,
                      std::string& program) {
  for (const ProgramRow& row : kPrograms) {
    if (row.flatpakApp != nullptr && app == row.flatpakApp) {
      family = row.family;
      program = row.baseName;
      return true;
    }
  }
  return false;
}

ViewerArguments BuildViewerArguments(ViewerFamily family,
                                     const OpenRequest& request,
                                     const std::string& documentPath,
                                     const std::string& viewerPath) {
  const bool page = request.pageNumber > 0;
  const Jump jump = {request,
                     documentPath,
                     viewerPath,
                     page,
                     !page && !request.destination.empty(),
                     std::to_string(request.pageNumber)};
  ViewerArguments start = RowOf(family).start(jump);
  const char* keepsBack = RowOf(family).keepsBack;
  if (!request.background || keepsBack == nullptr || start.refusal) {
    return start;
  }
  start.arguments.insert(start.arguments.begin(), keepsBack);
  if (start.document != kNoDocumentArgument) ++start.document;
  for (std::vector<std::string>* form :
       {&start.busArguments, &start.afterReady}) {
    if (!form->empty()) form->insert(form->begin(), keepsBack);
  }
  return start;
}

ForwardSearch PlanForwardSearch(ViewerFamily family,
                                const std::string& documentPath,
                                const OpenRequest& request) {
  const FamilyRow& row = RowOf(family);
  const FoundLine& line = request.foundLine;
  if (line.line <= 0 || row.forwardSearch == nullptr) return ForwardSearch();
  ForwardSearch search = row.forwardSearch(documentPath, line);
  if (request.background && row.keepsBack != nullptr &&
      !search.busArguments.empty()) {
    search.busArguments.insert(search.busArguments.begin(), row.keepsBack);
  }
  return search;
}

bool ForwardSearchReachable(ViewerFamily family, const ReadySign& ready) {
  const FamilyRow& row = RowOf(family);
  return row.reachable != nullptr && row.reachable(ready);
}

ViewerAbilities AbilitiesOf(ViewerFamily family) { return RowOf(family).can; }

EditorArguments BuildEditorArguments(ViewerFamily family,
                                     const EditorCommand& command) {
  const FamilyRow& row = RowOf(family);
  if (command.words.empty() || row.editor == nullptr) return EditorArguments();
  return row.editor(command);
}

bool StartsInFlatpak(ViewerFamily family) { return RowOf(family).inFlatpak; }

std::uint32_t StartSettleMs(ViewerFamily family) {
  return Can(RowOf(family).can, WindowPerCall) ? kStartedCheckMs
                                               : kLaunchWaitMs;
}

ReachRunningViewer RunningViewerReach(ViewerFamily family) {
  return RowOf(family).reachRunning;
}

}  // namespace posix
