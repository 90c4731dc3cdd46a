#include "viewers_posix.h"

#include "desktop_exec_posix.h"
#include "file_url.h"
#include "forward_search_posix.h"
#include "messages.h"
#include "reuse_posix.h"
#include "run_limits.h"
#include "text.h"

namespace posix {

namespace {

struct ViewerRow {
  const char* baseName;
  ViewerFamily family;
  const char* flatpakApp;  // the app that runs it as its own, if known
  // On the session bus: the name that shows the viewer ready (a prefix
  // where its process id follows; for evince and atril, the interface of
  // their windows' signals), if it has one.
  const char* busName;
};

constexpr ViewerRow kViewerTable[] = {
    {"evince", ViewerEvince, "org.gnome.Evince", "org.gnome.evince.Window"},
    {"atril", ViewerEvince, nullptr, "org.mate.atril.Window"},
    {"xreader", ViewerEvince, nullptr, "org.x.reader.Window"},
    {"okular", ViewerOkular, "org.kde.okular", "org.kde.okular"},
    {"zathura", ViewerZathura, "org.pwmt.zathura", "org.pwmt.zathura.PID-"},
    {"mupdf", ViewerMuPdf, nullptr, nullptr},
    {"mupdf-gl", ViewerMuPdf, nullptr, nullptr},
    {"mupdf-x11", ViewerMuPdf, nullptr, nullptr},
    {"xpdf", ViewerXpdf, nullptr, nullptr},
    {"xpdf.real", ViewerXpdf, nullptr, nullptr},
    {"qpdfview", ViewerQpdfview, nullptr, "local.qpdfview"},
    {"firefox", ViewerBrowser, nullptr, nullptr},
    {"firefox-esr", ViewerBrowser, nullptr, nullptr},
    {"chromium", ViewerBrowser, nullptr, nullptr},
    {"chromium-browser", ViewerBrowser, nullptr, nullptr},
    {"google-chrome", ViewerBrowser, nullptr, nullptr},
    {"google-chrome-stable", ViewerBrowser, nullptr, nullptr},
    {"microsoft-edge", ViewerBrowser, nullptr, nullptr},
    {"brave-browser", ViewerBrowser, nullptr, nullptr},
};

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

// The row's bus name for the viewer at `viewerPath`; empty when none.
std::string BusNameOf(const std::string& viewerPath) {
  const std::string_view name = BaseName(viewerPath, "/");
  for (const ViewerRow& row : kViewerTable) {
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

bool AllDigits(const std::string& value) {
  if (value.empty()) return false;
  for (const char c : value) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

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

PosixOpening Refused(std::string message) {
  PosixOpening refused;
  refused.refusal = std::move(message);
  return refused;
}

// The family's start inside flatpak: its options around the marked block,
// and in it the document as the desktop hands it over, so that flatpak
// forwards it into the sandbox.
PosixOpening FlatpakOpening(const EntryViewer& viewer,
                            const OpenRequest& request,
                            const std::string& documentPath) {
  // A file: URL is not forwarded into the sandbox: the entry opens it.
  if (viewer.family == ViewerBrowser) return PosixOpening();
  const std::string runner = platform::FindProgram(viewer.launcher[0].c_str());
  const std::optional<std::string> document =
      platform::AbsolutePath(documentPath.c_str());
  if (runner.empty() || !document) return PosixOpening();
  // Inside the sandbox nothing beside the viewer can be seen.
  const std::string name = ViewerName(viewer.program);
  const ViewerArguments start =
      BuildViewerArguments(viewer.family, request, documentPath, name);
  if (start.refusal) return Refused(*start.refusal);
  if (start.document == kNoDocumentArgument) {
    // Forwarding takes a file alone; a value joined to it would be lost.
    return Refused(JumpNotSupported(
        request.pageNumber > 0 ? "page" : "destination", name + " in flatpak"));
  }
  PosixOpening opening;
  opening.argv.push_back(runner);
  opening.argv.insert(opening.argv.end(), viewer.launcher.begin() + 1,
                      viewer.launcher.end());
  for (std::size_t i = 0; i < start.arguments.size(); ++i) {
    const std::string& argument = start.arguments[i];
    if (i == start.document) {
      opening.argv.insert(opening.argv.end(), {viewer.marker, *document, "@@"});
      continue;
    }
    // flatpak would take it for a marker and forward the wrong words.
    if (argument == "@@" || argument == "@@u") {
      return Refused(CannotBeSent("Destination that flatpak takes for a marker",
                                  name, documentPath, "opened"));
    }
    opening.argv.push_back(argument);
  }
  return opening;
}

bool OpenDocument(const std::string& documentPath, const std::string& desktopId,
                  const OpenRequest& request, std::FILE* out) {
  const PosixOpening opening =
      PlanOpening(platform::ReadDesktopEntry(desktopId.c_str()), desktopId,
                  request, documentPath);
  if (opening.refusal) {
    std::fputs(opening.refusal->c_str(), out);
    return false;
  }
  std::fputs(opening.notice.c_str(), out);
  if (!opening.busArgv.empty()) {
    ShowThroughSessionBus(opening, documentPath, request);
    return true;
  }
  if (!opening.argv.empty()) {
    LaunchViewerWithArguments(opening.argv);
    return true;
  }
  const platform::ProcessHandle process =
      platform::OpenWithDesktopEntry(desktopId.c_str(), documentPath.c_str());
  if (process != 0) platform::WaitForProcess(process, kLaunchWaitMs);
  return true;
}

// Nothing on Linux keeps a document from being written while it is shown,
// so there is nothing to let go of.
bool CloseDocument(const std::string& documentPath,
                   const std::string& desktopId, std::FILE* out) {
  const platform::DesktopEntry entry =
      platform::ReadDesktopEntry(desktopId.c_str());
  const std::string entryName = entry.name.empty() ? desktopId : entry.name;
  std::fputs(DoesNotLockDocuments(entryName, documentPath).c_str(), out);
  return true;
}

// The viewers with a forward search of their own mark the line when a
// session bus reaches them; the others are given the page found.
bool MarksFoundLine(const std::string& documentPath,
                    const std::string& desktopId, const OpenRequest& request) {
  if (request.foundLine.line <= 0) return false;
  const PosixOpening opening =
      PlanOpening(platform::ReadDesktopEntry(desktopId.c_str()), desktopId,
                  request, documentPath);
  return !opening.refusal && opening.marksLine &&
         ForwardSearchReachable(opening.ready);
}

}  // namespace

const Host kHost = {"no PDF viewer installed.", SyncTexNamesPosix, OpenDocument,
                    CloseDocument, MarksFoundLine};

ViewerFamily ClassifyViewer(const std::string& viewerPath) {
  const std::string_view name = BaseName(viewerPath, "/");
  for (const ViewerRow& row : kViewerTable) {
    if (name == row.baseName) return row.family;
  }
  return ViewerOther;
}

std::vector<std::string> TableProgramNames() {
  std::vector<std::string> names;
  for (const ViewerRow& row : kViewerTable) names.emplace_back(row.baseName);
  return names;
}

bool FlatpakAppViewer(const std::string& app, ViewerFamily& family,
                      std::string& program) {
  for (const ViewerRow& row : kViewerTable) {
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
  // A page wins over a destination, as on Windows. These viewers read the
  // page as a plain integer, so it goes in as the number, not as typed.
  const bool page = request.pageNumber > 0;
  const bool destination = !page && !request.destination.empty();
  const std::string number = std::to_string(request.pageNumber);
  const std::string& name = request.destination;
  switch (family) {
    case ViewerEvince: {
      // A second evince hands the document to the one that shows it, which
      // takes the next jump once it has loaded it.
      ReadySign ready;
      ready.kind = ReadyDocumentLoaded;
      ready.object.interface = BusNameOf(viewerPath);
      ready.method = "DocumentLoaded";
      const std::vector<std::string> none;
      // -p would be a page label; -i is the index.
      if (page) {
        return OverBus(
            WithDocument(viewerPath, {"-i", number}, documentPath, {}), none,
            ready);
      }
      if (destination) {
        return OverBus(WithDocument(viewerPath, {"-n", name}, documentPath, {}),
                       none, ready);
      }
      return OverBus(WithDocument(viewerPath, {}, documentPath, {}), none,
                     ready);
    }
    case ViewerOkular: {
      // --unique takes one file: the run starts one per document.
      const ReadySign ready = OwnsName(BusNameOf(viewerPath));
      if (page) {
        return OverBus(
            WithDocument(viewerPath, {"-p", number}, documentPath, {}),
            {"--unique"}, ready);
      }
      if (destination) {
        // okular splits the argument at its last '#'.
        if (name.find('#') != std::string::npos) {
          return Refusal(CannotBeSent("Destination with '#'", "okular",
                                      documentPath, "opened"));
        }
        if (OkularReadsAsPage(name)) {
          return PageNumberRefusal(viewerPath, documentPath);
        }
        return OverBus(Joined(viewerPath, documentPath + "#" + name),
                       {"--unique"}, ready);
      }
      return OverBus(WithDocument(viewerPath, {}, documentPath, {}),
                     {"--unique"}, ready);
    }
    case ViewerZathura: {
      ReadySign ready;
      ready.kind = ReadyShowsDocument;
      ready.object = {BusNameOf(viewerPath), "/org/pwmt/zathura",
                      "org.pwmt.zathura"};
      ready.property = "filename";
      ready.method = "GotoPage";
      if (page) {
        return OverBus(
            WithDocument(viewerPath, {"-P", number}, documentPath, {}), {},
            ready);
      }
      if (destination) return NoDestination(viewerPath);
      return OverBus(WithDocument(viewerPath, {}, documentPath, {}), {}, ready);
    }
    case ViewerMuPdf:
      if (page) return WithDocument(viewerPath, {}, documentPath, {number});
      if (destination) {
        // Only the OpenGL build takes a name; the X11 one reads a page.
        const std::string program = ViewerName(viewerPath) == "mupdf-gl"
                                        ? viewerPath
                                        : Companion(viewerPath, "mupdf-gl");
        if (program.empty()) return NoDestination(viewerPath);
        // mupdf-gl takes a value of digits alone for a page.
        if (AllDigits(name)) return PageNumberRefusal(program, documentPath);
        return WithDocument(program, {}, documentPath, {name});
      }
      break;
    case ViewerXpdf: {
      ViewerArguments start;
      if (page) {
        start = WithDocument(viewerPath, {}, documentPath, {number});
      } else if (destination) {
        // Debian's xpdf is a shell wrapper that splits the value at blanks;
        // the program behind it takes it whole. Elsewhere xpdf is the program.
        std::string program = ViewerName(viewerPath) == "xpdf.real"
                                  ? viewerPath
                                  : Companion(viewerPath, "xpdf.real");
        if (program.empty()) program = viewerPath;
        start = WithDocument(program, {}, documentPath, {"+" + name});
      } else {
        start = WithDocument(viewerPath, {}, documentPath, {});
      }
      // The server opens what it is sent in its own directory, so the
      // document goes by its absolute path. Nothing on the bus shows the
      // server ready: the bus only keeps jumps apart.
      const std::optional<std::string> absolute =
          platform::AbsolutePath(documentPath.c_str());
      if (!absolute || !StartsWith(*absolute, "/") ||
          !XpdfServerCanTake(*absolute) ||
          (destination && !XpdfServerCanTake(name))) {
        return start;
      }
      start.busArguments = {"-remote", kXpdfServer, *absolute};
      start.busArguments.insert(
          start.busArguments.end(),
          start.arguments.begin() +
              static_cast<std::ptrdiff_t>(start.document) + 1,
          start.arguments.end());
      return start;
    }
    case ViewerQpdfview: {
      const ReadySign ready = OwnsName(BusNameOf(viewerPath));
      if (page) {
        return OverBus(Joined(viewerPath, documentPath + "#" + number),
                       {"--unique"}, ready);
      }
      if (destination) return NoDestination(viewerPath);
      return OverBus(WithDocument(viewerPath, {}, documentPath, {}),
                     {"--unique"}, ready);
    }
    case ViewerBrowser: {
      const std::optional<std::string> absolute =
          platform::AbsolutePath(documentPath.c_str());
      if (!absolute || !StartsWith(*absolute, "/")) {
        return Refusal(NoAbsolutePath(documentPath, "opened"));
      }
      return Joined(viewerPath, FileUrl("", *absolute, request));
    }
    case ViewerOther:
      // Opened through its desktop entry, never started from here.
      return ViewerArguments();
  }
  return WithDocument(viewerPath, {}, documentPath, {});
}

PosixOpening PlanOpening(const platform::DesktopEntry& entry,
                         const std::string& desktopId,
                         const OpenRequest& request,
                         const std::string& documentPath) {
  const std::string entryName = entry.name.empty() ? desktopId : entry.name;
  if (RunsDocumentAsProgram(entry.command)) {
    return Refused("Desktop entry " + entryName +
                   " would run the document as a program: '" + documentPath +
                   "' not opened\n");
  }
  const EntryViewer viewer = ReadEntryCommand(entry.command);
  if (viewer.family != ViewerOther && !viewer.marker.empty()) {
    PosixOpening opening = FlatpakOpening(viewer, request, documentPath);
    if (opening.refusal || !opening.argv.empty()) return opening;
  } else if (viewer.family != ViewerOther) {
    const std::string program = platform::FindProgram(viewer.program.c_str());
    const std::string runner =
        viewer.launcher.empty()
            ? program
            : platform::FindProgram(viewer.launcher[0].c_str());
    // A viewer that env would not find is left to the entry.
    if (!program.empty() && !runner.empty()) {
      const ViewerArguments start =
          BuildViewerArguments(viewer.family, request, documentPath, program);
      if (start.refusal) return Refused(*start.refusal);
      PosixOpening opening;
      if (!viewer.launcher.empty()) {
        opening.argv.push_back(runner);
        opening.argv.insert(opening.argv.end(), viewer.launcher.begin() + 1,
                            viewer.launcher.end());
      }
      opening.argv.push_back(start.program);
      if (!start.busArguments.empty()) {
        opening.busArgv = opening.argv;
        const ForwardSearch search =
            PlanForwardSearch(viewer.family, documentPath, request.foundLine);
        const std::vector<std::string>& after = search.busArguments.empty()
                                                    ? start.busArguments
                                                    : search.busArguments;
        opening.busArgv.insert(opening.busArgv.end(), after.begin(),
                               after.end());
        opening.ready = start.ready;
        opening.marksLine = search.marks;
      }
      opening.argv.insert(opening.argv.end(), start.arguments.begin(),
                          start.arguments.end());
      return opening;
    }
  }
  // Whatever else the entry runs, the desktop's own launch puts the document
  // where its field code stands, one argument, never the program.
  PosixOpening opening;
  if (request.pageNumber > 0 || !request.destination.empty()) {
    opening.notice = "Jump to page or destination not supported by " +
                     entryName + ": opening '" + documentPath + "' only\n";
  }
  return opening;
}

platform::ProcessHandle StartWithArguments(
    const std::vector<std::string>& argv) {
  std::vector<const char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);
  return platform::StartViewerWithArguments(pointers.data());
}

void LaunchViewerWithArguments(const std::vector<std::string>& argv) {
  const platform::ProcessHandle process = StartWithArguments(argv);
  if (process == 0) return;
  platform::WaitForProcess(process, kLaunchWaitMs);
}

}  // namespace posix
