#include "posix_viewers.h"

#include <cstring>

#include "file_url.h"

namespace {

struct PosixViewerRow {
  const char* baseName;
  PosixFamily family;
  const char* flatpakApp;  // the app that runs it as its own, if known
};

constexpr PosixViewerRow kPosixViewers[] = {
    {"evince", ViewerEvince, "org.gnome.Evince"},
    {"atril", ViewerEvince, nullptr},
    {"okular", ViewerOkular, "org.kde.okular"},
    {"zathura", ViewerZathura, "org.pwmt.zathura"},
    {"mupdf", ViewerMuPdf, nullptr},
    {"mupdf-gl", ViewerMuPdf, nullptr},
    {"mupdf-x11", ViewerMuPdf, nullptr},
    {"xpdf", ViewerXpdf, nullptr},
    {"xpdf.real", ViewerXpdf, nullptr},
    {"qpdfview", ViewerQpdfview, nullptr},
    {"firefox", ViewerBrowserPosix, nullptr},
    {"firefox-esr", ViewerBrowserPosix, nullptr},
    {"chromium", ViewerBrowserPosix, nullptr},
    {"chromium-browser", ViewerBrowserPosix, nullptr},
    {"google-chrome", ViewerBrowserPosix, nullptr},
    {"google-chrome-stable", ViewerBrowserPosix, nullptr},
    {"microsoft-edge", ViewerBrowserPosix, nullptr},
    {"brave-browser", ViewerBrowserPosix, nullptr},
};

// Programs whose first operand is a script or a command text.
constexpr const char* kShells[] = {"sh",   "bash", "dash", "zsh",
                                   "ksh",  "mksh", "yash", "posh",
                                   "fish", "csh",  "tcsh", "rbash"};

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

ViewerArguments Refusal(std::string message) {
  ViewerArguments refused;
  refused.refusal = std::move(message);
  return refused;
}

ViewerArguments NoDestination(const std::string& viewerPath) {
  return Refusal("Jump to destination not supported by " +
                 ViewerBaseName(viewerPath) + "\n");
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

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
  while (begin < end && IsBlank(value[begin])) ++begin;
  while (end > begin && IsBlank(value[end - 1])) --end;
  if (begin < end && (value[begin] == '+' || value[begin] == '-')) ++begin;
  return AllDigits(value.substr(begin, end - begin));
}

ViewerArguments PageNumberRefusal(const std::string& viewerPath,
                                  const std::string& documentPath) {
  return Refusal("Destination that reads as a page number cannot be sent to " +
                 ViewerBaseName(viewerPath) + ": '" + documentPath +
                 "' not opened\n");
}

// The program named `name` in the viewer's own directory, when it is there.
// A viewer named without a directory (inside flatpak) has none we can see.
std::string Companion(const std::string& viewerPath, const char* name) {
  const std::size_t slash = viewerPath.rfind('/');
  if (slash == std::string::npos) return std::string();
  const std::string path = viewerPath.substr(0, slash + 1) + name;
  return platform::IsExecutableFile(path.c_str()) ? path : std::string();
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Whether GIO puts the document into `word`: a field code for it anywhere,
// quotes or not ("%%" is a percent sign). The deprecated %d, %D, %n and %N
// give its directory or name.
bool HoldsDocument(const std::string& word) {
  for (std::size_t i = 0; i + 1 < word.size(); ++i) {
    if (word[i] != '%') continue;
    if (word[i + 1] != '\0' && std::strchr("fFuUdDnN", word[i + 1]))
      return true;
    ++i;  // the code's letter, or the second '%'
  }
  return false;
}

bool AnyHoldsDocument(const std::vector<std::string>& words, std::size_t from) {
  for (std::size_t i = from; i < words.size(); ++i) {
    if (HoldsDocument(words[i])) return true;
  }
  return false;
}

std::vector<std::string> FirstWords(const std::vector<std::string>& words,
                                    std::size_t count) {
  std::vector<std::string> first;
  for (std::size_t i = 0; i < count; ++i) first.push_back(words[i]);
  return first;
}

bool IsFileCode(const std::string& word) {
  return word == "%f" || word == "%F" || word == "%u" || word == "%U";
}

// The entry's words in [from, to) leave the document to the viewer's own
// arguments: options, the icon, name and location codes (all dropped, as
// the family's own arguments are built), and at most `files` file codes.
bool OnlyOptions(const std::vector<std::string>& words, std::size_t from,
                 std::size_t to, int files) {
  for (std::size_t i = from; i < to; ++i) {
    const std::string& word = words[i];
    if (IsFileCode(word)) {
      if (--files < 0) return false;
      continue;
    }
    if (word == "%i" || word == "%c" || word == "%k") continue;
    if (word.size() < 2 || word[0] != '-' || HoldsDocument(word)) return false;
  }
  return true;
}

bool IsShell(const std::string& name) {
  for (const char* shell : kShells) {
    if (name == shell) return true;
  }
  return false;
}

// What one of env's options does to the words after it.
enum EnvOption { EnvFlag, EnvValueFollows, EnvSplits };

// GNU env's options: -u NAME, -C DIR and their long forms take a value;
// -S splits a text of its own into the program and its arguments. Long
// options may be cut short.
EnvOption ReadEnvOption(const std::string& word) {
  if (StartsWith(word, "--")) {
    const std::string name = word.substr(0, word.find('='));
    auto abbreviates = [&name](const std::string& full) {
      return name.size() > 2 && full.compare(0, name.size(), name) == 0;
    };
    if (abbreviates("--split-string")) return EnvSplits;
    if (name.size() == word.size() &&
        (abbreviates("--unset") || abbreviates("--chdir"))) {
      return EnvValueFollows;
    }
    return EnvFlag;
  }
  for (std::size_t i = 1; i < word.size(); ++i) {
    if (word[i] == 'S') return EnvSplits;
    // The rest of the word, or else the next one, is the value.
    if (word[i] == 'u' || word[i] == 'C') {
      return i + 1 == word.size() ? EnvValueFollows : EnvFlag;
    }
  }
  return EnvFlag;
}

// A shell option whose value is the next word: -o and -O (also within a
// cluster), bash's --rcfile and --init-file.
bool ShellValueFollows(const std::string& word) {
  if (word == "--rcfile" || word == "--init-file") return true;
  return !StartsWith(word, "--") &&
         word.find_first_of("oO") != std::string::npos;
}

// Whether the command in words[at] on runs the document: as its program, as
// the program env or flatpak runs, or as a shell's script or command text.
bool RunsDocument(const std::vector<std::string>& words, std::size_t at) {
  const std::size_t count = words.size();
  if (at >= count) return false;
  if (HoldsDocument(words[at])) return true;
  const std::string name = ViewerBaseName(words[at]);
  if (name == "env") {
    // Its options and assignments, then the program it runs.
    std::size_t i = at + 1;
    while (i < count) {
      const std::string& word = words[i];
      if (word == "--") {
        ++i;
        break;
      }
      if (!word.empty() && word[0] == '-') {
        const EnvOption option = ReadEnvOption(word);
        // The split text names the program: a document from there on may
        // be it.
        if (option == EnvSplits) return AnyHoldsDocument(words, i);
        i += option == EnvValueFollows ? 2 : 1;
        continue;
      }
      if (word.find('=') == std::string::npos) break;
      ++i;
    }
    return RunsDocument(words, i);
  }
  if (IsShell(name)) {
    for (std::size_t i = at + 1; i < count; ++i) {
      const std::string& word = words[i];
      // An option's value, the script or the command text.
      if (HoldsDocument(word)) return true;
      if (word == "--" || word == "-") {
        return i + 1 < count && HoldsDocument(words[i + 1]);
      }
      if (word.empty() || (word[0] != '-' && word[0] != '+')) return false;
      if (ShellValueFollows(word)) {
        if (i + 1 < count && HoldsDocument(words[i + 1])) return true;
        ++i;
      }
    }
    return false;
  }
  if (name == "flatpak" && at + 1 < count && words[at + 1] == "run") {
    // flatpak run takes its first word that is not an option for the app,
    // which runs --command or else a program of its own.
    std::size_t i = at + 2;
    std::string command;
    for (; i < count && StartsWith(words[i], "-"); ++i) {
      if (StartsWith(words[i], "--command=")) command = words[i].substr(10);
    }
    if (i >= count) return false;
    if (HoldsDocument(command) || HoldsDocument(words[i])) return true;
    if (command.empty()) return false;
    std::vector<std::string> inside{command};
    for (std::size_t j = i + 1; j < count; ++j) {
      if (words[j] != "@@" && words[j] != "@@u") inside.push_back(words[j]);
    }
    return RunsDocument(inside, 0);
  }
  return false;
}

// The family of a flatpak app that runs a viewer of ours as its own.
const PosixViewerRow* FlatpakViewer(const std::string& app) {
  for (const PosixViewerRow& row : kPosixViewers) {
    if (row.flatpakApp != nullptr && app == row.flatpakApp) return &row;
  }
  return nullptr;
}

// `flatpak run OPTIONS APP [OPTIONS] MARKER FILE-CODE @@ [OPTIONS]` from
// words[at], with file forwarding on.
EntryViewer ReadFlatpakRun(const std::vector<std::string>& words,
                           std::size_t at) {
  const std::size_t count = words.size();
  std::size_t i = at + 2;
  bool forwarding = false;
  std::string command;
  for (; i < count && StartsWith(words[i], "-"); ++i) {
    if (HoldsDocument(words[i])) return EntryViewer();
    if (words[i] == "--file-forwarding") forwarding = true;
    if (StartsWith(words[i], "--command=")) command = words[i].substr(10);
  }
  if (!forwarding || i >= count || words[i].find('%') != std::string::npos) {
    return EntryViewer();
  }
  const std::size_t app = i;
  std::size_t marker = app + 1;
  while (marker < count && words[marker] != "@@" && words[marker] != "@@u") {
    ++marker;
  }
  if (marker + 2 >= count || !IsFileCode(words[marker + 1]) ||
      words[marker + 2] != "@@" || !OnlyOptions(words, app + 1, marker, 0) ||
      !OnlyOptions(words, marker + 3, count, 0)) {
    return EntryViewer();
  }
  EntryViewer viewer;
  if (!command.empty()) {
    viewer.family = ClassifyPosixViewer(command);
    viewer.program = command;
  } else if (const PosixViewerRow* row = FlatpakViewer(words[app])) {
    viewer.family = row->family;
    viewer.program = row->baseName;
  }
  viewer.launcher = FirstWords(words, app + 1);
  viewer.marker = words[marker];
  return viewer;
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
  if (viewer.family == ViewerBrowserPosix) return PosixOpening();
  const std::string runner = platform::FindProgram(viewer.launcher[0].c_str());
  const std::string document = platform::AbsolutePath(documentPath.c_str());
  if (runner.empty() || document.empty()) return PosixOpening();
  // Inside the sandbox nothing beside the viewer can be seen.
  const std::string name = ViewerBaseName(viewer.program);
  const ViewerArguments start =
      BuildViewerArguments(viewer.family, request, documentPath, name);
  if (!start.refusal.empty()) return Refused(start.refusal);
  if (start.document == kNoDocumentArgument) {
    // Forwarding takes a file alone; a value joined to it would be lost.
    return Refused(std::string("Jump to ") +
                   (request.pageNumber > 0 ? "page" : "destination") +
                   " not supported by " + name + " in flatpak\n");
  }
  PosixOpening opening;
  opening.argv.push_back(runner);
  opening.argv.insert(opening.argv.end(), viewer.launcher.begin() + 1,
                      viewer.launcher.end());
  for (std::size_t i = 0; i < start.arguments.size(); ++i) {
    const std::string& argument = start.arguments[i];
    if (i == start.document) {
      opening.argv.insert(opening.argv.end(), {viewer.marker, document, "@@"});
      continue;
    }
    // flatpak would take it for a marker and forward the wrong words.
    if (argument == "@@" || argument == "@@u") {
      return Refused(
          "Destination that flatpak takes for a marker cannot be sent to " +
          name + ": '" + documentPath + "' not opened\n");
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
  if (!opening.refusal.empty()) {
    std::fputs(opening.refusal.c_str(), out);
    return false;
  }
  std::fputs(opening.notice.c_str(), out);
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
  std::fputs((entryName + " does not lock documents: nothing to close for '" +
              documentPath + "'\n")
                 .c_str(),
             out);
  return true;
}

}  // namespace

const Host kPosixHost = {"no PDF viewer installed.", SyncTexNamesPosix,
                         OpenDocument, CloseDocument};

std::string ViewerBaseName(const std::string& viewerPath) {
  const std::size_t slash = viewerPath.rfind('/');
  return slash == std::string::npos ? viewerPath : viewerPath.substr(slash + 1);
}

PosixFamily ClassifyPosixViewer(const std::string& viewerPath) {
  const std::string name = ViewerBaseName(viewerPath);
  for (const PosixViewerRow& row : kPosixViewers) {
    if (name == row.baseName) return row.family;
  }
  return ViewerOtherPosix;
}

EntryViewer ReadEntryCommand(const std::vector<std::string>& command) {
  const std::size_t count = command.size();
  if (count == 0) return EntryViewer();
  std::size_t at = 0;
  if (ViewerBaseName(command[0]) == "env") {
    // Assignments only: env's options are not a form we drive.
    for (at = 1; at < count; ++at) {
      const std::string& word = command[at];
      const std::size_t equals = word.find('=');
      if (equals == std::string::npos || equals == 0 || word[0] == '-' ||
          HoldsDocument(word)) {
        break;
      }
    }
    if (at >= count) return EntryViewer();
  }
  if (ViewerBaseName(command[at]) == "flatpak" && at + 1 < count &&
      command[at + 1] == "run") {
    return ReadFlatpakRun(command, at);
  }
  EntryViewer viewer;
  if (!OnlyOptions(command, at + 1, count, 1)) return viewer;
  viewer.family = ClassifyPosixViewer(command[at]);
  viewer.launcher = FirstWords(command, at);
  viewer.program = command[at];
  return viewer;
}

bool RunsDocumentAsProgram(const std::vector<std::string>& command) {
  return RunsDocument(command, 0);
}

ViewerArguments BuildViewerArguments(PosixFamily family,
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
    case ViewerEvince:
      // -p would be a page label; -i is the index.
      if (page)
        return WithDocument(viewerPath, {"-i", number}, documentPath, {});
      if (destination) {
        return WithDocument(viewerPath, {"-n", name}, documentPath, {});
      }
      break;
    case ViewerOkular:
      if (page)
        return WithDocument(viewerPath, {"-p", number}, documentPath, {});
      if (destination) {
        // okular splits the argument at its last '#'.
        if (name.find('#') != std::string::npos) {
          return Refusal("Destination with '#' cannot be sent to okular: '" +
                         documentPath + "' not opened\n");
        }
        if (OkularReadsAsPage(name)) {
          return PageNumberRefusal(viewerPath, documentPath);
        }
        return Joined(viewerPath, documentPath + "#" + name);
      }
      break;
    case ViewerZathura:
      if (page)
        return WithDocument(viewerPath, {"-P", number}, documentPath, {});
      if (destination) return NoDestination(viewerPath);
      break;
    case ViewerMuPdf:
      if (page) return WithDocument(viewerPath, {}, documentPath, {number});
      if (destination) {
        // Only the OpenGL build takes a name; the X11 one reads a page.
        const std::string program = ViewerBaseName(viewerPath) == "mupdf-gl"
                                        ? viewerPath
                                        : Companion(viewerPath, "mupdf-gl");
        if (program.empty()) return NoDestination(viewerPath);
        // mupdf-gl takes a value of digits alone for a page.
        if (AllDigits(name)) return PageNumberRefusal(program, documentPath);
        return WithDocument(program, {}, documentPath, {name});
      }
      break;
    case ViewerXpdf:
      if (page) return WithDocument(viewerPath, {}, documentPath, {number});
      if (destination) {
        // Debian's xpdf is a shell wrapper that splits the value at blanks;
        // the program behind it takes it whole. Elsewhere xpdf is the program.
        std::string program = ViewerBaseName(viewerPath) == "xpdf.real"
                                  ? viewerPath
                                  : Companion(viewerPath, "xpdf.real");
        if (program.empty()) program = viewerPath;
        return WithDocument(program, {}, documentPath, {"+" + name});
      }
      break;
    case ViewerQpdfview:
      if (page) return Joined(viewerPath, documentPath + "#" + number);
      if (destination) return NoDestination(viewerPath);
      break;
    case ViewerBrowserPosix: {
      const std::string absolute = platform::AbsolutePath(documentPath.c_str());
      if (absolute.empty() || absolute[0] != '/') {
        return Refusal("No absolute path for '" + documentPath +
                       "': not opened\n");
      }
      return Joined(viewerPath, FileUrl("", absolute, request));
    }
    case ViewerOtherPosix:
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
  if (viewer.family != ViewerOtherPosix && !viewer.marker.empty()) {
    PosixOpening opening = FlatpakOpening(viewer, request, documentPath);
    if (!opening.refusal.empty() || !opening.argv.empty()) return opening;
  } else if (viewer.family != ViewerOtherPosix) {
    const std::string program = platform::FindProgram(viewer.program.c_str());
    const std::string runner =
        viewer.launcher.empty()
            ? program
            : platform::FindProgram(viewer.launcher[0].c_str());
    // A viewer that env would not find is left to the entry.
    if (!program.empty() && !runner.empty()) {
      const ViewerArguments start =
          BuildViewerArguments(viewer.family, request, documentPath, program);
      if (!start.refusal.empty()) return Refused(start.refusal);
      PosixOpening opening;
      if (!viewer.launcher.empty()) {
        opening.argv.push_back(runner);
        opening.argv.insert(opening.argv.end(), viewer.launcher.begin() + 1,
                            viewer.launcher.end());
      }
      opening.argv.push_back(start.program);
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

void LaunchViewerWithArguments(const std::vector<std::string>& argv) {
  std::vector<const char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);
  const platform::ProcessHandle process =
      platform::StartViewerWithArguments(pointers.data());
  if (process == 0) return;
  platform::WaitForProcess(process, kLaunchWaitMs);
}
