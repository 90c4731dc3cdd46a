#include "model.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model_editor.h"
#include "model_posix.h"
#include "model_win32.h"

namespace fuzz {

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "invariant broken: %s\n  %s\n", what, detail.c_str());
  std::abort();
}

void Require(bool holds, const char* what, const std::string& detail) {
  if (!holds) Fail(what, detail);
}

bool Check::Take(unsigned bit) {
  const std::string& script = platform.outcomes;
  const unsigned char byte =
      static_cast<unsigned char>(script[outcomes++ % script.size()]);
  return (byte & (1u << bit)) != 0;
}

void Check::Line(const std::string& expected) {
  Require(out.compare(at, expected.size(), expected) == 0,
          "expected line missing",
          "expected: " + expected + "\n  got: " + out.substr(at, 300));
  at += expected.size();
}

bool Check::Next(const std::string& expected) const {
  return out.compare(at, expected.size(), expected) == 0;
}

std::size_t Characters(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) >> 6) != 2;
  return count;
}

bool Has(const std::string& text, char c) {
  return text.find(c) != std::string::npos;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         text.compare(0, prefix.size(), prefix) == 0;
}

std::string Percent(const std::string& text, const std::string& more) {
  const std::string unreserved =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  std::string out;
  for (const char c : text) {
    if (c != '\0' && (unreserved.find(c) != std::string::npos ||
                      more.find(c) != std::string::npos)) {
      out += c;
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X",
                    static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += escape;
    }
  }
  return out;
}

const char kUrlSegment[] = "!$&'()*+,=:@";

std::string UrlFragment(const OpenRequest& request) {
  if (request.pageNumber > 0) {
    return "#page=" + std::to_string(request.pageNumber);
  }
  if (!request.destination.empty()) {
    return "#nameddest=" + Percent(request.destination, "");
  }
  return std::string();
}

std::string NoAbsolutePath(const std::string& path) {
  return "No absolute path for '" + path + "': not opened\n";
}

namespace {

std::int32_t WrappedPage(const std::string& text) {
  std::uint64_t number = 0;
  for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9';
       ++i) {
    number = (number * 10 + static_cast<std::uint64_t>(text[i] - '0')) %
             (std::uint64_t{1} << 32);
  }
  const std::int64_t wide =
      number >= (std::uint64_t{1} << 31)
          ? static_cast<std::int64_t>(number) - (std::int64_t{1} << 32)
          : static_cast<std::int64_t>(number);
  return static_cast<std::int32_t>(wide);
}

bool EndsInDotPdf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.size() - dot != 4) return false;
  std::string extension = path.substr(dot);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == ".pdf";
}

void Usage(Check& check, const std::string& name) {
  check.Line("usage:\t" + name + " [options] [drive:]<pdfpath>\n");
  check.Line("options:\n");
  check.Line(
      "\t-d destination (go to named dest. Surround in quotes if spaces "
      "embedded)\n");
  check.Line("\t-p page : (go to page)\n");
  check.Line(
      "\t-s line:source (go to the page typeset from that line, by SyncTeX)\n");
  check.Line(
      "\t-e command (the editor for inverse search: %f the source, %l its "
      "line, %% a %)\n");
  check.Line(
      "\t-c pdfpath (close the document in Acrobat or Reader, to rebuild "
      "it)\n");
  check.Line(
      "\t-a viewer (the viewer to show them in; default $PDFJUMP_VIEWER)\n");
  check.Line(
      "\t-g (keep the keyboard where it is, for the documents after it)\n");
  check.Line(
      "\t--viewers, alone: the viewers found here, and what a jump does in "
      "each\n");
}

std::vector<std::string> LookupsOf(const fake::Platform& platform) {
  static const std::string kPrefix = "FindAssociatedExecutable ";
  std::vector<std::string> paths;
  for (const std::string& call : platform.calls) {
    if (call.compare(0, kPrefix.size(), kPrefix) == 0) {
      paths.push_back(call.substr(kPrefix.size()));
    }
  }
  return paths;
}

// The -s value: digits, ':', optionally digits and ':', then a source that
// is not empty; line 0 when the value is not of that form.
SourceLine ModelSourceLine(const std::string& value) {
  std::size_t at = 0;
  std::uint64_t line = 0;
  while (at < value.size() && value[at] >= '0' && value[at] <= '9') {
    line = std::min<std::uint64_t>(
        line * 10 + static_cast<std::uint64_t>(value[at++] - '0'),
        std::uint64_t{1} << 40);
  }
  if (at == 0 || at == value.size() || value[at] != ':' || line < 1 ||
      line > 2147483647u) {
    return SourceLine{};
  }
  std::size_t source = ++at;
  while (at < value.size() && value[at] >= '0' && value[at] <= '9') ++at;
  if (at > source && at < value.size() && value[at] == ':') source = at + 1;
  if (source >= value.size()) return SourceLine{};
  SourceLine parsed;
  parsed.line = static_cast<std::int32_t>(line);
  parsed.source = value.substr(source);
  return parsed;
}

// A -e value taken, or refused with a reason and the command before it
// kept.
void CheckEditorValue(Check& check, const std::string& value,
                      const Setting& setting, OpenRequest& request) {
  const std::optional<std::vector<EditorWord>> words =
      ModelEditorWords(value, setting.posix);
  if (words) {
    check.Line("Editor: " + value + "\n");
    request.editor.text = value;
    request.editor.words = *words;
    return;
  }
  const std::string head = "Invalid editor command (";
  const std::string tail = "): " + value + "\n";
  Require(check.Next(head), "a refused -e value not said so", value);
  const std::size_t end = check.out.find(tail, check.at + head.size());
  Require(end != std::string::npos && check.out.find('\n', check.at) >= end,
          "a refused -e value's line", check.out.substr(check.at, 300));
  check.at = end + tail.size();
}

enum ModelLookup { Found, Skipped, Refused, Declined };

// The viewer that an -a value chose, as the run said it: none asked for
// (the association's), the viewer found, or none found (empty).
struct ModelChoice {
  bool asked = false;
  std::string viewerPath;
};

// The line the run gives an -a value, and the choice it says. Which viewer
// a name finds is the platform's own answer, checked by its tests; here the
// line's form, and that the documents after it follow it.
ModelChoice CheckViewerValue(Check& check, const std::string& value) {
  if (value.empty()) {
    check.Line("Viewer: the system's default\n");
    return ModelChoice{};
  }
  if (Characters(value) > 259) {
    check.Line("Viewer longer than 259 characters\n");
    return ModelChoice{true, ""};
  }
  // The line holds the value's own line breaks, and no other: the viewer
  // found is a path made from the value or one without any.
  std::size_t end = check.at;
  for (std::size_t breaks = static_cast<std::size_t>(
           std::count(value.begin(), value.end(), '\n'));
       ; --breaks) {
    end = check.out.find('\n', end);
    Require(end != std::string::npos, "no line for an -a value", value);
    if (breaks == 0) break;
    ++end;
  }
  const std::string line = check.out.substr(check.at, end - check.at);
  check.at = end + 1;
  const std::string head = "Viewer: " + value + " -> ";
  if (line.compare(0, head.size(), head) == 0 && line.size() > head.size()) {
    return ModelChoice{true, line.substr(head.size())};
  }
  Require(line.compare(0, 8, "Viewer: ") != 0 && !line.empty(),
          "an -a value's line", line);
  return ModelChoice{true, ""};
}

// The lookup of a path argument or -c value: the viewer, or the line that
// says why there is none.
ModelLookup CheckLookup(Check& check, const std::string& path,
                        const Setting& setting, const ModelChoice& choice,
                        const std::vector<std::string>& lookups,
                        std::string& viewerPath) {
  if (Characters(path) > 259) {
    check.Line("Path longer than 259 characters, skipped: '" + path + "'\n");
    return Skipped;
  }
  // The viewer asked for: nothing looked up, and the fake holds every path
  // as a file.
  if (choice.asked) {
    if (choice.viewerPath.empty()) {
      check.Line("No viewer for '" + path + "': not opened\n");
      return Declined;
    }
    if (!EndsInDotPdf(path)) {
      check.Line("Not a PDF file: '" + path + "'\n");
      return Refused;
    }
    viewerPath = choice.viewerPath;
    return Found;
  }
  Require(check.lookups < lookups.size() && lookups[check.lookups] == path,
          "document not looked up in turn", path);
  ++check.lookups;
  const auto association = check.platform.associations.find(path);
  viewerPath = association == check.platform.associations.end()
                   ? std::string()
                   : association->second;
  if (viewerPath.empty()) {
    check.Line("'" + path + "' not found or " +
               (setting.posix ? "no PDF viewer installed.\n"
                              : "Adobe Acrobat or Reader not installed.\n"));
    return Skipped;
  }
  if (!EndsInDotPdf(path)) {
    check.Line("Not a PDF file: '" + path + "'\n");
    return Refused;
  }
  return Found;
}

// How the real file system refuses to open `file`, as the kernel walks its
// name: the whole name within PATH_MAX, then part by part, where the first
// part too long for NAME_MAX, missing or not a folder decides. Empty for
// "No such file": no SyncTeX file exists, so the last part never does.
std::string OpenError(const std::string& file) {
  const char kTooLong[] = "File name too long";
  if (file.size() >= 4096) return kTooLong;
  for (std::size_t from = 0;;) {
    const std::size_t slash = file.find('/', from);
    const std::size_t end = slash == std::string::npos ? file.size() : slash;
    if (end - from > 255) return kTooLong;
    if (slash == std::string::npos) return std::string();
    if (end > from) {
      struct stat folder;
      if (stat(file.substr(0, end).c_str(), &folder) != 0) {
        return errno == ENOENT ? std::string() : std::strerror(errno);
      }
      if (!S_ISDIR(folder.st_mode)) return std::strerror(ENOTDIR);
    }
    from = end + 1;
  }
}

// No document of the fuzzer has a SyncTeX file: each opens without a page,
// for the reason that the real file system gives.
void CheckSyncTex(Check& check, const std::string& path,
                  const OpenRequest& request, const Setting& setting) {
  // A name that is only its extension keeps it.
  const std::size_t separator = path.find_last_of(setting.posix ? "/" : "/\\");
  const std::size_t nameStart =
      separator == std::string::npos ? 0 : separator + 1;
  const std::string name =
      path.size() - 4 > nameStart ? path.substr(0, path.size() - 4) : path;
  std::string why;
  for (const std::string& file : {name + ".synctex.gz", name + ".synctex"}) {
    const std::string error = OpenError(file);
    if (!error.empty()) {
      why = file + ": it cannot be opened: " + error;
      break;
    }
  }
  if (why.empty()) {
    why = "neither " + name + ".synctex.gz nor " + name + ".synctex exists";
  }
  check.Line("SyncTeX: " + request.sourceLine.source + ":" +
             std::to_string(request.sourceLine.line) + ": no SyncTeX file (" +
             why + "); opening '" + path + "' without a page\n");
}

// Checks one -c value: Found or Skipped when the run goes on, Declined when
// it goes on to end with 1, Refused when it must have ended with it.
ModelLookup CheckClose(Check& check, const std::string& path,
                       const Setting& setting, const ModelChoice& choice,
                       const std::vector<std::string>& lookups) {
  std::string viewerPath;
  const ModelLookup lookup =
      CheckLookup(check, path, setting, choice, lookups, viewerPath);
  if (lookup != Found) return lookup;
  const bool goesOn =
      setting.posix ? model_posix::CheckClose(check, path, viewerPath, setting)
                    : model_win32::CheckClose(check, path, viewerPath, setting);
  return goesOn ? Found : Refused;
}

// Checks one document, as CheckClose does a -c value.
ModelLookup CheckDocument(Check& check, const std::string& path,
                          const OpenRequest& request, const Setting& setting,
                          const ModelChoice& choice,
                          const std::vector<std::string>& lookups) {
  std::string viewerPath;
  const ModelLookup lookup =
      CheckLookup(check, path, setting, choice, lookups, viewerPath);
  if (lookup != Found) return lookup;
  // What the viewer does not take is said first, and it opens without it.
  OpenRequest taken = request;
  if (!request.editor.words.empty()) {
    const std::optional<ModelDecline> decline =
        setting.posix
            ? model_posix::EditorLine(check, path, viewerPath, request, setting)
            : model_win32::EditorLine(check, path, viewerPath, request,
                                      setting);
    if (decline && decline->once) {
      SayOnce(check, decline->line);
    } else if (decline) {
      check.Line(decline->line);
    }
    if (decline) taken.editor = EditorCommand{};
  }
  if (taken.sourceLine.line > 0) CheckSyncTex(check, path, taken, setting);
  const bool goesOn =
      setting.posix
          ? model_posix::CheckDocument(check, path, viewerPath, taken, setting)
          : model_win32::CheckDocument(check, path, viewerPath, taken, setting);
  return goesOn ? Found : Refused;
}

}  // namespace

void CheckRun(const std::vector<std::string>& argv, const Setting& setting,
              int status, const std::string& out,
              const fake::Platform& platform) {
  Require(status == 0 || status == 1, "exit status", std::to_string(status));
  // Each lookup's calls end at the next lookup or at the next -a lookup,
  // whichever comes first.
  std::vector<std::size_t> lookupAt;
  std::vector<std::size_t> lookupEnd;
  for (std::size_t i = 0; i < platform.calls.size(); ++i) {
    const bool lookup =
        StartsWith(platform.calls[i], "FindAssociatedExecutable ");
    if (lookup || StartsWith(platform.calls[i], "ChooseViewer ")) {
      lookupEnd.resize(lookupAt.size(), i);
    }
    if (lookup) lookupAt.push_back(i);
  }
  lookupEnd.resize(lookupAt.size(), platform.calls.size());
  Check check{out, platform, lookupAt, lookupEnd};
  const std::vector<std::string> lookups = LookupsOf(platform);
  OpenRequest request;
  int expectedStatus = 0;
  const std::size_t argc = argv.size();
  if (argc < 2) Usage(check, argc > 0 ? argv[0] : "pdfjump");
  // Alone, --version, -h, --help and --viewers answer and nothing else
  // happens.
  const bool answered =
      argc == 2 && (argv[1] == "--version" || argv[1] == "-h" ||
                    argv[1] == "--help" || argv[1] == "--viewers");
  if (answered && argv[1] == "--version") {
    check.Line("pdfjump " PDFJUMP_VERSION "\n");
  } else if (answered && argv[1] == "--viewers") {
    // Which viewers are here is the platform's answer; its form is the
    // table's or the line that there is none.
    Require(check.Next("   viewer  ") ||
                check.Next("No PDF viewer that pdfjump knows is installed "
                           "here\n"),
            "--viewers' list", out.substr(0, 300));
    check.at = out.size();
  } else if (answered) {
    Usage(check, argv[0]);
  }
  ModelChoice choice;
  for (std::size_t i = answered ? argc : 1; i < argc; ++i) {
    const std::string& argument = argv[i];
    if (argument.empty() || argument[0] != '-') {
      const ModelLookup step =
          CheckDocument(check, argument, request, setting, choice, lookups);
      if (step == Declined || step == Refused) expectedStatus = 1;
      if (step == Refused) break;
      continue;
    }
    // -g alone takes no value.
    if (argument.size() > 1 && argument[1] == 'g') {
      if (!request.background) check.Line("Background: on\n");
      request.background = true;
      // On Linux, what each viewer is given to stay back (its switch, the
      // evince family's timestamp, no raise) is the platform's tests': the
      // model follows the run up to it.
      if (setting.posix) return;
      continue;
    }
    if (i + 1 >= argc) {
      Usage(check, argv[0]);
      break;
    }
    const std::string& value = argv[++i];
    if (argument.size() > 1 && argument[1] == 'd') {
      if (Characters(value) > 259) {
        check.Line("Destination longer than 259 characters: refused\n");
        expectedStatus = 1;
        break;
      }
      request.destination = value;
      check.Line("Dest: " + value + "\n");
    } else if (argument.size() > 1 && argument[1] == 'p') {
      if (!value.empty() && value[0] >= '0' && value[0] <= '9') {
        request.pageNumber = WrappedPage(value);
        request.pageText = value;
        request.sourceLine = SourceLine{};
        check.Line("Page: " + std::to_string(request.pageNumber) + "\n");
      } else {
        check.Line("Invalid Page: " + value + "\n");
      }
    } else if (argument.size() > 1 && argument[1] == 'c') {
      const ModelLookup step =
          CheckClose(check, value, setting, choice, lookups);
      if (step == Declined || step == Refused) expectedStatus = 1;
      if (step == Refused) break;
    } else if (argument.size() > 1 && argument[1] == 'e') {
      CheckEditorValue(check, value, setting, request);
    } else if (argument.size() > 1 && argument[1] == 'a') {
      choice = CheckViewerValue(check, value);
      // How a viewer found by name or path opens is the platform's tests'
      // (their fake registry and desktop entries, and the real systems):
      // the model follows the run up to it.
      if (!choice.viewerPath.empty()) return;
    } else if (argument.size() > 1 && argument[1] == 's') {
      const SourceLine sourceLine = ModelSourceLine(value);
      if (sourceLine.line > 0) {
        request.sourceLine = sourceLine;
        request.pageNumber = 0;
        request.pageText.clear();
        check.Line("Source line: " + sourceLine.source + ":" +
                   std::to_string(sourceLine.line) + "\n");
      } else {
        check.Line("Invalid source line (LINE:FILE expected): " + value + "\n");
      }
    }
  }
  Require(check.at == out.size(), "output beyond what the run should print",
          out.substr(check.at, 300));
  Require(status == expectedStatus, "exit status", std::to_string(status));
  Require(check.lookups == lookups.size(), "looked up after the run ended");
  // Each host starts viewers its own way only, and POSIX has no DDE.
  const std::size_t launches = setting.posix
                                   ? platform.posix.startedArguments.size()
                                   : platform.win32.launches.size();
  Require(check.launches == launches,
          "launched after the run ended or a refusal");
  Require((setting.posix ? platform.win32.launches.size()
                         : platform.posix.startedArguments.size()) == 0,
          "started the other platform's way");
  Require(check.executed == platform.win32.executed.size(),
          "sent a command nobody asked for, or out of order");
  Require(check.entryOpens == platform.posix.entryOpens.size(),
          "opened through an entry after the run ended or a refusal");
  if (setting.posix) {
    model_posix::CheckBus(check, setting);
  } else {
    model_win32::CheckExchanges(check);
  }
}

}  // namespace fuzz
