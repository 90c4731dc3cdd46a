#include "model_posix.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "flatpak_entries.h"
#include "model_editor.h"
#include "shell_words.h"
#include "text.h"

namespace model_posix {

using fuzz::Check;
using fuzz::Fail;
using fuzz::Has;
using fuzz::kPosixDirectory;
using fuzz::Require;
using fuzz::Setting;
using fuzz::StartsWith;

namespace {

// The desktop entries the association may give: Debian's viewers, others,
// wrappers, env, flatpak and entries that would run the document. The last
// one's Exec line may come from the input, which is how a seed runs a new
// family (make_seeds.py's exec=). The seeds name an entry by its place
// here: an entry for another form goes before the last, and the seeds that
// name the last are written again for its new place.
struct PosixEntry {
  std::string id;  // empty: no association
  std::string name;
  std::string exec;
};

const std::vector<PosixEntry>& Entries() {
  static const std::vector<PosixEntry> entries = {
      {"", "", ""},
      {"evince.desktop", "Document Viewer", "evince %U"},
      {"atril.desktop", "Atril", "/usr/bin/atril %U"},
      {"okular.desktop", "Okular", "okular %U"},
      {"zathura.desktop", "Zathura", "zathura %U"},
      {"mupdf.desktop", "MuPDF", "mupdf %f"},
      {"mupdf-gl.desktop", "", "/usr/bin/mupdf-gl %f"},
      {"mupdf-x11.desktop", "", "/usr/lib/mupdf/mupdf-x11 %f"},
      {"xpdf.desktop", "Xpdf", "xpdf %f"},
      {"xpdf.real.desktop", "", "xpdf.real %f"},
      {"qpdfview.desktop", "qpdfview", "qpdfview --unique %F"},
      {"gimp.desktop", "GNU Image Manipulation Program", "gimp %U"},
      {"acroread.desktop", "Adobe Reader",
       "'/opt/Adobe/Reader 11.0/bin/acroread' %U"},
      // As long as an association result can be.
      {"long.desktop", "", "/" + std::string(249, 'v') + "/okular %U"},
      {"sh.desktop", "", "sh -c 'mupdf \"$1\"' sh %f"},
      {"bash.desktop", "Bash", "bash -c 'mupdf \"$0\"' %f"},
      {"env.desktop", "", "env VAR=1 mupdf %f"},
      {"python.desktop", "Py", "python3 /opt/viewer.py %f"},
      {"wine.desktop", "Wine",
       "env WINEPREFIX=/home/me/.wine wine start /ProgIDOpen "
       "AcroExch.Document.DC %f"},
      {"org.gnome.Evince.desktop", "Evince", kFlatpakEvince},
      {"org.kde.okular.desktop", "Okular", kFlatpakOkular},
      {"org.pwmt.zathura.desktop", "",
       "flatpak run --file-forwarding org.pwmt.zathura @@ %f @@"},
      {"com.example.MuPDF.desktop", "",
       "/usr/bin/flatpak run --command=mupdf --file-forwarding "
       "com.example.MuPDF --x @@ %F @@"},
      {"script.desktop", "Script", "sh %f"},
      {"envdoc.desktop", "", "env -u HOME %f"},
      {"snap.desktop", "Okular (snap)",
       "env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/"
       "okular_okular.desktop /snap/bin/okular %U"},
      {"firefox-esr.desktop", "Firefox ESR",
       "/usr/lib/firefox-esr/firefox-esr %u"},
      {"chromium.desktop", "Chromium", "/usr/bin/chromium %U"},
      {"google-chrome.desktop", "Google Chrome",
       "/opt/google/chrome/google-chrome-stable %U"},
      {"xreader.desktop", "Xreader", "/usr/bin/xreader %U"},
      {"fuzzed.desktop", "Fuzzed", ""},
  };
  return entries;
}

// What a POSIX viewer is started with: the program and its arguments, the
// notice before it, or the refusal instead of it.
struct PosixStart {
  std::vector<std::string> argv;
  std::string notice;
  std::string refusal;
  bool overBus = false;  // the session bus is asked first
  // A running viewer that shows it takes it: nothing is started, and it is
  // sent `reachedBy` (a call as the fake records it), if anything.
  bool reused = false;
  std::string reachedBy;
  // An okular --unique runs that does not show it: a start with an editor
  // command goes without it, to hand the document over.
  bool uniqueRuns = false;
  // The start is waited for until it gives its sign of readiness, which no
  // viewer started here gives.
  bool waitsForSign = false;
  // Started once the first is ready (sioyek's page from its top); the
  // program first, as in argv.
  std::vector<std::string> then;
  std::string viewerName;     // the program's base name, for the lines
  bool flatpak = false;       // started in flatpak
  std::size_t programAt = 0;  // where the program stands in argv
};

PosixStart Start(std::vector<std::string> argv) {
  PosixStart start;
  start.argv = std::move(argv);
  return start;
}

PosixStart Refuse(const std::string& message) {
  PosixStart refused;
  refused.refusal = message;
  return refused;
}

// How a running viewer of the family is reached when a session bus answers.
enum class BusForm {
  None,        // the bus is not asked
  XpdfRemote,  // a client of the remote server "pdfjump", for what the
               // server's commands carry whole only
  // Nothing started when one already shows the document, which is sent the
  // jump by its own method; else the start as ever, or with `--unique`
  // after the program (okular, qpdfview).
  ZathuraShown,
  OkularShown,
  QpdfviewWindow,  // its --unique window takes any document
  DaemonShown,     // found by the evince family's daemon
  LocalServer,     // the start as ever, waited for by its own server
};

// What the running viewers on the input's bus are called and show.
const char kZathuraPeer[] = "org.pwmt.zathura.PID-55";
const char kZathuraFilename[] = "/org/pwmt/zathura org.pwmt.zathura filename";
const char kDocumentOwner[] = ":1.7";  // the evince family's viewer
const char* const kDaemons[] = {"org.gnome.evince.Daemon",
                                "org.mate.atril.Daemon", "org.x.reader.Daemon"};

// Where flatpak's forwarded document goes among the family's arguments.
enum class FlatpakDocument { Last, AfterProgram };

// The jump that flatpak cannot forward to the family's app.
enum class FlatpakRefuses { Nothing, Page, Destination };

struct Flatpak {
  const char* app;  // the app that runs the family without --command=, if any
  FlatpakDocument document;
  FlatpakRefuses refuses;
};

// The program beside the family's own that takes what they cannot, and
// where IsExecutableFile finds it when the input puts the companions there.
struct Companion {
  std::string program;
  std::vector<std::string> paths;
};

enum class Kind { Viewer, Browser };

// How a family's start takes an editor command for inverse search.
enum class EditorForm { None, ZathuraX, OkularCmd, SioyekQt };

struct Jump;

// A family: everything the model expects of its programs.
struct Family {
  std::vector<std::string> names;  // base names; a flatpak app runs the first
  Kind kind;
  PosixStart (*start)(const Jump& jump);
  BusForm bus;
  Flatpak flatpak;
  Companion companion;
  EditorForm editor = EditorForm::None;
};

// What a family's start is built from. A page wins over a destination.
struct Jump {
  const Family& family;
  const std::string& viewer;  // the program, as the entry or flatpak has it
  std::string base;
  const OpenRequest& request;
  const std::string& path;
  const Setting& setting;
  bool page;
  bool named;
  std::string number;
  std::string notOpened;  // the end of a refusal that names the document
};

std::string BaseName(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

std::string Folder(const std::string& path) {
  return path.substr(0, path.rfind('/') + 1);
}

bool IsDigits(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Digits with blanks around them and an optional sign: okular's page form.
bool OkularPage(const std::string& text) {
  const char* blanks = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return false;
  const std::size_t last = text.find_last_not_of(blanks);
  std::string core = text.substr(first, last - first + 1);
  if (core[0] == '+' || core[0] == '-') core.erase(0, 1);
  return IsDigits(core);
}

std::string ExpectedUrl(const std::string& path, const OpenRequest& request) {
  const std::string absolute = path[0] == '/' ? path : kPosixDirectory + path;
  return "file://" +
         fuzz::Percent(absolute, std::string(fuzz::kUrlSegment) + "/") +
         fuzz::UrlFragment(request);
}

// The family's companion: the viewer when it is the companion, the one
// beside it when the input puts it there, else `other`.
std::string CompanionOr(const Jump& jump, const std::string& other) {
  const Companion& companion = jump.family.companion;
  if (jump.base == companion.program) return jump.viewer;
  const std::string beside = Folder(jump.viewer) + companion.program;
  for (const std::string& present : companion.paths) {
    if (jump.setting.companions && beside == present) return beside;
  }
  return other;
}

// ---- Each family's start.

PosixStart EvinceStart(const Jump& jump) {
  const std::string& name = jump.request.destination;
  if (jump.page) return Start({jump.viewer, "-i", jump.number, jump.path});
  if (jump.named) return Start({jump.viewer, "-n", name, jump.path});
  return Start({jump.viewer, jump.path});
}

PosixStart OkularStart(const Jump& jump) {
  const std::string& name = jump.request.destination;
  if (jump.page) return Start({jump.viewer, "-p", jump.number, jump.path});
  if (jump.named && Has(name, '#')) {
    return Refuse("Destination with '#' cannot be sent to okular" +
                  jump.notOpened);
  }
  if (jump.named && OkularPage(name)) {
    return Refuse(
        "Destination that reads as a page number cannot be sent to okular" +
        jump.notOpened);
  }
  if (jump.named) return Start({jump.viewer, jump.path + "#" + name});
  return Start({jump.viewer, jump.path});
}

PosixStart ZathuraStart(const Jump& jump) {
  if (jump.page) return Start({jump.viewer, "-P", jump.number, jump.path});
  if (jump.named) {
    return Refuse("Jump to destination not supported by zathura\n");
  }
  return Start({jump.viewer, jump.path});
}

// A destination only through mupdf-gl, in the page's place.
PosixStart MupdfStart(const Jump& jump) {
  const std::string& name = jump.request.destination;
  if (jump.page) return Start({jump.viewer, jump.path, jump.number});
  if (!jump.named) return Start({jump.viewer, jump.path});
  const std::string program = CompanionOr(jump, "");
  if (program.empty()) {
    return Refuse("Jump to destination not supported by " + jump.base + "\n");
  }
  if (IsDigits(name)) {
    return Refuse(
        "Destination that reads as a page number cannot be sent to "
        "mupdf-gl" +
        jump.notOpened);
  }
  return Start({program, jump.path, name});
}

// A destination through xpdf.real when it is there.
PosixStart XpdfStart(const Jump& jump) {
  const std::string& name = jump.request.destination;
  if (jump.page) return Start({jump.viewer, jump.path, jump.number});
  if (jump.named) {
    return Start({CompanionOr(jump, jump.viewer), jump.path, "+" + name});
  }
  return Start({jump.viewer, jump.path});
}

PosixStart QpdfviewStart(const Jump& jump) {
  if (jump.page) return Start({jump.viewer, jump.path + "#" + jump.number});
  if (jump.named) {
    return Refuse("Jump to destination not supported by qpdfview\n");
  }
  return Start({jump.viewer, jump.path});
}

PosixStart BrowserStart(const Jump& jump) {
  if (jump.setting.noAbsolutePath) {
    return Refuse(fuzz::NoAbsolutePath(jump.path));
  }
  return Start({jump.viewer, ExpectedUrl(jump.path, jump.request)});
}

PosixStart SioyekStart(const Jump& jump) {
  if (jump.named) {
    return Refuse("Jump to destination not supported by " + jump.base + "\n");
  }
  if (!jump.page) return Start({jump.viewer, "--reuse-window", jump.path});
  PosixStart start =
      Start({jump.viewer, "--reuse-window", "--page", jump.number, jump.path});
  start.then = {jump.viewer, "--execute-command", "goto_page_with_page_number",
                "--execute-command-data", jump.number};
  return start;
}

// The families, one row each: only a family's own start names it, the rest
// of the model reads its row. A new family adds its row here and its start
// beside the others; a seed runs it through the last entry's Exec line.
const std::vector<Family>& Families() {
  using D = FlatpakDocument;
  using R = FlatpakRefuses;
  static const std::vector<Family> families = {
      {{"evince", "atril", "xreader"},
       Kind::Viewer,
       EvinceStart,
       BusForm::DaemonShown,
       {"org.gnome.Evince", D::Last, R::Nothing},
       {}},
      {{"okular"},
       Kind::Viewer,
       OkularStart,
       BusForm::OkularShown,
       {"org.kde.okular", D::Last, R::Destination},
       {},
       EditorForm::OkularCmd},
      {{"zathura"},
       Kind::Viewer,
       ZathuraStart,
       BusForm::ZathuraShown,
       {"org.pwmt.zathura", D::Last, R::Nothing},
       {},
       EditorForm::ZathuraX},
      {{"mupdf", "mupdf-gl", "mupdf-x11"},
       Kind::Viewer,
       MupdfStart,
       BusForm::None,
       {nullptr, D::AfterProgram, R::Nothing},
       {"mupdf-gl", {"/usr/bin/mupdf-gl", "/usr/lib/mupdf/mupdf-gl"}}},
      {{"xpdf", "xpdf.real"},
       Kind::Viewer,
       XpdfStart,
       BusForm::XpdfRemote,
       {nullptr, D::AfterProgram, R::Nothing},
       {"xpdf.real", {"/usr/bin/xpdf.real"}}},
      {{"qpdfview"},
       Kind::Viewer,
       QpdfviewStart,
       BusForm::QpdfviewWindow,
       {nullptr, D::Last, R::Page},
       {}},
      {{"sioyek"},
       Kind::Viewer,
       SioyekStart,
       BusForm::LocalServer,
       {"com.github.ahrm.sioyek", D::Last, R::Nothing},
       {},
       EditorForm::SioyekQt},
      // evince's switches; a window a call, nothing on the bus.
      {{"papers"},
       Kind::Viewer,
       EvinceStart,
       BusForm::None,
       {"org.gnome.Papers", D::Last, R::Nothing},
       {}},
      // Flatpak's fields are not read for the browsers: GIO opens them.
      {{"firefox", "firefox-esr", "chromium", "chromium-browser",
        "google-chrome", "google-chrome-stable", "microsoft-edge",
        "brave-browser"},
       Kind::Browser,
       BrowserStart,
       BusForm::None,
       {nullptr, D::Last, R::Nothing},
       {}},
  };
  return families;
}

// The family with the base name `base`, if any.
const Family* FamilyOf(const std::string& base) {
  for (const Family& family : Families()) {
    for (const std::string& name : family.names) {
      if (base == name) return &family;
    }
  }
  return nullptr;
}

bool IsBrowserName(const std::string& base) {
  const Family* family = FamilyOf(base);
  return family != nullptr && family->kind == Kind::Browser;
}

// What FindProgram does not find when the input says they are missing.
const char* const kMissing[] = {"mupdf", "env", "/usr/bin/flatpak"};

const char* const kShells[] = {"sh",   "bash", "dash", "zsh", "ksh",  "mksh",
                               "yash", "posh", "fish", "csh", "tcsh", "rbash"};

// The entry the association gave, with the input's Exec line for the last.
PosixEntry FindEntry(const std::string& id, const Setting& setting) {
  const std::vector<PosixEntry>& entries = Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].id != id) continue;
    PosixEntry entry = entries[i];
    if (i + 1 == entries.size()) entry.exec = setting.exec;
    return entry;
  }
  Fail("association outside the entries", id);
}

// The family's start, for a viewer whose base name is one of the families.
PosixStart ExpectedFamilyStart(const std::string& viewer,
                               const OpenRequest& request,
                               const std::string& path,
                               const Setting& setting) {
  const std::string base = BaseName(viewer);
  const Family* family = FamilyOf(base);
  if (family == nullptr) Fail("not a family", viewer);
  const bool page = request.pageNumber > 0;
  const Jump jump = {*family,
                     viewer,
                     base,
                     request,
                     path,
                     setting,
                     page,
                     !page && !request.destination.empty(),
                     std::to_string(request.pageNumber),
                     ": '" + path + "' not opened\n"};
  return family->start(jump);
}

// A field code that GIO fills with the document, its directory or name.
bool HasDocumentCode(const std::string& word) {
  bool percent = false;
  for (const char c : word) {
    if (percent && std::strchr("fFuUdDnN", c) != nullptr && c != '\0') {
      return true;
    }
    percent = !percent && c == '%';
  }
  return false;
}

bool AnyDocumentCode(const std::vector<std::string>& words, std::size_t from) {
  for (std::size_t j = from; j < words.size(); ++j) {
    if (HasDocumentCode(words[j])) return true;
  }
  return false;
}

// What the fake's FindProgram answers.
std::string FakeProgram(const std::string& name, const Setting& setting) {
  if (setting.missing) {
    for (const char* missing : kMissing) {
      if (name == missing) return "";
    }
  }
  return Has(name, '/') ? name : "/usr/bin/" + name;
}

// Past env's options and assignments at `at`: the verdict when a split
// string makes the rest one more command line, else `at` moved to the
// program that env runs.
std::optional<bool> EnvRunsDocument(const std::vector<std::string>& words,
                                    std::size_t& at) {
  const std::size_t n = words.size();
  std::size_t i = at + 1;
  for (; i < n; ++i) {
    const std::string& w = words[i];
    if (w == "--") {
      ++i;
      break;
    }
    if (w.empty() || (w[0] != '-' && !Has(w, '='))) break;
    if (w[0] != '-') continue;
    if (StartsWith(w, "--")) {
      const std::string option = w.substr(0, w.find('='));
      const bool inline_value = option.size() != w.size();
      if (option.size() > 2 &&
          StartsWith(std::string("--split-string"), option)) {
        return AnyDocumentCode(words, i);
      }
      if (!inline_value && option.size() > 2 &&
          (StartsWith(std::string("--unset"), option) ||
           StartsWith(std::string("--chdir"), option))) {
        ++i;
      }
      continue;
    }
    const std::size_t split = w.find('S');
    const std::size_t value = w.find_first_of("uC");
    if (split != std::string::npos &&
        (value == std::string::npos || split < value)) {
      return AnyDocumentCode(words, i);
    }
    if (value == w.size() - 1) ++i;
  }
  at = i;
  return std::nullopt;
}

bool IsShell(const std::string& base) {
  for (const char* name : kShells) {
    if (base == name) return true;
  }
  return false;
}

// A shell at `at`: whether its options or its command name the document.
bool ShellRunsDocument(const std::vector<std::string>& words, std::size_t at) {
  const std::size_t n = words.size();
  for (std::size_t i = at + 1; i < n; ++i) {
    const std::string& w = words[i];
    if (HasDocumentCode(w)) return true;
    if (w == "-" || w == "--") {
      return i + 1 < n && HasDocumentCode(words[i + 1]);
    }
    if (w.empty() || (w[0] != '-' && w[0] != '+')) return false;
    const bool valueFollows =
        w == "--rcfile" || w == "--init-file" ||
        (!StartsWith(w, "--") && (Has(w, 'o') || Has(w, 'O')));
    if (valueFollows && i + 1 < n) {
      if (HasDocumentCode(words[i + 1])) return true;
      ++i;
    }
  }
  return false;
}

// `flatpak run` at `at`: the verdict, or the command the app runs, with the
// words after the app and without the markers, in `words` from `at` on.
std::optional<bool> FlatpakRunsDocument(std::vector<std::string>& words,
                                        std::size_t& at) {
  const std::size_t n = words.size();
  std::size_t i = at + 2;
  std::string command;
  while (i < n && !words[i].empty() && words[i][0] == '-') {
    if (StartsWith(words[i], "--command=")) command = words[i].substr(10);
    ++i;
  }
  if (i == n) return false;
  if (HasDocumentCode(words[i]) || HasDocumentCode(command)) return true;
  if (command.empty()) return false;
  std::vector<std::string> inside = {command};
  for (std::size_t j = i + 1; j < n; ++j) {
    if (words[j] != "@@" && words[j] != "@@u") inside.push_back(words[j]);
  }
  words = inside;
  at = 0;
  return std::nullopt;
}

// Whether GIO would end up running the document as a program: walks the
// chain of programs that run the next one.
bool ModelRunsDocument(std::vector<std::string> words) {
  std::size_t at = 0;
  while (at < words.size()) {
    if (HasDocumentCode(words[at])) return true;
    const std::string base = BaseName(words[at]);
    std::optional<bool> verdict;
    if (base == "env") {
      verdict = EnvRunsDocument(words, at);
    } else if (IsShell(base)) {
      return ShellRunsDocument(words, at);
    } else if (base == "flatpak" && at + 1 < words.size() &&
               words[at + 1] == "run") {
      verdict = FlatpakRunsDocument(words, at);
    } else {
      return false;
    }
    if (verdict) return *verdict;
  }
  return false;
}

bool IsFile(const std::string& w) {
  return w == "%f" || w == "%F" || w == "%u" || w == "%U";
}

// A word of the viewer's own that the family's arguments replace.
bool Droppable(const std::string& w) {
  return w == "%i" || w == "%c" || w == "%k" ||
         (w.size() >= 2 && w[0] == '-' && !HasDocumentCode(w));
}

// How the entry's words run a family's viewer; `program` empty: not driven.
struct ModelViewer {
  std::vector<std::string> runner;
  std::string program;
  std::string marker;
};

ModelViewer ModelReadEntry(const std::vector<std::string>& words) {
  const ModelViewer none;
  const std::size_t n = words.size();
  std::size_t k = 0;
  if (n > 0 && BaseName(words[0]) == "env") {
    k = 1;
    while (k < n && words[k].find('=') != std::string::npos &&
           words[k][0] != '=' && words[k][0] != '-' &&
           !HasDocumentCode(words[k])) {
      ++k;
    }
  }
  if (k >= n) return none;
  ModelViewer viewer;
  if (BaseName(words[k]) == "flatpak" && k + 1 < n && words[k + 1] == "run") {
    std::size_t j = k + 2;
    bool forwarding = false;
    std::string command;
    for (; j < n && StartsWith(words[j], "-"); ++j) {
      if (HasDocumentCode(words[j])) return none;
      forwarding = forwarding || words[j] == "--file-forwarding";
      if (StartsWith(words[j], "--command=")) command = words[j].substr(10);
    }
    if (!forwarding || j == n || Has(words[j], '%')) return none;
    // Before the block, the marker, the file, the closing marker, after.
    int state = 0;
    for (std::size_t t = j + 1; t < n; ++t) {
      const std::string& w = words[t];
      if (state == 0 && (w == "@@" || w == "@@u")) {
        viewer.marker = w;
        state = 1;
      } else if (state == 1 && IsFile(w)) {
        state = 2;
      } else if (state == 2 && w == "@@") {
        state = 3;
      } else if ((state == 0 || state == 3) && Droppable(w)) {
      } else {
        return none;
      }
    }
    if (state != 3) return none;
    if (!command.empty()) {
      if (FamilyOf(BaseName(command)) == nullptr) return none;
      viewer.program = command;
    } else {
      for (const Family& family : Families()) {
        if (family.flatpak.app != nullptr && words[j] == family.flatpak.app) {
          viewer.program = family.names[0];
        }
      }
      if (viewer.program.empty()) return none;
    }
    viewer.runner.assign(words.begin(),
                         words.begin() + static_cast<std::ptrdiff_t>(j) + 1);
    return viewer;
  }
  int files = 0;
  for (std::size_t t = k + 1; t < n; ++t) {
    if (IsFile(words[t])) {
      ++files;
    } else if (!Droppable(words[t])) {
      return none;
    }
  }
  if (files > 1 || FamilyOf(BaseName(words[k])) == nullptr) return none;
  viewer.runner.assign(words.begin(),
                       words.begin() + static_cast<std::ptrdiff_t>(k));
  viewer.program = words[k];
  return viewer;
}

// Whether xpdf's remote server takes the document (and the destination)
// whole in its commands.
bool XpdfRemoteCarries(const std::string& absolute,
                       const OpenRequest& request) {
  const bool named = request.pageNumber <= 0 && !request.destination.empty();
  const char* unsendable = "\n,()";
  return !absolute.empty() &&
         absolute.find_first_of(unsendable) == std::string::npos &&
         (!named ||
          request.destination.find_first_of(unsendable) == std::string::npos);
}

// Bytes as a URL's fragment carries them: all but the ASCII letters, digits
// and -._~ as %XX.
std::string Encoded(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 && byte < 0x80) {
      encoded += c;
    } else if (std::strchr("-._~", c) != nullptr && c != '\0') {
      encoded += c;
    } else {
      encoded += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return encoded;
}

// What an okular that shows the document is sent: the page from 1, or the
// destination after the document's URI.
void ReachOkular(PosixStart& start, bool shown, const std::string& absolute,
                 const OpenRequest& request) {
  start.reused = shown;
  const std::string part = "CallBus org.kde.okular /okular org.kde.okular ";
  if (request.pageNumber > 0) {
    start.reachedBy = part + "goToPage (" + std::to_string(request.pageNumber) +
                      ") -> () 500";
  } else if (!request.destination.empty()) {
    start.reachedBy = part + "openDocument ('file://" + absolute + "#" +
                      Encoded(request.destination) + "') -> () 500";
  }
}

// The Reload that the evince family's viewer `base` is sent, by the owner
// that its daemon names.
std::string ReloadCall(const std::string& base, const OpenRequest& request) {
  const std::string object =
      base == "atril"     ? "/org/mate/atril/Atril org.mate.atril"
      : base == "xreader" ? "/org/x/reader/Xreader org.x.reader"
                          : "/org/gnome/evince/Evince org.gnome.evince";
  std::string place = "[]";
  if (request.pageNumber > 0) {
    place = "['page-index': <" + std::to_string(request.pageNumber - 1) + ">]";
  } else if (!request.destination.empty()) {
    place = "['named-dest': <'" + request.destination + "'>]";
  }
  return "CallBus " + std::string(kDocumentOwner) + " " + object +
         ".Application Reload (" + place + ", 0) -> () 500";
}

// A family's start turned into its form for a session bus, as the family's
// row says.
void ModelBusForm(PosixStart& start, const Family& family,
                  const OpenRequest& request, const std::string& path,
                  const Setting& setting) {
  if (!start.refusal.empty() || start.argv.empty()) return;
  if (family.bus == BusForm::None) return;
  const std::string absolute = setting.noAbsolutePath ? ""
                               : path[0] == '/'       ? path
                                                      : kPosixDirectory + path;
  if (family.bus == BusForm::XpdfRemote &&
      !XpdfRemoteCarries(absolute, request)) {
    return;
  }
  start.overBus = true;
  // Its own server needs no bus.
  start.waitsForSign = family.bus == BusForm::LocalServer;
  if (setting.bus != fake::PosixPlatform::BusAnswers) return;
  start.waitsForSign = true;
  const bool shown = !absolute.empty() && absolute == setting.viewersShow;
  switch (family.bus) {
    case BusForm::None:
    case BusForm::LocalServer:
      break;
    case BusForm::XpdfRemote: {
      std::vector<std::string> argv = {start.argv[0], "-remote", "pdfjump",
                                       absolute};
      argv.insert(argv.end(), start.argv.begin() + 2, start.argv.end());
      start.argv = argv;
      break;
    }
    case BusForm::ZathuraShown:
      start.reused = shown;
      if (request.pageNumber > 0) {
        start.reachedBy = std::string("CallBus ") + kZathuraPeer +
                          " /org/pwmt/zathura org.pwmt.zathura GotoPage (" +
                          std::to_string(request.pageNumber - 1) +
                          ") -> (b) 500";
      }
      break;
    case BusForm::OkularShown:
      start.argv.insert(start.argv.begin() + 1, "--unique");
      ReachOkular(start, shown, absolute, request);
      break;
    case BusForm::QpdfviewWindow:
      start.argv.insert(start.argv.begin() + 1, "--unique");
      start.reused = !setting.viewersShow.empty() && !absolute.empty();
      start.reachedBy =
          "CallBus local.qpdfview /MainWindow local.qpdfview.MainWindow "
          "jumpToPageOrOpenInNewTab ('" +
          absolute + "'" +
          (request.pageNumber > 0 ? ", " + std::to_string(request.pageNumber)
                                  : "") +
          ") -> (b) 500";
      break;
    case BusForm::DaemonShown:
      // The daemon is asked with the document's URI.
      start.reused = shown && IsUtf8(absolute);
      start.reachedBy = ReloadCall(BaseName(start.argv[0]), request);
      break;
  }
  // The bus carries texts of UTF-8 only, as the fake's does: a call with
  // another is not sent.
  if (start.reused && !IsUtf8(start.reachedBy)) {
    start.reused = false;
  }
  if (!start.reused) start.reachedBy.clear();
  // The viewers are on the bus only where a path could be made. An okular
  // that cannot be sent the jump still owns its name.
  start.uniqueRuns = family.bus == BusForm::OkularShown &&
                     !setting.viewersShow.empty() && !start.reused;
}

// A family's viewer that the entry runs itself, behind its runner (env)
// if any.
PosixStart ExpectedDirectStart(const ModelViewer& viewer,
                               const std::string& program,
                               const std::string& runner,
                               const OpenRequest& request,
                               const std::string& path,
                               const Setting& setting) {
  PosixStart start = ExpectedFamilyStart(program, request, path, setting);
  ModelBusForm(start, *FamilyOf(BaseName(program)), request, path, setting);
  if (!start.argv.empty()) start.viewerName = BaseName(start.argv[0]);
  start.programAt = viewer.runner.size();
  if (!viewer.runner.empty() && start.refusal.empty()) {
    std::vector<std::string> prefix = {runner};
    prefix.insert(prefix.end(), viewer.runner.begin() + 1, viewer.runner.end());
    for (std::vector<std::string>* argv : {&start.argv, &start.then}) {
      if (!argv->empty())
        argv->insert(argv->begin(), prefix.begin(), prefix.end());
    }
  }
  return start;
}

// A family's viewer that a flatpak app runs: the family's start with the
// document forwarded between the entry's markers, where the row puts it.
PosixStart ExpectedFlatpakStart(const ModelViewer& viewer,
                                const std::string& runner,
                                const OpenRequest& request,
                                const std::string& path,
                                const Setting& setting) {
  const std::string base = BaseName(viewer.program);
  const Family& family = *FamilyOf(base);
  PosixStart start = ExpectedFamilyStart(base, request, path, setting);
  if (!start.refusal.empty()) return start;
  const bool page = request.pageNumber > 0;
  const bool named = !page && !request.destination.empty();
  if ((page && family.flatpak.refuses == FlatpakRefuses::Page) ||
      (named && family.flatpak.refuses == FlatpakRefuses::Destination)) {
    start.refusal = std::string("Jump to ") + (page ? "page" : "destination") +
                    " not supported by " + base + " in flatpak\n";
    return start;
  }
  const std::size_t document =
      family.flatpak.document == FlatpakDocument::AfterProgram
          ? 1
          : start.argv.size() - 1;
  start.viewerName = base;
  start.flatpak = true;
  std::vector<std::string> argv = {runner};
  argv.insert(argv.end(), viewer.runner.begin() + 1, viewer.runner.end());
  for (std::size_t i = 1; i < start.argv.size(); ++i) {
    if (i == document) {
      argv.push_back(viewer.marker);
      argv.push_back(path[0] == '/' ? path : kPosixDirectory + path);
      argv.push_back("@@");
    } else if (start.argv[i] == "@@" || start.argv[i] == "@@u") {
      start.refusal =
          "Destination that flatpak takes for a marker cannot be sent "
          "to " +
          base + ": '" + path + "' not opened\n";
      start.argv.clear();
      return start;
    } else {
      argv.push_back(start.argv[i]);
    }
  }
  start.argv = argv;
  if (!start.then.empty()) {
    // flatpak's --command= names the program.
    std::vector<std::string> then = {runner};
    then.insert(then.end(), viewer.runner.begin() + 1, viewer.runner.end());
    then.insert(then.end(), start.then.begin() + 1, start.then.end());
    start.then = then;
  }
  return start;
}

// The opening of `path` with an entry: refusal, notice and argv as in
// PosixStart; no argv (and no refusal) when the entry opens it.
PosixStart ExpectedPosixOpening(const PosixEntry& entry,
                                const OpenRequest& request,
                                const std::string& path,
                                const Setting& setting) {
  const std::vector<std::string> words = SplitShellWords(entry.exec);
  const std::string name = entry.name.empty() ? entry.id : entry.name;
  PosixStart opening;
  if (ModelRunsDocument(words)) {
    opening.refusal = "Desktop entry " + name +
                      " would run the document as a program: '" + path +
                      "' not opened\n";
    return opening;
  }
  const ModelViewer viewer = ModelReadEntry(words);
  if (!viewer.program.empty() && viewer.marker.empty()) {
    const std::string program = FakeProgram(viewer.program, setting);
    const std::string runner = viewer.runner.empty()
                                   ? program
                                   : FakeProgram(viewer.runner[0], setting);
    if (!program.empty() && !runner.empty()) {
      return ExpectedDirectStart(viewer, program, runner, request, path,
                                 setting);
    }
  } else if (!viewer.program.empty() && !setting.noAbsolutePath &&
             !IsBrowserName(BaseName(viewer.program))) {
    const std::string runner = FakeProgram(viewer.runner[0], setting);
    if (!runner.empty()) {
      return ExpectedFlatpakStart(viewer, runner, request, path, setting);
    }
  }
  if (request.pageNumber > 0 || !request.destination.empty()) {
    opening.notice = "Jump to page or destination not supported by " + name +
                     ": opening '" + path + "' only\n";
  }
  return opening;
}

// The started argv, which holds the editor's form after the program, read
// back as the family's viewer runs it.
void CheckEditorForm(const std::vector<std::string>& started,
                     const PosixStart& start, const OpenRequest& request,
                     const std::string& path) {
  const Family& family = *FamilyOf(start.viewerName);
  const std::size_t at = start.programAt + 1;
  Require(started.size() == start.argv.size() + 2 && at + 1 < started.size(),
          "the editor's form missing", path);
  std::vector<std::string> rest = started;
  rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(at),
             rest.begin() + static_cast<std::ptrdiff_t>(at + 2));
  Require(rest == start.argv, "started with other arguments", path);
  const char* name = "";
  std::vector<std::string> runs;
  const char* source = fuzz::kPosixSource;
  switch (family.editor) {
    case EditorForm::None:
      Fail("an editor's form for a viewer that takes none", path);
    case EditorForm::ZathuraX:
      name = "-x";
      runs = fuzz::AsZathuraRuns(started[at + 1]);
      break;
    case EditorForm::OkularCmd:
      name = "--editor-cmd";
      runs = fuzz::AsOkularRuns(started[at + 1]);
      break;
    case EditorForm::SioyekQt:
      name = "--inverse-search";
      runs = fuzz::AsSioyekRuns(started[at + 1]);
      source = fuzz::kSioyekSource;
      break;
  }
  Require(started[at] == name, "the editor's switch", started[at]);
  Require(runs == fuzz::FilledEditor(request.editor.words, source),
          "the editor's form does not run the command", started[at + 1]);
}

}  // namespace

std::optional<fuzz::ModelDecline> EditorLine(Check&, const std::string& path,
                                             const std::string& desktopId,
                                             const OpenRequest& request,
                                             const Setting& setting) {
  const PosixEntry entry = FindEntry(desktopId, setting);
  const PosixStart start = ExpectedPosixOpening(entry, request, path, setting);
  if (!start.refusal.empty()) return std::nullopt;
  if (start.argv.empty() && !start.reused) {
    return fuzz::ModelDecline{
        fuzz::TakesNone(entry.name.empty() ? entry.id : entry.name), true};
  }
  if (start.flatpak) {
    return fuzz::ModelDecline{fuzz::TakesNone(start.viewerName + " in flatpak"),
                              true};
  }
  const Family& family = *FamilyOf(start.viewerName);
  if (family.editor == EditorForm::None) {
    return fuzz::ModelDecline{fuzz::TakesNone(start.viewerName), true};
  }
  if (family.editor == EditorForm::SioyekQt) {
    return fuzz::SioyekDecline(request.editor.words);
  }
  if (family.editor != EditorForm::ZathuraX) return std::nullopt;
  for (const EditorWord& word : request.editor.words) {
    for (const EditorPiece& piece : word) {
      for (const char* name : {"%{line}", "%{column}", "%{input}"}) {
        if (piece.kind == EditorText &&
            piece.text.find(name) != std::string::npos) {
          return fuzz::ModelDecline{
              fuzz::NotCarried("zathura", std::string("text holding '") + name +
                                              "', which zathura replaces"),
              false};
        }
      }
    }
  }
  return std::nullopt;
}

void SetUp(fake::Platform& platform, const fuzz::Input& input) {
  const Setting& setting = input.setting;
  const std::vector<PosixEntry>& entries = Entries();
  for (std::size_t i = 1; i < input.argv.size(); ++i) {
    platform.associations.emplace(
        input.argv[i], entries[fuzz::ChoiceOf(input, i) % entries.size()].id);
  }
  for (const PosixEntry& entry : entries) {
    if (entry.id.empty()) continue;
    const PosixEntry found = FindEntry(entry.id, setting);
    platform.posix.entries[found.id] = {found.name, found.exec};
  }
  if (setting.missing) {
    platform.posix.missingPrograms.insert(std::begin(kMissing),
                                          std::end(kMissing));
  }
  platform.workingDirectory = kPosixDirectory;
  if (setting.companions) {
    for (const Family& family : Families()) {
      platform.posix.executables.insert(family.companion.paths.begin(),
                                        family.companion.paths.end());
    }
  }
  platform.posix.bus = setting.bus;
  if (!setting.viewersShow.empty()) {
    fake::PosixPlatform::BusPeer zathura;
    zathura.process = 55;
    zathura.properties[kZathuraFilename] = setting.viewersShow;
    platform.posix.busPeers[kZathuraPeer] = zathura;
    fake::PosixPlatform::BusPeer okular;
    okular.textAnswers["/okular currentDocument"] = setting.viewersShow;
    platform.posix.busPeers["org.kde.okular"] = okular;
    platform.posix.busPeers["local.qpdfview"] = {};
    // The daemons are not on the bus themselves, so that no line is sent
    // through them.
    platform.posix.busPeers[kDocumentOwner] = {};
    for (const char* daemon : kDaemons) {
      platform.posix.documentOwners[std::string(daemon) + " file://" +
                                    setting.viewersShow] = kDocumentOwner;
    }
  }
}

bool CheckDocument(Check& check, const std::string& path,
                   const std::string& desktopId, const OpenRequest& request,
                   const Setting& setting) {
  const PosixEntry entry = FindEntry(desktopId, setting);
  const PosixStart start = ExpectedPosixOpening(entry, request, path, setting);
  if (!start.refusal.empty()) {
    check.Line(start.refusal);
    return false;
  }
  check.Line(start.notice);
  if (start.overBus) ++check.busConnects;
  const bool editor = !request.editor.words.empty();
  if (start.reused) {
    // A viewer that takes the command at its start keeps its own.
    if (editor && !EditorLine(check, path, desktopId, request, setting)) {
      check.Line(fuzz::Keeps(start.viewerName));
    }
    // The running viewer shows it: sent the jump, nothing started.
    if (!start.reachedBy.empty()) {
      const auto& reached = check.platform.posix.answeredCalls;
      Require(check.reached < reached.size() &&
                  reached[check.reached++] == start.reachedBy,
              "the jump not sent to the running viewer", start.reachedBy);
      // qpdfview's window is raised by its own method after the jump, but
      // not with -g.
      if (start.reachedBy.find(" local.qpdfview ") != std::string::npos &&
          !request.background) {
        Require(check.reached < reached.size() &&
                    reached[check.reached++].find(" raiseAndActivate ") !=
                        std::string::npos,
                "qpdfview not raised after the jump", path);
      }
    }
    return true;
  }
  if (start.argv.empty()) {
    const auto& opens = check.platform.posix.entryOpens;
    Require(check.entryOpens < opens.size(), "document not opened", path);
    const fake::PosixPlatform::EntryOpen& open = opens[check.entryOpens++];
    Require(open.desktopId == desktopId && open.documentPath == path,
            "opened with another entry or document", open.desktopId);
    // Each open and each start takes the input's next outcome: whether a
    // process came of it.
    check.Take(0);
    return true;
  }
  // Whatever the entry, the document is never the program.
  Require(start.argv[0] != path, "the document started as a program", path);
  const auto& started = check.platform.posix.startedArguments;
  Require(check.launches < started.size(), "document not started", path);
  // The okular running takes the document from a start without the
  // command, and keeps its own.
  const bool handsOver = start.uniqueRuns && editor &&
                         !EditorLine(check, path, desktopId, request, setting);
  if (editor && !handsOver) {
    CheckEditorForm(started[check.launches++], start, request, path);
  } else {
    Require(started[check.launches++] == start.argv,
            "started with other arguments", path);
  }
  // One still running at the end of the wait, and not ready, is said to be.
  if (check.Take(0) && start.waitsForSign && setting.lifeMs != 0) {
    check.Line(start.viewerName +
               " gave no sign within 3000 ms that it shows '" + path + "'\n");
  }
  // Shown or not, the command stayed with the okular that runs.
  if (handsOver) check.Line(fuzz::Keeps(start.viewerName));
  // The second start goes without the editor's form.
  if (!start.then.empty()) {
    Require(check.launches < started.size() &&
                started[check.launches++] == start.then,
            "not started again once ready, or with other arguments", path);
    check.Take(0);
  }
  return true;
}

bool CheckClose(Check& check, const std::string& path,
                const std::string& desktopId, const Setting& setting) {
  const PosixEntry entry = FindEntry(desktopId, setting);
  const std::string name = entry.name.empty() ? desktopId : entry.name;
  check.Line(name + " does not lock documents: nothing to close for '" + path +
             "'\n");
  return true;
}

void CheckBus(const Check& check, const Setting& setting) {
  const fake::Platform& platform = check.platform;
  std::size_t busConnects = 0;
  std::size_t busCalls = 0;
  std::size_t busCloses = 0;
  for (const std::string& call : platform.calls) {
    if (call.rfind("ConnectSessionBus ", 0) == 0) {
      ++busConnects;
    } else if (call.rfind("CloseSessionBus ", 0) == 0) {
      ++busCloses;
    } else {
      const std::string name = call.substr(0, call.find(' '));
      for (const char* bus : {"CallBus", "WatchBusSignal", "BusSignalCame",
                              "StopWatchingBusSignal", "TakeBusName"}) {
        if (name == bus) ++busCalls;
      }
    }
  }
  const bool answers = setting.bus == fake::PosixPlatform::BusAnswers;
  Require(busConnects == check.busConnects, "asked the bus more or less often",
          std::to_string(busConnects) + " for " +
              std::to_string(check.busConnects));
  Require(busCloses == (answers ? busConnects : 0),
          "a bus connection not closed once");
  Require(answers || busCalls == 0, "asked a bus that did not answer");
  Require(check.reached == platform.posix.answeredCalls.size(),
          "sent a running viewer a jump nobody asked for");
  Require(platform.nextOutcome == check.outcomes,
          "started or opened more or less often than the outcomes taken",
          std::to_string(platform.nextOutcome) + " for " +
              std::to_string(check.outcomes));
}

}  // namespace model_posix
