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
  LookupFound,    // `viewerPath` holds the viewer
  LookupSkipped,  // a line said why; the next argument follows
  LookupRefused,  // a line said why; the run ends
};

// What the association gives for a path argument, or the line that says why
// nothing is done with it.
Lookup LookUpPathArgument(const char* pathArgument, const Host& host,
                          std::FILE* out, std::string& viewerPath) {
  if (CountCharacters(pathArgument) > kMaxPathLength) {
    std::fprintf(out, "Path longer than %s characters, skipped: '%s'\n",
                 std::to_string(kMaxPathLength).c_str(), pathArgument);
    return LookupSkipped;
  }
  const std::string found = platform::FindAssociatedExecutable(pathArgument);
  if (found.empty()) {
    std::fprintf(out, "'%s' not found or %s\n", pathArgument, host.noViewer);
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

// Looks up and opens one path argument. False when the document is refused
// and the run must end.
bool OpenPathArgument(const char* pathArgument, const OpenRequest& asked,
                      const Host& host, SaidLines& said, std::FILE* out) {
  std::string viewerPath;
  const Lookup lookup = LookUpPathArgument(pathArgument, host, out, viewerPath);
  if (lookup != LookupFound) return lookup == LookupSkipped;
  const std::string documentPath = pathArgument;
  const OpenRequest request =
      EditorForViewer(documentPath, viewerPath, asked, host, said, out);
  if (request.sourceLine.line > 0) {
    return host.openDocument(
        documentPath, viewerPath,
        PageFromSyncTex(documentPath, viewerPath, request, host, out), out);
  }
  return host.openDocument(documentPath, viewerPath, request, out);
}

// Looks up a -c value as a path argument and has its viewer let go of it.
// False when the document is refused and the run must end.
bool ClosePathArgument(const char* pathArgument, const Host& host,
                       std::FILE* out) {
  std::string viewerPath;
  const Lookup lookup = LookUpPathArgument(pathArgument, host, out, viewerPath);
  if (lookup != LookupFound) return lookup == LookupSkipped;
  return host.closeDocument(pathArgument, viewerPath, out);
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
}

int RunPdfJump(int argc, const char* const* argv, const Host& host,
               std::FILE* out) {
  OpenRequest request;
  SaidLines said;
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
  }
  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    if (argument[0] != '-') {
      if (!OpenPathArgument(argument, request, host, said, out)) {
        return Finish(1, out);
      }
      continue;
    }
    if (index + 1 >= argc) {
      PrintUsage(programName, out);
      return Finish(0, out);
    }
    const char* value = argv[++index];
    if (argument[1] == 'd') {
      // A cut destination would open the document somewhere nobody asked.
      if (CountCharacters(value) > kMaxDestinationLength) {
        std::fprintf(out, "Destination longer than %s characters: refused\n",
                     std::to_string(kMaxDestinationLength).c_str());
        return Finish(1, out);
      }
      request.destination = value;
      std::fprintf(out, "Dest: %s\n", request.destination.c_str());
    } else if (argument[1] == 'p') {
      std::int32_t page = 0;
      if (ParsePageValue(value, page)) {
        request.pageNumber = page;
        request.pageText = value;
        std::fprintf(out, "Page: %ld\n", static_cast<long>(page));
        request.sourceLine = SourceLine{};
      } else {
        std::fprintf(out, "Invalid Page: %s\n", value);
      }
    } else if (argument[1] == 'c') {
      // Acts here, between the documents around it, and leaves the request
      // as it is for those after it.
      if (!ClosePathArgument(value, host, out)) return Finish(1, out);
    } else if (argument[1] == 'e') {
      TakeEditorCommand(value, host, request, out);
    } else if (argument[1] == 's') {
      TakeSourceLine(value, request, out);
    }
  }
  return Finish(0, out);
}
