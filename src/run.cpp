#include "run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "options.h"
#include "platform.h"
#include "run_limits.h"
#include "synctex.h"
#include "text.h"

namespace {

const char* SyncTexFailure(SyncTexOutcome outcome) {
  switch (outcome) {
    case SyncTexFound:
      break;
    case SyncTexNoFile:
      return "no SyncTeX file";
    case SyncTexBusy:
      return "SyncTeX file still being written";
    case SyncTexNoSource:
      return "source not in the SyncTeX file";
    case SyncTexNoRecord:
      return "no SyncTeX record near the line";
    case SyncTexDamaged:
      return "damaged SyncTeX file";
  }
  return "";
}

// The top left corner of the answer's box, when it lies within the
// largest page that PDF allows.
bool PlaceOfLine(const SyncTexAnswer& answer, LinePlace& place) {
  constexpr double kLargestPage = 14400;
  const double top = answer.v - answer.height;
  if (!answer.placed || answer.h < -kLargestPage || answer.h > kLargestPage ||
      top < -kLargestPage || top > kLargestPage) {
    return false;
  }
  place = LinePlace{true, answer.h, top, false, 0};
  return true;
}

// The request for one document: a -s line becomes the page SyncTeX gives
// for it, and the line found for a viewer that marks it itself, or its
// place for one that can be put there. Without
// one, the document opens without a page.
OpenRequest PageFromSyncTex(const std::string& documentPath,
                            const std::string& viewerPath,
                            const OpenRequest& request, const Host& host,
                            std::FILE* out) {
  OpenRequest found = request;
  const SourceLine& asked = request.sourceLine;
  const SyncTexAnswer answer =
      FindPageForLine(documentPath, asked.source, asked.line, host.sourceNames);
  if (answer.outcome == SyncTexFound) {
    found.pageNumber = answer.page;
    found.pageText = std::to_string(answer.page);
    found.foundLine = FoundLine{answer.line, answer.input};
    // Asked before the line is printed, so that it says what the viewer
    // will show.
    const bool marked = host.marksFoundLine != nullptr &&
                        host.marksFoundLine(documentPath, viewerPath, found);
    if (!marked) found.foundLine = FoundLine{};
    const bool placed = !marked && PlaceOfLine(answer, found.linePlace) &&
                        host.placesFoundLine != nullptr &&
                        host.placesFoundLine(documentPath, viewerPath, found);
    if (!placed) found.linePlace = LinePlace{};
    std::fprintf(out, "SyncTeX: %s:%ld -> page %ld%s\n", asked.source.c_str(),
                 static_cast<long>(asked.line), static_cast<long>(answer.page),
                 marked   ? ", marked by the viewer"
                 : placed ? ", at the line"
                          : "");
    return found;
  }
  found.sourceLine = SourceLine{};
  std::fprintf(out, "SyncTeX: %s:%ld: %s (%s); opening '%s' without a page\n",
               asked.source.c_str(), static_cast<long>(asked.line),
               SyncTexFailure(answer.outcome), answer.detail.c_str(),
               documentPath.c_str());
  return found;
}

enum Lookup {
  LookupFound,     // `viewerPath` holds the viewer
  LookupSkipped,   // a line said why; the next argument follows
  LookupRefused,   // a line said why; the run ends
  LookupDeclined,  // a line said why; the run goes on, and ends with 1
};

// The viewer that -a or PDFJUMP_VIEWER asked for, for the documents to its
// right: none asked (the association's), or the one found, or none found.
struct ViewerSetting {
  std::string name;    // empty: the association's
  bool known = false;  // `choice` has been looked up
  ViewerChoice choice;
};

constexpr char kViewerVariable[] = "PDFJUMP_VIEWER";

// Looks `setting.name` up once, saying what it found; `from` says where the
// name came from.
const ViewerChoice& ChosenViewer(ViewerSetting& setting, const char* from,
                                 const Host& host, std::FILE* out) {
  if (setting.known) return setting.choice;
  setting.known = true;
  // A path longer than any path could be is no viewer, and is not looked for.
  if (CountCharacters(setting.name.c_str()) > kMaxPathLength) {
    setting.choice.line = "Viewer longer than " +
                          std::to_string(kMaxPathLength) + " characters\n";
  } else {
    setting.choice = host.chooseViewer(setting.name);
  }
  if (setting.choice.viewerPath.empty()) {
    std::fputs(setting.choice.line.c_str(), out);
  } else {
    std::fprintf(out, "Viewer: %s%s -> %s\n", setting.name.c_str(), from,
                 setting.choice.viewerPath.c_str());
  }
  return setting.choice;
}

// What the association, or the viewer asked for (`chosen`, null for none),
// gives for a path argument, or the line that says why nothing is done
// with it.
Lookup LookUpPathArgument(const char* pathArgument, const ViewerChoice* chosen,
                          const Host& host, std::FILE* out,
                          std::string& viewerPath) {
  if (CountCharacters(pathArgument) > kMaxPathLength) {
    std::fprintf(out, "Path longer than %s characters, skipped: '%s'\n",
                 std::to_string(kMaxPathLength).c_str(), pathArgument);
    return LookupSkipped;
  }
  if (chosen != nullptr && chosen->viewerPath.empty()) {
    std::fprintf(out, "No viewer for '%s': not opened\n", pathArgument);
    return LookupDeclined;
  }
  const std::string found =
      chosen != nullptr ? chosen->viewerPath
                        : platform::FindAssociatedExecutable(pathArgument);
  if (found.empty()) {
    std::fprintf(out, "'%s' not found or %s\n", pathArgument, host.noViewer);
    return LookupSkipped;
  }
  if (chosen != nullptr && !platform::IsRegularFile(pathArgument)) {
    std::fprintf(out, "'%s' not found\n", pathArgument);
    return LookupSkipped;
  }
  if (!HasPdfExtension(pathArgument)) {
    std::fprintf(out, "Not a PDF file: '%s'\n", pathArgument);
    return LookupRefused;
  }
  viewerPath = found;
  return LookupFound;
}

// The viewers' lines already said in this run that they take no editor
// command: each once.
using SaidLines = std::vector<std::string>;

// The request without its editor command when the viewer does not take it,
// saying why.
OpenRequest EditorForViewer(const std::string& documentPath,
                            const std::string& viewerPath,
                            const OpenRequest& request, const Host& host,
                            SaidLines& said, std::FILE* out) {
  if (request.editor.words.empty() || host.declinesEditor == nullptr) {
    return request;
  }
  const std::optional<EditorDecline> decline =
      host.declinesEditor(documentPath, viewerPath, request);
  if (!decline) return request;
  if (!decline->takesNone) {
    std::fputs(decline->line.c_str(), out);
  } else if (std::find(said.begin(), said.end(), decline->line) == said.end()) {
    std::fputs(decline->line.c_str(), out);
    said.push_back(decline->line);
  }
  OpenRequest without = request;
  without.editor = EditorCommand{};
  return without;
}

// What became of one argument: the run goes on, goes on to end with 1, or
// ends with 1 now.
enum Step {
  StepOn,
  StepOnFailed,
  StepEnds,
};

Step StepAfter(Lookup lookup) {
  return lookup == LookupRefused    ? StepEnds
         : lookup == LookupDeclined ? StepOnFailed
                                    : StepOn;
}

// Looks up and opens one path argument.
Step OpenPathArgument(const char* pathArgument, const OpenRequest& asked,
                      const ViewerChoice* chosen, const Host& host,
                      SaidLines& said, std::FILE* out) {
  std::string viewerPath;
  const Lookup lookup =
      LookUpPathArgument(pathArgument, chosen, host, out, viewerPath);
  if (lookup != LookupFound) return StepAfter(lookup);
  const std::string documentPath = pathArgument;
  const OpenRequest request =
      EditorForViewer(documentPath, viewerPath, asked, host, said, out);
  const OpenRequest shown =
      request.sourceLine.line > 0
          ? PageFromSyncTex(documentPath, viewerPath, request, host, out)
          : request;
  return host.openDocument(documentPath, viewerPath, shown, out) ? StepOn
                                                                 : StepEnds;
}

// Looks up a -c value as a path argument and has its viewer let go of it.
Step ClosePathArgument(const char* pathArgument, const ViewerChoice* chosen,
                       const Host& host, std::FILE* out) {
  std::string viewerPath;
  const Lookup lookup =
      LookUpPathArgument(pathArgument, chosen, host, out, viewerPath);
  if (lookup != LookupFound) return StepAfter(lookup);
  return host.closeDocument(pathArgument, viewerPath, out) ? StepOn : StepEnds;
}

void TakeSourceLine(const char* value, OpenRequest& request, std::FILE* out) {
  SourceLine sourceLine;
  if (ParseSourceLine(value, sourceLine)) {
    request.sourceLine = sourceLine;
    // The later of -p and -s counts.
    request.pageNumber = 0;
    request.pageText.clear();
    std::fprintf(out, "Source line: %s:%ld\n", sourceLine.source.c_str(),
                 static_cast<long>(sourceLine.line));
  } else {
    std::fprintf(out, "Invalid source line (LINE:FILE expected): %s\n", value);
  }
}

// An invalid value leaves the command before it, as -p does its page.
void TakeEditorCommand(const char* value, const Host& host,
                       OpenRequest& request, std::FILE* out) {
  std::string why;
  if (ParseEditorCommand(value, host.editorSyntax, request.editor, why)) {
    std::fprintf(out, "Editor: %s\n", value);
  } else {
    std::fprintf(out, "Invalid editor command (%s): %s\n", why.c_str(), value);
  }
}

int Finish(int status, std::FILE* out) {
  std::fflush(out);
  return status;
}

// `--viewers`: a table of the known viewers found here, its columns two
// blanks apart, the default marked with a star.
void PrintViewerList(const std::vector<ListedViewer>& viewers, std::FILE* out) {
  if (viewers.empty()) {
    std::fputs("No PDF viewer that pdfjump knows is installed here\n", out);
    return;
  }
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"viewer"});
  rows[0].insert(rows[0].end(), kJumpFactNames.begin(), kJumpFactNames.end());
  rows[0].push_back("found as");
  bool anyDefault = false;
  for (const ListedViewer& viewer : viewers) {
    const JumpFacts facts = JumpFactsOf(viewer.can);
    rows.push_back({viewer.name});
    rows.back().insert(rows.back().end(), facts.begin(), facts.end());
    rows.back().push_back(viewer.foundAs);
    anyDefault = anyDefault || viewer.isDefault;
  }
  std::vector<std::size_t> widths(rows[0].size(), 0);
  for (const std::vector<std::string>& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i)
      widths[i] = std::max(widths[i], CountCharacters(row[i].c_str()));
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line = r > 0 && viewers[r - 1].isDefault ? "*" : " ";
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      line += "  " + rows[r][i];
      if (i + 1 < rows[r].size())
        line.append(widths[i] - CountCharacters(rows[r][i].c_str()), ' ');
    }
    std::fprintf(out, "%s\n", line.c_str());
  }
  if (anyDefault) std::fputs("* the system's default for PDF files\n", out);
}

// What the run keeps from one argument to the next.
struct RunState {
  OpenRequest request;
  SaidLines said;
  ViewerSetting environment;  // PDFJUMP_VIEWER's
  ViewerSetting option;       // the latest -a's, which wins
  bool optionGiven = false;
  int status = 0;
};

// The viewer asked for the documents from here on; null for the
// association's.
const ViewerChoice* ViewerFor(RunState& run, const Host& host, std::FILE* out) {
  if (run.optionGiven) {
    return run.option.name.empty() ? nullptr : &run.option.choice;
  }
  if (run.environment.name.empty()) return nullptr;
  return &ChosenViewer(run.environment, " (PDFJUMP_VIEWER)", host, out);
}

void TakeViewer(const char* value, const Host& host, RunState& run,
                std::FILE* out) {
  run.option = ViewerSetting{value, false, ViewerChoice{}};
  run.optionGiven = true;
  if (run.option.name.empty()) {
    std::fputs("Viewer: the system's default\n", out);
  } else {
    ChosenViewer(run.option, "", host, out);
  }
}

// Takes one option and its value. False when the run must end.
bool TakeOption(char letter, const char* value, const Host& host, RunState& run,
                std::FILE* out) {
  OpenRequest& request = run.request;
  if (letter == 'd') {
    // A cut destination would open the document somewhere nobody asked.
    if (CountCharacters(value) > kMaxDestinationLength) {
      std::fprintf(out, "Destination longer than %s characters: refused\n",
                   std::to_string(kMaxDestinationLength).c_str());
      return false;
    }
    request.destination = value;
    std::fprintf(out, "Dest: %s\n", request.destination.c_str());
  } else if (letter == 'p') {
    std::int32_t page = 0;
    if (ParsePageValue(value, page)) {
      request.pageNumber = page;
      request.pageText = value;
      std::fprintf(out, "Page: %ld\n", static_cast<long>(page));
      request.sourceLine = SourceLine{};
    } else {
      std::fprintf(out, "Invalid Page: %s\n", value);
    }
  } else if (letter == 'c') {
    // Acts here, between the documents around it, and leaves the request
    // as it is for those after it.
    const Step step =
        ClosePathArgument(value, ViewerFor(run, host, out), host, out);
    if (step == StepOnFailed) run.status = 1;
    return step != StepEnds;
  } else if (letter == 'e') {
    TakeEditorCommand(value, host, request, out);
  } else if (letter == 's') {
    TakeSourceLine(value, request, out);
  } else if (letter == 'a') {
    TakeViewer(value, host, run, out);
  }
  return true;
}

}  // namespace

void PrintUsage(const char* programName, std::FILE* out) {
  std::fprintf(out, "usage:\t%s [options] [drive:]<pdfpath>\n", programName);
  std::fputs("options:\n", out);
  std::fputs(
      "\t-d destination (go to named dest. Surround in quotes if spaces "
      "embedded)\n",
      out);
  std::fputs("\t-p page : (go to page)\n", out);
  std::fputs(
      "\t-s line:source (go to the page typeset from that line, by SyncTeX)\n",
      out);
  std::fputs(
      "\t-e command (the editor for inverse search: %f the source, %l its "
      "line, %% a %)\n",
      out);
  std::fputs(
      "\t-c pdfpath (close the document in Acrobat or Reader, to rebuild "
      "it)\n",
      out);
  std::fputs(
      "\t-a viewer (the viewer to show them in; default $PDFJUMP_VIEWER)\n",
      out);
  std::fputs(
      "\t-g (keep the keyboard where it is, for the documents after it)\n",
      out);
  std::fputs(
      "\t--viewers, alone: the viewers found here, and what a jump does in "
      "each\n",
      out);
}

int RunPdfJump(int argc, const char* const* argv, const Host& host,
               std::FILE* out) {
  const char* programName = argc > 0 && argv[0] ? argv[0] : "pdfjump";
  if (argc < 2) {
    PrintUsage(programName, out);
    return Finish(0, out);
  }
  // Alone, these answer as other command-line tools do; anywhere else they
  // are unknown options, which take the next argument as their value.
  if (argc == 2) {
    const std::string only = argv[1];
    if (only == "--version") {
      std::fprintf(out, "pdfjump %s\n", PDFJUMP_VERSION);
      return Finish(0, out);
    }
    if (only == "-h" || only == "--help") {
      PrintUsage(programName, out);
      return Finish(0, out);
    }
    if (only == "--viewers") {
      PrintViewerList(host.listViewers(), out);
      return Finish(0, out);
    }
  }
  RunState run;
  // An empty value is none, as an editor's unset setting often is.
  run.environment.name =
      platform::EnvironmentValue(kViewerVariable).value_or("");
  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    if (argument[0] != '-') {
      const Step step =
          OpenPathArgument(argument, run.request, ViewerFor(run, host, out),
                           host, run.said, out);
      if (step == StepEnds) return Finish(1, out);
      if (step == StepOnFailed) run.status = 1;
      continue;
    }
    // The one option without a value.
    if (argument[1] == 'g') {
      if (!run.request.background) std::fputs("Background: on\n", out);
      run.request.background = true;
      continue;
    }
    if (index + 1 >= argc) {
      PrintUsage(programName, out);
      return Finish(run.status, out);
    }
    const char* value = argv[++index];
    if (!TakeOption(argument[1], value, host, run, out)) {
      return Finish(1, out);
    }
  }
  return Finish(run.status, out);
}
