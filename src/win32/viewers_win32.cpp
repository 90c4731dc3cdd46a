#include "viewers_win32.h"

#include "acrobat_dde_win32.h"
#include "command_line_win32.h"
#include "dde_address_win32.h"
#include "file_url_win32.h"
#include "launch_win32.h"
#include "messages.h"
#include "pdf_page_top.h"
#include "platform_win32.h"
#include "sioyek_command.h"
#include "sumatra_dde_win32.h"
#include "text.h"
#include "viewer_abilities.h"

namespace win32 {

namespace {

// How long the window given the keyboard back may take to be active.
constexpr unsigned kHandBackMs = 500;
constexpr unsigned kHandBackPollMs = 50;

// What a family does, apart from its rows of the viewer table. The
// functions are null for a family that does not do it.
struct Family {
  // ComesForward: Windows lets the process started from here take the
  // foreground, and a DDE server is given the right to it. StaysBack: with
  // -g the keyboard is given back to the window that had it, which does not
  // hold when the start hands the document to a running process of the
  // viewer's own that this run does not watch.
  ViewerAbilities can;
  // What it is started with for the request, or the refusal; the length
  // limit is BuildViewerParameters' own.
  ViewerParameters (*parameters)(const OpenRequest& request,
                                 const std::string& documentPath);
  // The launch, and what the family needs after it or instead of it.
  void (*open)(const Opening& opening, std::FILE* out);
  // Whether the viewer will find and mark the found line itself.
  bool (*marksFoundLine)(const std::string& documentPath,
                         const OpenRequest& request);
  // Whether each of its rows names a DDE service that only that viewer
  // registers.
  bool ownsRowService;
  // How its start takes the editor command for inverse search.
  EditorParameters (*editor)(const EditorCommand& command);
};

ViewerParameters Refusal(std::string message) {
  return ViewerParameters{std::move(message), std::nullopt};
}

ViewerParameters Parameters(std::string text) {
  return ViewerParameters{std::nullopt, std::move(text)};
}

std::string QuotedPath(const std::string& documentPath) {
  return " \"" + EscapeInsideQuotes(documentPath) + "\"";
}

// The parameters as the launch takes them: null for none.
const char* ParametersText(const ViewerParameters& parameters) {
  return parameters.parameters ? parameters.parameters->c_str() : nullptr;
}

// The open of a family that needs nothing but the launch.
void Launch(const Opening& opening, std::FILE*) {
  LaunchViewer(opening.viewerPath, ParametersText(opening.parameters));
}

// Acrobat and Reader: started with no parameters, then sent the DDE
// commands that go to the page or destination.

ViewerParameters AcrobatParameters(const OpenRequest& request,
                                   const std::string& documentPath) {
  if (auto refusal = AcrobatOpenRefusal(documentPath, request)) {
    return Refusal(std::move(*refusal));
  }
  return ViewerParameters{};
}

void OpenInAcrobat(const Opening& opening, std::FILE* out) {
  // A server that answers on the viewer's own service is that viewer,
  // running: starting it again would only make a second process that hands
  // the document to the first.
  const DdeAddress own = ViewersOwnDdeAddress(opening.viewer, opening.release);
  if (!own.service.empty() &&
      SendAcrobatCommandsToRunning(opening.documentPath, opening.request, own,
                                   out)) {
    // Its commands have no way to bring its window forward; a start does,
    // as Windows lets the process started from here take the foreground.
    if (!opening.request.background) {
      std::fputs(NotBroughtForward(opening.viewer.name).c_str(), out);
    }
    return;
  }
  // Kept open until the commands are through: while it runs, its server may
  // still come up.
  const StartedViewer started = LaunchViewerKeepingProcess(
      opening.viewerPath, ParametersText(opening.parameters));
  SendAcrobatCommands(
      opening.documentPath, opening.request,
      own.service.empty() ? TableDdeAddress(opening.viewer) : own, started,
      out);
  if (started.process != 0) platform::CloseProcess(started.process);
}

// The table's Acrobat rows are Reader releases, each with the service that
// only it registers.
constexpr Family kAcrobat = {
    GoesToPage | GoesToDestination | ReusesWindow | StaysBack,
    AcrobatParameters,
    OpenInAcrobat,
    nullptr,
    true,
    nullptr};

// SumatraPDF: a running one takes the document by DDE; otherwise it is
// started with the page, the destination or its own forward search of the
// found line.

// The source for a viewer's own forward search of the found line, by
// SumatraPDF's rules, which sioyek's command line shares; none when no line
// was found for it or the viewer cannot be given it.
std::optional<std::string> OwnSearchSource(const std::string& documentPath,
                                           const OpenRequest& request) {
  if (request.foundLine.line <= 0) return std::nullopt;
  const std::optional<std::string> absolutePath =
      platform::AbsolutePath(documentPath.c_str());
  if (!absolutePath) return std::nullopt;
  return SumatraSourcePath(*absolutePath, request.foundLine.input);
}

// Each % of `text` doubled, which SumatraPDF reads as one.
std::string DoublePercent(const std::string& text) {
  std::string doubled;
  for (const char c : text) doubled += c == '%' ? "%%" : std::string(1, c);
  return doubled;
}

std::string Placeholder(const EditorPiece& piece) {
  return piece.kind == EditorSourcePath ? "%f" : "%l";
}

// One argument of the command inside its quotes by the Windows rules, %f
// and %l where the viewer puts the path and the line: neither holds a
// quote, so a backslash before one stays as it is.
std::string SumatraArgument(const EditorWord& word) {
  std::string text = "\"";
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i].kind != EditorText) {
      text += Placeholder(word[i]);
      continue;
    }
    const bool last = i + 1 == word.size();
    std::string escaped = EscapeInsideQuotes(word[i].text + (last ? "" : "x"));
    if (!last) escaped.pop_back();
    text += DoublePercent(escaped);
  }
  return text + "\"";
}

// SumatraPDF puts the path for %f and the line for %l into the command as
// they are, and %% as a %, then starts the result as a Windows command
// line: each word goes quoted, the program's name by its own rule
// (backslashes as they are; the -e rules leave no quote in it).
EditorParameters SumatraEditor(const EditorCommand& command) {
  std::string line = "\"";
  for (const EditorPiece& piece : command.words[0]) {
    line += piece.kind == EditorText ? DoublePercent(piece.text)
                                     : Placeholder(piece);
  }
  line += "\"";
  for (std::size_t i = 1; i < command.words.size(); ++i) {
    line += " " + SumatraArgument(command.words[i]);
  }
  return {std::nullopt, "-inverse-search " + QuoteArgument(line) + " "};
}

ViewerParameters SumatraParameters(const OpenRequest& request,
                                   const std::string& documentPath) {
  std::string text = "-reuse-instance ";
  if (!request.editor.words.empty()) {
    const EditorParameters editor = SumatraEditor(request.editor);
    if (!editor.refusal) text += editor.text;
  }
  if (const std::optional<std::string> source =
          OwnSearchSource(documentPath, request)) {
    text += "-forward-search " + QuoteArgument(*source) + " " +
            std::to_string(request.foundLine.line);
  } else if (request.pageNumber > 0) {
    text += "-page " + QuoteArgument(request.pageText);
  } else if (!request.destination.empty()) {
    text += "-nameddest " + QuoteArgument(request.destination);
  }
  return Parameters(text + QuotedPath(documentPath));
}

void OpenInSumatra(const Opening& opening, std::FILE* out) {
  // A running SumatraPDF is asked first; the start is what is left when it
  // does not take the document.
  if (HandOverToSumatra(opening.documentPath, opening.request)) {
    if (!opening.request.editor.words.empty()) {
      std::fputs(KeepsItsEditor(opening.viewer.name).c_str(), out);
    }
    return;
  }
  Launch(opening, out);
}

bool SumatraMarksFoundLine(const std::string& documentPath,
                           const OpenRequest& request) {
  // Both ways in must carry the line, for whichever takes the document:
  // the hand-over to a running viewer, and the start when none takes it.
  // The parameters carry it whenever the hand-over does, as both make the
  // source from the same absolute path.
  const std::optional<std::string> absolutePath =
      platform::AbsolutePath(documentPath.c_str());
  return absolutePath && SumatraCommandText(*absolutePath, request) &&
         !BuildViewerParameters(ViewerSumatra, request, documentPath).refusal;
}

constexpr Family kSumatra = {GoesToPage | GoesToDestination | MarksLine |
                                 ReusesWindow | TakesEditor | ComesForward |
                                 StaysBack,
                             SumatraParameters,
                             OpenInSumatra,
                             SumatraMarksFoundLine,
                             false,
                             SumatraEditor};

// Foxit Reader: the document, then the page; no destination.

ViewerParameters FoxitParameters(const OpenRequest& request,
                                 const std::string& documentPath) {
  std::string text = QuotedPath(documentPath);
  if (request.pageNumber > 0) {
    text += " -n " + QuoteArgument(request.pageText);
  } else if (!request.destination.empty()) {
    return Refusal(JumpNotSupported("destination", "Foxit Reader"));
  }
  return Parameters(text);
}

constexpr Family kFoxit = {GoesToPage | ComesForward,
                           FoxitParameters,
                           Launch,
                           nullptr,
                           false,
                           nullptr};

// PDF-XChange Viewer and Editor: the page as an open action before the
// document; no destination.

ViewerParameters XChangeParameters(const OpenRequest& request,
                                   const std::string& documentPath) {
  std::string text;
  if (request.pageNumber > 0) {
    text = " /A \"page=" + EscapeInsideQuotes(request.pageText) + "\" ";
  } else if (!request.destination.empty()) {
    return Refusal(JumpNotSupported("destination", "XChangeViewer"));
  }
  return Parameters(text + QuotedPath(documentPath));
}

constexpr Family kXChange = {GoesToPage | ComesForward,
                             XChangeParameters,
                             Launch,
                             nullptr,
                             false,
                             nullptr};

// sioyek: the switches of its Linux build. A second sioyek hands its
// arguments to the running one, and --reuse-window keeps to its window.

EditorParameters SioyekEditor(const EditorCommand& command) {
  const SioyekCommand form = SioyekInverseSearch(command);
  if (form.refusal) return {form.refusal, ""};
  return {std::nullopt, " --inverse-search " + QuoteArgument(form.text)};
}

ViewerParameters SioyekParameters(const OpenRequest& request,
                                  const std::string& documentPath) {
  std::string text = "--reuse-window";
  if (!request.editor.words.empty()) {
    const EditorParameters editor = SioyekEditor(request.editor);
    if (!editor.refusal) text += editor.text;
  }
  if (const std::optional<std::string> source =
          OwnSearchSource(documentPath, request)) {
    text += " --forward-search-file " + QuoteArgument(*source) +
            " --forward-search-line " + std::to_string(request.foundLine.line);
  } else if (request.pageNumber > 0) {
    text += " --page " + std::to_string(request.pageNumber);
  } else if (!request.destination.empty()) {
    return Refusal(JumpNotSupported("destination", "sioyek"));
  }
  return Parameters(text + QuotedPath(documentPath));
}

void OpenInSioyek(const Opening& opening, std::FILE* out) {
  Launch(opening, out);
  // --page puts the page's top at the middle of the window; the running
  // viewer's own command shows it from its top. A found line is placed by
  // its search.
  if (opening.request.pageNumber > 0 &&
      !OwnSearchSource(opening.documentPath, opening.request)) {
    const std::string command =
        "--execute-command goto_page_with_page_number --execute-command-data " +
        std::to_string(opening.request.pageNumber);
    LaunchViewer(opening.viewerPath, command.c_str());
  }
}

bool SioyekMarksFoundLine(const std::string& documentPath,
                          const OpenRequest& request) {
  return OwnSearchSource(documentPath, request).has_value() &&
         !BuildViewerParameters(ViewerSioyek, request, documentPath).refusal;
}

constexpr Family kSioyek = {
    GoesToPage | MarksLine | ReusesWindow | TakesEditor | ComesForward,
    SioyekParameters,
    OpenInSioyek,
    SioyekMarksFoundLine,
    false,
    SioyekEditor};

// The browsers: the document's file: URL, with the page or destination as
// its fragment.

ViewerParameters BrowserParameters(const OpenRequest& request,
                                   const std::string& documentPath) {
  const std::optional<std::string> absolute =
      platform::AbsolutePath(documentPath.c_str());
  const std::optional<std::string> url =
      absolute ? WindowsFileUrl(*absolute, request) : std::nullopt;
  if (!url) return Refusal(NoAbsolutePath(documentPath, "opened"));
  // Encoded, the URL holds no blank or quote: one argument as it is.
  return Parameters(QuoteArgument(*url));
}

constexpr Family kBrowser = {
    GoesToPage | GoesToDestination | PlacesLine | ComesForward,
    BrowserParameters,
    Launch,
    nullptr,
    false,
    nullptr};

// Firefox shows PDF files in PDF.js, which measures from the page's bottom;
// the others in Chromium's viewer, which needs nothing more.
bool BrowserPlacesFoundLine(const std::string& documentPath,
                            const std::string& viewerPath,
                            OpenRequest& request) {
  if (EqualsAsciiCase(BaseName(viewerPath, "\\/"), "firefox.exe") &&
      !MeasureFromPageBottom(documentPath, request.linePlace)) {
    return false;
  }
  // The place must not be what makes the parameters too long.
  return !BuildViewerParameters(ViewerBrowser, request, documentPath).refusal;
}

// Every family has its case: the compiler names one that is missing.
constexpr const Family& FamilyOf(ViewerFamily family) {
  switch (family) {
    case ViewerAcrobat:
      return kAcrobat;
    case ViewerSumatra:
      return kSumatra;
    case ViewerFoxit:
      return kFoxit;
    case ViewerXChange:
      return kXChange;
    case ViewerSioyek:
      return kSioyek;
    case ViewerBrowser:
      return kBrowser;
  }
  return kAcrobat;  // not reached: every enumerator has its case
}

// A family's abilities and its functions say the same.
constexpr bool FamilyIsWhole(const Family& family) {
  return family.parameters != nullptr && family.open != nullptr &&
         (family.marksFoundLine != nullptr) == Can(family.can, MarksLine) &&
         (family.editor != nullptr) == Can(family.can, TakesEditor);
}
constexpr bool EveryFamilyIsWhole() {
  for (int i = 0; i < kFamilyCount; ++i) {
    if (!FamilyIsWhole(FamilyOf(static_cast<ViewerFamily>(i)))) return false;
  }
  return true;
}
static_assert(EveryFamilyIsWhole(),
              "each family's abilities match its functions");

enum RowMatch {
  MatchAnywhere,  // the text anywhere in the path, byte for byte
  MatchFileName,  // the executable's file name, in any letter case
};

struct ViewerRow {
  const char* match;
  const char* otherSpelling;  // null when the row has one
  ViewerFamily family;
  const char* ddeServiceName;
  const char* name;
  ClosingKind closing;
  RowMatch how = MatchAnywhere;
  bool inEarlierRelease = true;
};

constexpr const char* kAcrobatName = "Acrobat or Reader";

// Order decides ties: the first row that matches wins.
constexpr ViewerRow kViewerTable[] = {
    {"Sumatra", "SUMATRA", ViewerSumatra, "acroview", "SumatraPDF",
     ClosingNotLocked},
    {"Foxit", "FOXIT", ViewerFoxit, "acroview", "Foxit Reader",
     ClosingNotOffered},
    {"PDFXC", nullptr, ViewerXChange, "acroview", "PDF-XChange Viewer",
     ClosingNotOffered},
    // PDF-XChange Editor, the Viewer's successor, takes the same switches.
    {"PDFXEdit", "PDF-XChange", ViewerXChange, "acroview", "PDF-XChange Editor",
     ClosingNotOffered},
    {"Reader 10.0", nullptr, ViewerAcrobat, "acroviewR10", kAcrobatName,
     ClosingByDde},
    // Not in the earlier release.
    {"Reader 11.0", nullptr, ViewerAcrobat, "acroviewR11", kAcrobatName,
     ClosingByDde, MatchAnywhere, false},
    // By its file name, after the rows above, which keep winning their ties.
    {"sioyek.exe", nullptr, ViewerSioyek, "acroview", "sioyek",
     ClosingNotOffered, MatchFileName},
    {"msedge.exe", nullptr, ViewerBrowser, "acroview", "Microsoft Edge",
     ClosingNotOffered, MatchFileName},
    {"chrome.exe", nullptr, ViewerBrowser, "acroview", "Google Chrome",
     ClosingNotOffered, MatchFileName},
    {"firefox.exe", nullptr, ViewerBrowser, "acroview", "Firefox",
     ClosingNotOffered, MatchFileName},
    {"brave.exe", nullptr, ViewerBrowser, "acroview", "Brave",
     ClosingNotOffered, MatchFileName},
    {"vivaldi.exe", nullptr, ViewerBrowser, "acroview", "Vivaldi",
     ClosingNotOffered, MatchFileName},
};

// The viewers that -a names: each one's program files, and where its
// installers put it, under the folders of the user's programs
// (%LOCALAPPDATA%) and of the machine's, 64- and 32-bit (%ProgramW6432%,
// %ProgramFiles%, %ProgramFiles(x86)%).
struct ChoosableRow {
  const char* name;
  ViewerFamily family;
  const char* programs[3];  // file names; the rest null
  const char* folders[5];   // the program's path under those folders
};

constexpr ChoosableRow kChoosable[] = {
    {"sumatrapdf",
     ViewerSumatra,
     {"SumatraPDF.exe"},
     {"SumatraPDF\\SumatraPDF.exe"}},
    {"acrobat",
     ViewerAcrobat,
     {"Acrobat.exe", "AcroRd32.exe"},
     {"Adobe\\Acrobat DC\\Acrobat\\Acrobat.exe",
      "Adobe\\Acrobat Reader DC\\Reader\\AcroRd32.exe",
      "Adobe\\Reader 11.0\\Reader\\AcroRd32.exe",
      "Adobe\\Reader 10.0\\Reader\\AcroRd32.exe"}},
    {"foxit",
     ViewerFoxit,
     {"FoxitPDFReader.exe", "FoxitReader.exe"},
     {"Foxit Software\\Foxit PDF Reader\\FoxitPDFReader.exe",
      "Foxit Software\\Foxit Reader\\FoxitReader.exe"}},
    {"pdf-xchange",
     ViewerXChange,
     {"PDFXEdit.exe", "PDFXCview.exe"},
     {"Tracker Software\\PDF Editor\\PDFXEdit.exe",
      "Tracker Software\\PDF Viewer\\PDFXCview.exe",
      "Tracker Software\\Viewer\\PDFXCview.exe"}},
    {"sioyek", ViewerSioyek, {"sioyek.exe"}, {"sioyek\\sioyek.exe"}},
    {"edge",
     ViewerBrowser,
     {"msedge.exe"},
     {"Microsoft\\Edge\\Application\\msedge.exe"}},
    {"chrome",
     ViewerBrowser,
     {"chrome.exe"},
     {"Google\\Chrome\\Application\\chrome.exe"}},
    {"firefox",
     ViewerBrowser,
     {"firefox.exe"},
     {"Mozilla Firefox\\firefox.exe"}},
    {"brave",
     ViewerBrowser,
     {"brave.exe"},
     {"BraveSoftware\\Brave-Browser\\Application\\brave.exe"}},
    {"vivaldi",
     ViewerBrowser,
     {"vivaldi.exe"},
     {"Vivaldi\\Application\\vivaldi.exe"}},
};

bool Contains(const std::string& text, const char* part) {
  return part && text.find(part) != std::string::npos;
}

bool RowMatches(const ViewerRow& row, const std::string& viewerPath) {
  // Windows file names ignore letter case; the table's are ASCII.
  if (row.how == MatchFileName) {
    return EqualsAsciiCase(BaseName(viewerPath, "\\/"), row.match);
  }
  return Contains(viewerPath, row.match) ||
         Contains(viewerPath, row.otherSpelling);
}

// Whether `window` is the foreground window within kHandBackMs: the
// window's own thread activates it, which may take a moment.
bool ForegroundReturns(platform::WindowHandle window) {
  for (unsigned waited = 0;; waited += kHandBackPollMs) {
    if (platform::ForegroundWindow() == window) return true;
    if (waited >= kHandBackMs) return false;
    platform::Pause(kHandBackPollMs);
  }
}

}  // namespace

std::vector<TableRowNames> TableRows() {
  std::vector<TableRowNames> rows;
  for (const ViewerRow& row : kViewerTable)
    rows.push_back({row.match, row.name});
  return rows;
}

std::vector<KnownViewer> KnownViewers() {
  std::vector<KnownViewer> viewers;
  for (const ChoosableRow& row : kChoosable) {
    KnownViewer viewer{row.name, row.family, {}, {}};
    for (const char* program : row.programs) {
      if (program != nullptr) viewer.programs.emplace_back(program);
    }
    for (const char* folder : row.folders) {
      if (folder != nullptr) viewer.folders.emplace_back(folder);
    }
    viewers.push_back(std::move(viewer));
  }
  return viewers;
}

ViewerClass ClassifyViewer(const std::string& viewerPath,
                           ViewerRelease release) {
  for (const ViewerRow& row : kViewerTable) {
    if (release == ReleaseEarlier && !row.inEarlierRelease) continue;
    if (RowMatches(row, viewerPath)) {
      return ViewerClass{row.family, row.ddeServiceName, row.name, row.closing,
                         FamilyOf(row.family).ownsRowService};
    }
  }
  return ViewerClass{};
}

ViewerParameters BuildViewerParameters(ViewerFamily family,
                                       const OpenRequest& request,
                                       const std::string& documentPath) {
  ViewerParameters built = FamilyOf(family).parameters(request, documentPath);
  if (built.parameters &&
      CountCharacters(*built.parameters) > kMaxCommandLength) {
    return Refusal("Viewer parameters longer than " +
                   std::to_string(kMaxCommandLength) + " characters: '" +
                   documentPath + "' not opened\n");
  }
  return built;
}

ViewerAbilities AbilitiesOf(ViewerFamily family) {
  return FamilyOf(family).can;
}

void OpenInViewer(const Opening& opening, std::FILE* out) {
  const Family& family = FamilyOf(opening.viewer.family);
  if (!opening.request.background) {
    family.open(opening, out);
    return;
  }
  // -g: the window that has the keyboard before the jump has it after, given
  // back if the viewer took it, as a viewer started from here may.
  const platform::WindowHandle before = platform::ForegroundWindow();
  family.open(opening, out);
  // Windows refuses it once the user's input has taken the right away.
  const bool keptBack =
      before == 0 || platform::ForegroundWindow() == before ||
      (platform::SetForeground(before) && ForegroundReturns(before));
  // A family whose start hands the document to a process of its own may
  // still take the keyboard after that.
  if (!keptBack || !Can(family.can, StaysBack)) {
    std::fputs(NotKeptBack(opening.viewer.name).c_str(), out);
  }
}

bool MarksFoundLineItself(ViewerFamily family, const std::string& documentPath,
                          const OpenRequest& request) {
  const Family& row = FamilyOf(family);
  return request.foundLine.line > 0 && row.marksFoundLine != nullptr &&
         row.marksFoundLine(documentPath, request);
}

bool PlacesFoundLineAt(ViewerFamily family, const std::string& documentPath,
                       const std::string& viewerPath, OpenRequest& request) {
  return Can(FamilyOf(family).can, PlacesLine) &&
         BrowserPlacesFoundLine(documentPath, viewerPath, request);
}

std::optional<EditorParameters> BuildEditorParameters(
    ViewerFamily family, const EditorCommand& command) {
  const Family& row = FamilyOf(family);
  if (row.editor == nullptr) return std::nullopt;
  return row.editor(command);
}

}  // namespace win32
