/*
 * Runs RunPdfJump through fake::Run, on hosts whose callbacks append a line of text to one shared
 * list instead of showing a document. A test arranges the fake platform (associations,
 * environment, missing files), runs an argument vector, then compares the printed text, the exit
 * status and the list. One host has no line hooks, one can mark or place a found line, one can
 * decline an editor command, and one test takes the Windows host instead. The list and the fake
 * state outlive a run, so both have to be cleared before a case that compares them whole. The
 * first fixture needs no files, while the second writes a small document and SyncTeX file to a
 * folder, since the page lookup reads them from there.
 */
#include "run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "opening_win32.h"

namespace {

// Compared with the output as a whole, so a change to a line of PrintUsage has to be made here
// too. PrintUsage writes its option lines with fputs, which formats nothing, so "%%" stays two
// characters in both places.
const char kUsage[] =
    "usage:\tpdfjump [options] [drive:]<pdfpath>\n"
    "options:\n"
    "\t-d destination (go to named dest. Surround in quotes if spaces "
    "embedded)\n"
    "\t-p page : (go to page)\n"
    "\t-s line:source (go to the page typeset from that line, by SyncTeX)\n"
    "\t-e command (the editor for inverse search: %f the source, %l its "
    "line, %% a %)\n"
    "\t-c pdfpath (close the document in Acrobat or Reader, to rebuild it)\n"
    "\t-a viewer (the viewer to show them in; default $PDFJUMP_VIEWER)\n"
    "\t-g (keep the keyboard where it is, for the documents after it)\n"
    "\t--viewers, alone: the viewers found here, and what a jump does in "
    "each\n";
// Joined from literals when compiled, so the expected text follows PDFJUMP_VERSION by itself.
const char kVersion[] = "pdfjump " PDFJUMP_VERSION "\n";
// What the plain documents are associated with. The recording hosts give this path no special
// treatment, so a document with it is accepted and takes an editor command.
const char kSumatra[] = "C:\\Tools\\SumatraPDF\\SumatraPDF.exe";
// The recording host's answers: what it says of a document without a
// viewer, and the viewer whose documents it refuses.
const char kNoViewer[] = "no viewer here.";
// Compared by value in RecordOpen and RecordClose: a document associated with it is still
// recorded, but the callback returns false and the run ends with 1.
const char kRefusing[] = "refusing viewer";
// Printed when an option before it has taken "-p" as its value: the "3" left over is then an
// argument of its own, and is looked up as a path.
const char kNotFound3[] = "'3' not found or no viewer here.\n";

// Every open and close that the loop asks of the recording host, in order:
// the document, then what the request holds.
std::vector<std::string>& Recorded() {
  // Built on the first call and kept until the program ends, so what one run records is still
  // there for the next. The callbacks and the tests get the same vector by reference, which is
  // what lets a test clear it.
  static std::vector<std::string> recorded;
  return recorded;
}

// How the recording host notes an open.
std::string Opened(const std::string& documentPath, std::int32_t page = 0,
                   const std::string& pageText = "",
                   const std::string& destination = "") {
  // Opened("a.pdf", 12, "12abc") gives "a.pdf page 12 '12abc' dest ''". RecordOpen and the
  // expected values both go through here, so the wording can change in one place. What else a
  // request holds is appended by RecordOpen, and by the tests after the call.
  return documentPath + " page " + std::to_string(page) + " '" + pageText +
         "' dest '" + destination + "'";
}

// A viewer other than the association's is one that -a chose: " in 'VIEWER'",
// else nothing.
std::string InChosenViewer(const std::string& documentPath,
                           const std::string& viewerPath) {
  // Read from the fake associations while the run is going on, so a test must set them before it.
  // A document with no association gets the suffix too: "unassociated.pdf" under -a zathura is
  // noted with " in 'chosen zathura'".
  const auto& associations = fake::State().associations;
  const auto associated = associations.find(documentPath);
  if (associated != associations.end() && associated->second == viewerPath) {
    return "";
  }
  return " in '" + viewerPath + "'";
}

// Each extra piece is appended only when the request holds it. An expected value that is plain
// Opened(...) therefore also checks that no line, place, editor or background reached the host.
// The pieces come in a fixed order (line, place, editor, background, viewer), and a test that
// joins several must keep to it.
bool RecordOpen(const std::string& documentPath, const std::string& viewerPath,
                const OpenRequest& request, std::FILE* out) {
  std::string opened = Opened(documentPath, request.pageNumber,
                              request.pageText, request.destination);
  // The run clears the found line unless the host said that the viewer marks it, so this piece
  // shows that the answer was heeded.
  if (request.foundLine.line > 0) {
    opened += " line " + std::to_string(request.foundLine.line) + " '" +
              request.foundLine.input + "'";
  }
  if (request.linePlace.known) {
    char place[96];
    // Three decimals make the computed points comparable as text. PlaceOfLine lets through nothing
    // beyond 14400 either way, so the longest text, " at -14400.000,-14400.000", is 25 characters
    // and fits well.
    std::snprintf(place, sizeof place, " at %.3f,%.3f", request.linePlace.left,
                  request.linePlace.top);
    opened += place;
  }
  // Tests the split words but notes the text as typed. A declined command has lost both, so its
  // document is noted without this piece.
  if (!request.editor.words.empty()) {
    opened += " editor '" + request.editor.text + "'";
  }
  if (request.background) opened += " in the background";
  // Recorded before the refusal is decided, so a refused document is in the list as well, as the
  // f.pdf cases expect.
  Recorded().push_back(opened + InChosenViewer(documentPath, viewerPath));
  if (viewerPath != kRefusing) return true;
  // The false returned after this becomes StepEnds in OpenPathArgument: the arguments to the right
  // are left alone and the status is 1.
  std::fprintf(out, "refused: '%s'\n", documentPath.c_str());
  return false;
}

// Writes to the same list as RecordOpen, so the order of closes among opens is checked too. A
// refusal ends the run just as it does for an open.
bool RecordClose(const std::string& documentPath, const std::string& viewerPath,
                 std::FILE* out) {
  Recorded().push_back("close " + documentPath +
                       InChosenViewer(documentPath, viewerPath));
  if (viewerPath != kRefusing) return true;
  std::fprintf(out, "refused: '%s'\n", documentPath.c_str());
  return false;
}

// The recording host's viewers for -a: "zathura" is found, "missing" is
// known but not here, every other name is unknown.
ViewerChoice ChooseByName(const std::string& name) {
  // The lookup itself is noted, before its answer. That is how the tests see that a name is looked
  // up once for several documents, and that a name past the length limit is not looked up at all.
  Recorded().push_back("choose " + name);
  // The viewer's path comes first, then the line to say when there is none. The run goes by the
  // path: when it is empty it prints the line, and declines the documents that the setting
  // governs.
  if (name == "zathura") return {"chosen zathura", ""};
  if (name == "missing") return {"", "missing is not installed here\n"};
  return {"", "Unknown viewer '" + name + "'\n"};
}

// The two differ in how they treat a line (marked against placed), in most of the yes and no
// columns and in being the default, so a column filled from the wrong flag is likely to show in
// the table.
std::vector<ListedViewer> ListTwo() {
  return {{"zathura",
           GoesToPage | MarksLine | ReusesWindow | TakesEditor | ComesForward |
               StaysBack,
           "org.pwmt.zathura.desktop", false},
          {"firefox", GoesToPage | GoesToDestination | PlacesLine,
           "/usr/bin/firefox", true}};
}

// A host of the loop's own, so that its tests do not depend on how any
// platform opens a document. None of its viewers marks a found line.
const Host kRecordingHost = {
    kNoViewer, SyncTexNamesPosix, RecordOpen, RecordClose,  nullptr,
    nullptr,   EditorSyntaxPosix, nullptr,    ChooseByName, ListTwo};

// The viewer of the marking host that marks a found line itself.
const char kMarking[] = "marking viewer";

// Asked once the page is known. A true answer keeps the found line in the request, adds ", marked
// by the viewer" to the printed line, and spares the viewer the question of placing.
bool MarksWhenItsViewerDoes(const std::string&, const std::string& viewerPath,
                            const OpenRequest&) {
  return viewerPath == kMarking;
}

// The viewer of the marking host that is put at the found line.
const char kPlacing[] = "placing viewer";

// The request can be changed by such a hook; this one leaves it as it is. The question is noted so
// that a test can tell "not asked" from "asked and declined".
bool PlacesWhenItsViewerDoes(const std::string&, const std::string& viewerPath,
                             OpenRequest& request) {
  // "no line" would mean that the hook was called without a place. The run tests PlaceOfLine first
  // and then skips the call, so the tests expect "a line" or no note at all.
  Recorded().push_back("asked to place " +
                       std::string(request.linePlace.known ? "a" : "no") +
                       " line");
  // The marking viewer would accept a place as well. When its document is noted without one, that
  // comes from the run not asking, and not from a refusal here.
  return viewerPath == kPlacing || viewerPath == kMarking;
}

// Differs from the recording host in its two line hooks alone, so a different result for the same
// document and viewer comes from them.
const Host kMarkingHost = {kNoViewer,
                           SyncTexNamesPosix,
                           RecordOpen,
                           RecordClose,
                           MarksWhenItsViewerDoes,
                           PlacesWhenItsViewerDoes,
                           EditorSyntaxPosix,
                           nullptr,
                           ChooseByName,
                           ListTwo};

// The declining host's viewers: one takes no editor command, one cannot
// carry a command holding "!"; the others take it.
const char kTakesNone[] = "viewer without inverse search";
// Takes other commands, so whether it declines depends on the text of the command and not on the
// viewer alone.
const char kNoBang[] = "viewer without '!'";

// Called only when the request holds an editor command, for EditorForViewer returns earlier
// without one. An empty result hands the request on unchanged.
std::optional<EditorDecline> DeclinesByViewer(const std::string&,
                                              const std::string& viewerPath,
                                              const OpenRequest& request) {
  // The true says that the viewer takes no command whatever. The run then prints the line once and
  // remembers it, so a second such document adds no output.
  if (viewerPath == kTakesNone) return EditorDecline{"takes none\n", true};
  if (viewerPath == kNoBang &&
      request.editor.text.find('!') != std::string::npos) {
    // With false the line is about this command, so the run prints it again for each document that
    // it affects.
    return EditorDecline{"no '!'\n", false};
  }
  return std::nullopt;
}

// Splits by the Windows rules where the other hosts here use the POSIX ones, so the editor test
// can show that the syntax comes from the host.
const Host kDecliningHost = {
    kNoViewer, SyncTexNamesPosix,   RecordOpen,       RecordClose,  nullptr,
    nullptr,   EditorSyntaxWindows, DeclinesByViewer, ChooseByName, ListTwo};

// For the tests of the argument loop that need no files: the documents are mere names, which the
// fake platform knows by their associations.
class RunLoopTest : public ::testing::Test {
 protected:
  // The framework calls this before a test, and the tests that walk a table call it again for each
  // case. It must therefore bring back the whole starting state, whatever the run before it left.
  void SetUp() override {
    fake::Reset();
    Recorded().clear();
    auto& associations = fake::State().associations;
    associations["a.pdf"] = kSumatra;
    associations["b.pdf"] = kSumatra;
    associations["c.pdf"] = kSumatra;
    // Has a viewer on purpose. Without an association the lookup would stop at "not found" and
    // skip it, and the check of the extension, which ends the run, would not be reached.
    associations["notes.txt"] = "C:\\windows\\notepad.exe";
    associations["f.pdf"] = kRefusing;
  }

  // The paths whose association was asked for, in order, taken from the fake platform's log of
  // calls. It shows more than the recorded opens do: that an argument was not even looked up.
  static std::vector<std::string> Lookups() {
    std::vector<std::string> lookups;
    for (const std::string& call : fake::State().calls) {
      const std::string prefix = "FindAssociatedExecutable ";
      // True for calls that begin with the prefix. A call shorter than the prefix compares
      // unequal, so it needs no check of its length.
      if (call.compare(0, prefix.size(), prefix) == 0) {
        lookups.push_back(call.substr(prefix.size()));
      }
    }
    return lookups;
  }
};

// One run and what it must leave behind. `opens` is compared with the whole recorded list, so an
// empty one says that the host was asked to open and close nothing.
struct RunCase {
  std::vector<std::string> arguments;  // after the program's name
  std::string output;
  int status;
  std::vector<std::string> opens;  // each document opened, as recorded
};

// Runs the case against the recording host, from a fresh fixture.
void ExpectRun(const RunCase& c) {
  // The caller must have run SetUp just before, since the recorded list is compared from its
  // start. The program's name goes first because the loop begins at argument 1.
  std::vector<std::string> arguments = {"pdfjump"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  std::string trace;
  for (const std::string& word : arguments) trace += "[" + word + "] ";
  // Names the case in a failure for as long as this function runs. The brackets make an empty or
  // blank-led argument visible, as in "[-p] [ 4] ".
  SCOPED_TRACE(trace);
  const fake::RunResult result = fake::Run(kRecordingHost, arguments);
  // These checks do not stop at a failure, so one bad case still shows its output, status and
  // opens, and the cases after it are run.
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(Recorded(), c.opens);
}

// An option goes by the letter after its dash and takes the next argument, whatever that is. So
// "-dest intro" acts as -d, "-x a.pdf" opens nothing, and "-p5 a.pdf" tries "a.pdf" as a page. An
// option at the end has no value and gets the usage with status 0. A page counts by its leading
// digits and keeps its text: "3.5" is page 3. "-p 0" is accepted and replaces the 5 before it,
// while "-p x" is invalid and leaves it.
TEST_F(RunLoopTest, OptionsAndTheirValues) {
  const std::string a = Opened("a.pdf");
  const std::string aAtIntro = Opened("a.pdf", 0, "", "intro");
  const RunCase cases[] = {
      {{}, kUsage, 0, {}},
      {{"a.pdf"}, "", 0, {a}},
      {{"-p", "12abc", "a.pdf"},
       "Page: 12\n",
       0,
       {Opened("a.pdf", 12, "12abc")}},
      {{"-p", "007", "a.pdf"}, "Page: 7\n", 0, {Opened("a.pdf", 7, "007")}},
      {{"-p", "3.5"}, "Page: 3\n", 0, {}},
      {{"-p", "5", "-p", "0", "a.pdf"},
       "Page: 5\nPage: 0\n",
       0,
       {Opened("a.pdf", 0, "0")}},
      {{"-p", "5", "-p", "x", "a.pdf"},
       "Page: 5\nInvalid Page: x\n",
       0,
       {Opened("a.pdf", 5, "5")}},
      {{"-p", "-3", "-p", " 4", "-p", "", "-p", "+2", "-p", "\xb2", "a.pdf"},
       "Invalid Page: -3\nInvalid Page:  4\nInvalid Page: \nInvalid Page: "
       "+2\nInvalid Page: \xb2\n",
       0,
       {a}},
      {{"-p", "2147483648", "a.pdf"},
       "Page: -2147483648\n",
       0,
       {Opened("a.pdf", INT32_MIN, "2147483648")}},
      {{"-d", "x", "-d", "", "a.pdf"}, "Dest: x\nDest: \n", 0, {a}},
      {{"-d", "-p", "3"}, "Dest: -p\n" + std::string(kNotFound3), 0, {}},
      {{"-dest", "intro", "-page", "4", "a.pdf"},
       "Dest: intro\nPage: 4\n",
       0,
       {Opened("a.pdf", 4, "4", "intro")}},
      {{"-dest", "intro", "a.pdf"}, "Dest: intro\n", 0, {aAtIntro}},
      {{"-P", "4", "-D", "x", "--", "y"}, "", 0, {}},
      {{"-x", "a.pdf"}, "", 0, {}},
      {{"-", "a.pdf"}, "", 0, {}},
      {{"-p5", "a.pdf"}, "Invalid Page: a.pdf\n", 0, {}},
      {{"a.pdf", "-d"}, kUsage, 0, {a}},
      {{"a.pdf", "-"}, kUsage, 0, {a}},
  };
  for (const RunCase& c : cases) {
    // Without this the opens of the earlier cases would stand before those of the next one.
    SetUp();
    ExpectRun(c);
  }
}

// -e as the other options: for the documents after it, an invalid value
// leaving the one before; a viewer that takes none says so once a run, a
// command it cannot carry for each document, and its documents open
// without it. The host's syntax splits the value.
TEST_F(RunLoopTest, EditorCommandForTheDocumentsAfterIt) {
  // Held over the SetUp calls in the loop below, which relies on fake::Reset emptying this map in
  // place.
  auto& associations = fake::State().associations;
  // The last case has both kinds of decline in one run: "no '!'" is said for x1.pdf and again for
  // x2.pdf, "takes none" once. a.pdf after them still has its command, because the run takes the
  // editor out of a copy of the request made for one document.
  const struct {
    std::vector<std::string> arguments;
    std::string output;
    std::vector<std::string> opens;
  } cases[] = {
      {{"a.pdf", "-e", "ed %f:%l", "b.pdf"},
       "Editor: ed %f:%l\n",
       {Opened("a.pdf"), Opened("b.pdf") + " editor 'ed %f:%l'"}},
      {{"-e", "ed %f", "-e", "ed %x", "a.pdf", "-e", "\"ed", "b.pdf"},
       "Editor: ed %f\nInvalid editor command (a '%' not followed by f, l or "
       "%): ed %x\n"
       "Invalid editor command (an unclosed double quote): \"ed\n",
       {Opened("a.pdf") + " editor 'ed %f'",
        Opened("b.pdf") + " editor 'ed %f'"}},
      {{"-e", "", "a.pdf"},
       "Invalid editor command (no program): \n",
       {Opened("a.pdf")}},
      // Split by the Windows rules: a backslash before a quote escapes it.
      {{"-e", "\"C:\\my ed\\ed.exe\" \"%f\\\"\"", "a.pdf"},
       "Editor: \"C:\\my ed\\ed.exe\" \"%f\\\"\"\n",
       {Opened("a.pdf") + " editor '\"C:\\my ed\\ed.exe\" \"%f\\\"\"'"}},
      {{"-e", "ed %f", "n1.pdf", "n2.pdf", "a.pdf", "x1.pdf"},
       "Editor: ed %f\ntakes none\n",
       {Opened("n1.pdf"), Opened("n2.pdf"), Opened("a.pdf") + " editor 'ed %f'",
        Opened("x1.pdf") + " editor 'ed %f'"}},
      {{"-e", "ed! %f", "x1.pdf", "n1.pdf", "x2.pdf", "a.pdf"},
       "Editor: ed! %f\nno '!'\ntakes none\nno '!'\n",
       {Opened("x1.pdf"), Opened("n1.pdf"), Opened("x2.pdf"),
        Opened("a.pdf") + " editor 'ed! %f'"}},
  };
  for (const auto& c : cases) {
    SetUp();
    // Added after SetUp, which resets the associations.
    associations["n1.pdf"] = kTakesNone;
    associations["n2.pdf"] = kTakesNone;
    associations["x1.pdf"] = kNoBang;
    associations["x2.pdf"] = kNoBang;
    std::vector<std::string> arguments = {"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(c.output);
    const fake::RunResult result = fake::Run(kDecliningHost, arguments);
    EXPECT_EQ(result.output, c.output);
    // An invalid or declined editor command costs a document its inverse search but does not touch
    // the exit status.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Recorded(), c.opens);
  }
}

// Sets apart what the run passes over from what ends it. A path without an association is skipped
// and the status stays 0; a file that is not PDF, or a refusal by the host, ends the run at once
// with 1. An empty argument does not begin with a dash, so it counts as a path. "-version" with
// one dash is not among the words that answer alone: it is an unknown option without its value,
// hence the usage.
TEST_F(RunLoopTest, PathsAndWaysOut) {
  const std::string a = Opened("a.pdf");
  const std::string aAtIntro = Opened("a.pdf", 0, "", "intro");
  const RunCase cases[] = {
      // Alone, --version, -h and --help answer; with anything beside them
      // they are unknown options that take the next argument as their value.
      {{"--version"}, kVersion, 0, {}},
      {{"-h"}, kUsage, 0, {}},
      {{"--help"}, kUsage, 0, {}},
      {{"--version", "a.pdf"}, "", 0, {}},
      {{"--help", "a.pdf", "b.pdf"}, "", 0, {Opened("b.pdf")}},
      {{"a.pdf", "--version"}, kUsage, 0, {a}},
      {{"-version"}, kUsage, 0, {}},
      {{"a.pdf", "-p", "3", "b.pdf", "-p", "9"},
       "Page: 3\nPage: 9\n",
       0,
       {a, Opened("b.pdf", 3, "3")}},
      {{"", "a.pdf"}, "'' not found or no viewer here.\n", 0, {a}},
      {{"missing.pdf", "a.pdf"},
       "'missing.pdf' not found or no viewer here.\n",
       0,
       {a}},
      {{"a.pdf", "notes.txt", "b.pdf"},
       "Not a PDF file: 'notes.txt'\n",
       1,
       {a}},
      // A refusal at the third of five: the first two are opened, the last
      // two never looked at.
      {{"-d", "intro", "a.pdf", "b.pdf", "f.pdf", "c.pdf", "notes.txt"},
       "Dest: intro\nrefused: 'f.pdf'\n",
       1,
       {aAtIntro, Opened("b.pdf", 0, "", "intro"),
        Opened("f.pdf", 0, "", "intro")}},
  };
  for (const RunCase& c : cases) {
    SetUp();
    ExpectRun(c);
  }
}

// -a and PDFJUMP_VIEWER: looked up once, where the value stands (the
// variable at the first document it governs), for the documents to the
// right; a value that finds no viewer declines each of its documents, and
// the run goes on to end with 1.
TEST_F(RunLoopTest, ViewerAskedForByOptionOrEnvironment) {
  // What RecordOpen and RecordClose add when the viewer differs from the association's, here the
  // path that ChooseByName gives for "zathura".
  const std::string inZathura = " in 'chosen zathura'";
  const std::string found = "Viewer: zathura -> chosen zathura\n";
  // One character past the limit of 259, so the name is turned down before the host is asked: its
  // case expects an empty record.
  const std::string tooLong(260, 'v');
  // `recorded` holds the "choose" notes among the opens, so it also fixes when a name is looked
  // up: at -a itself, but for the variable not until a document needs it. A declined document
  // leaves its mark on the status: after "nosuch", c.pdf opens in zathura and the run still ends
  // with 1.
  const struct {
    std::string variable;  // PDFJUMP_VIEWER; empty: unset
    std::vector<std::string> arguments;
    std::string output;
    int status;
    std::vector<std::string> recorded;
  } cases[] = {
      {"",
       {"-a", "zathura", "-p", "3", "a.pdf", "b.pdf"},
       found + "Page: 3\n",
       0,
       {"choose zathura", Opened("a.pdf", 3, "3") + inZathura,
        Opened("b.pdf", 3, "3") + inZathura}},
      // No association is asked for, and none is needed.
      {"",
       {"a.pdf", "-a", "zathura", "unassociated.pdf", "-c", "a.pdf"},
       found,
       0,
       {Opened("a.pdf"), "choose zathura",
        Opened("unassociated.pdf") + inZathura, "close a.pdf" + inZathura}},
      {"zathura",
       {"-p", "2", "a.pdf", "b.pdf"},
       "Page: 2\nViewer: zathura (PDFJUMP_VIEWER) -> chosen zathura\n",
       0,
       {"choose zathura", Opened("a.pdf", 2, "2") + inZathura,
        Opened("b.pdf", 2, "2") + inZathura}},
      // -a wins, and the variable is never looked up.
      {"nosuch",
       {"-a", "zathura", "a.pdf"},
       found,
       0,
       {"choose zathura", Opened("a.pdf") + inZathura}},
      {"zathura",
       {"-a", "", "a.pdf"},
       "Viewer: the system's default\n",
       0,
       {Opened("a.pdf")}},
      {"nosuch",
       {"a.pdf"},
       "Unknown viewer 'nosuch'\nNo viewer for 'a.pdf': not opened\n",
       1,
       {"choose nosuch"}},
      {"",
       {"a.pdf", "-a", "nosuch", "b.pdf", "-c", "c.pdf", "-a", "zathura",
        "c.pdf"},
       "Unknown viewer 'nosuch'\nNo viewer for 'b.pdf': not opened\n"
       "No viewer for 'c.pdf': not opened\n" +
           found,
       1,
       {Opened("a.pdf"), "choose nosuch", "choose zathura",
        Opened("c.pdf") + inZathura}},
      {"",
       {"-a", "missing", "a.pdf"},
       "missing is not installed here\nNo viewer for 'a.pdf': not opened\n",
       1,
       {"choose missing"}},
      {"",
       {"-a", tooLong, "a.pdf"},
       "Viewer longer than 259 characters\n"
       "No viewer for 'a.pdf': not opened\n",
       1,
       {}},
      {"",
       {"-a", "zathura", "gone.pdf", "a.pdf"},
       found + "'gone.pdf' not found\n",
       0,
       {"choose zathura", Opened("a.pdf") + inZathura}},
      // A document that is not PDF is refused as ever.
      {"",
       {"-a", "zathura", "notes.txt", "a.pdf"},
       found + "Not a PDF file: 'notes.txt'\n",
       1,
       {"choose zathura"}},
  };
  for (const auto& c : cases) {
    SetUp();
    SCOPED_TRACE(c.output);
    // Set after SetUp, which resets the fake state, and left unset when the case names no
    // variable.
    if (!c.variable.empty()) {
      fake::State().environment["PDFJUMP_VIEWER"] = c.variable;
    }
    // With a viewer chosen no association is asked for, so the check for a regular file is what
    // finds a missing document. The fake platform takes other names as present, which is why
    // unassociated.pdf opens.
    fake::State().missingFiles.insert("gone.pdf");
    std::vector<std::string> arguments = {"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const fake::RunResult result = fake::Run(kRecordingHost, arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(Recorded(), c.recorded);
  }
}

// -g takes no value: it holds for the documents to its right, wherever it
// stands among the other options, and is said once.
TEST_F(RunLoopTest, BackgroundTakesNoValue) {
  // The request is handed over as it stands when a document is reached, so a.pdf before -g is
  // opened without it. After "-d", the "-g" is a value and becomes the destination. There is no
  // status here, since each case ends with 0.
  const struct {
    std::vector<std::string> arguments;
    std::string output;
    std::vector<std::string> opens;
  } cases[] = {
      {{"a.pdf", "-g", "-p", "3", "b.pdf"},
       "Background: on\nPage: 3\n",
       {Opened("a.pdf"), Opened("b.pdf", 3, "3") + " in the background"}},
      {{"-g", "a.pdf", "-g", "b.pdf"},
       "Background: on\n",
       {Opened("a.pdf") + " in the background",
        Opened("b.pdf") + " in the background"}},
      // By its first letter, as every option; and last, it asks for no
      // value.
      {{"-gx", "a.pdf", "-g"},
       "Background: on\n",
       {Opened("a.pdf") + " in the background"}},
      {{"-d", "-g", "a.pdf"}, "Dest: -g\n", {Opened("a.pdf", 0, "", "-g")}},
  };
  for (const auto& c : cases) {
    SetUp();
    SCOPED_TRACE(c.output);
    std::vector<std::string> arguments = {"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const fake::RunResult result = fake::Run(kRecordingHost, arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Recorded(), c.opens);
  }
}

// --viewers alone prints the host's list as a table, its columns aligned;
// beside anything else it is an unknown option.
TEST_F(RunLoopTest, ViewersAloneListsThemAligned) {
  // A column is as wide as its widest cell, counting the heading: "viewer" gets one blank to match
  // the 7 characters of "zathura", and "line" is filled to the 20 of "marked by the viewer". Two
  // blanks stand between columns. The last column is not filled, so no line ends in blanks.
  const fake::RunResult result =
      fake::Run(kRecordingHost, {"pdfjump", "--viewers"});
  EXPECT_EQ(result.output,
            "   viewer   page  destination  line                  reused  -e "
            "  window per call  forward  -g   found as\n"
            "   zathura  yes   no           marked by the viewer  yes     yes"
            "  no               yes      yes  org.pwmt.zathura.desktop\n"
            "*  firefox  yes   yes          at the line           no      no "
            "  no               no       no   /usr/bin/firefox\n"
            "* the system's default for PDF files\n");
  EXPECT_EQ(result.status, 0);
  // With four arguments in the vector "--viewers" no longer stands alone. It takes a.pdf as its
  // value, no table is printed, and b.pdf is opened.
  const fake::RunResult beside =
      fake::Run(kRecordingHost, {"pdfjump", "--viewers", "a.pdf", "b.pdf"});
  EXPECT_EQ(beside.output, "");
  EXPECT_EQ(Recorded().back(), Opened("b.pdf"));
}

// The name is printed just as the vector gives it, folder and case included. With nothing after it
// the run prints the usage and ends with 0. Comparing the first line is enough, as kUsage covers
// the rest.
TEST_F(RunLoopTest, UsageNamesTheProgramAsInvoked) {
  const fake::RunResult result =
      fake::Run(kRecordingHost, {"C:\\bin\\PDFJUMP.EXE"});
  EXPECT_EQ(result.output.substr(0, result.output.find('\n')),
            "usage:\tC:\\bin\\PDFJUMP.EXE [options] [drive:]<pdfpath>");
  EXPECT_EQ(result.status, 0);
}

// `unit` `count` times.
std::string Repeated(const std::string& unit, std::size_t count) {
  // Counts units, not bytes: 259 times a character of four bytes is a string of 1036 bytes that
  // still has 259 characters.
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text;
}

// The limits count characters, whatever their UTF-8 length.
const char* const kCharacters[] = {"d", "\xc3\xa9", "\xe4\xb8\xad",
                                   "\xf0\x9f\x93\x84"};

// Tries both sides of the limit with characters of one to four bytes. A limit kept in bytes would
// pass for "d" and fail for the others.
TEST_F(RunLoopTest, DestinationLongerThanTheLimitEndsTheRun) {
  for (const char* unit : kCharacters) {
    SCOPED_TRACE(unit);
    SetUp();
    const std::string longest = Repeated(unit, 259);
    // The record must hold the destination whole, which shows that one of exactly 259 characters
    // is neither refused nor cut.
    fake::Run(kRecordingHost, {"pdfjump", "-d", longest, "a.pdf"});
    EXPECT_EQ(Recorded(),
              std::vector<std::string>{Opened("a.pdf", 0, "", longest)});

    SetUp();
    // One more character makes 260. The refusal falls between two documents: a.pdf has been opened
    // by then, and b.pdf must not be.
    const fake::RunResult result = fake::Run(
        kRecordingHost, {"pdfjump", "a.pdf", "-d", longest + unit, "b.pdf"});
    EXPECT_EQ(result.output,
              "Destination longer than 259 characters: refused\n");
    EXPECT_EQ(result.status, 1);
    // Asks for the lookups rather than the opens, to show that the run ended before it even looked
    // at b.pdf.
    EXPECT_EQ(Lookups(), std::vector<std::string>{"a.pdf"});
  }
}

// Unlike a destination that is too long, such a path does not end the run: it is skipped with a
// line, the documents after it open, and the status stays 0.
TEST_F(RunLoopTest, PathOfTheLimitIsLookedUpAndLongerIsSkipped) {
  for (const char* unit : kCharacters) {
    SCOPED_TRACE(unit);
    SetUp();
    // 255 characters and the four of ".pdf" make 259, the longest that is accepted; the unit put
    // in front below makes 260.
    const std::string longest = Repeated(unit, 255) + ".pdf";
    const std::string tooLong = unit + longest;
    fake::State().associations[longest] = kSumatra;
    // The path that is too long has a viewer as well, so its length is what keeps it from being
    // opened.
    fake::State().associations[tooLong] = kSumatra;
    const fake::RunResult result =
        fake::Run(kRecordingHost, {"pdfjump", tooLong, longest, "a.pdf"});
    EXPECT_EQ(result.output,
              "Path longer than 259 characters, skipped: '" + tooLong + "'\n");
    EXPECT_EQ(result.status, 0);
    // The path that is too long is missing here because its length is checked before its
    // association is asked for.
    EXPECT_EQ(Lookups(), (std::vector<std::string>{longest, "a.pdf"}));
  }
}

// ClosePathArgument goes through the same LookUpPathArgument as an open does, so a -c value is
// skipped, refused or passed on by the same rules and with the same lines.
TEST_F(RunLoopTest, CloseValueIsLookedUpAsAPathArgument) {
  const std::string tooLong = std::string(256, 'p') + ".pdf";
  // Lookups and records are kept apart to show how far a value got. notes.txt is looked up but its
  // close is not asked for; the path that is too long is not even looked up.
  struct LookupCase {
    std::vector<std::string> arguments;  // after the program's name
    std::string output;
    int status;
    std::vector<std::string> lookups;
    std::vector<std::string> recorded;  // what the host was asked
  };
  const LookupCase cases[] = {
      {{"-c", "missing.pdf", "-c", "a.pdf"},
       "'missing.pdf' not found or no viewer here.\n"
       "",
       0,
       {"missing.pdf", "a.pdf"},
       {"close a.pdf"}},
      {{"-c", tooLong, "-c", "a.pdf"},
       "Path longer than 259 characters, skipped: '" + tooLong + "'\n",
       0,
       {"a.pdf"},
       {"close a.pdf"}},
      {{"-c", "notes.txt", "-c", "a.pdf"},
       "Not a PDF file: 'notes.txt'\n",
       1,
       {"notes.txt"},
       {}},
      // A refusal ends the run there.
      {{"-c", "f.pdf", "-c", "a.pdf"},
       "refused: 'f.pdf'\n",
       1,
       {"f.pdf"},
       {"close f.pdf"}},
      // Without its value, -c is an option at the end: the usage.
      {{"-c", "a.pdf", "-c"}, kUsage, 0, {"a.pdf"}, {"close a.pdf"}},
      // Its value is taken whatever it looks like, as for -d and -p.
      {{"-c", "-p", "3"},
       "'-p' not found or no viewer here.\n"
       "'3' not found or no viewer here.\n",
       0,
       {"-p", "3"},
       {}},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    SetUp();
    // Added after SetUp, so that the path would find a viewer if its length did not stop it.
    fake::State().associations[tooLong] = kSumatra;
    std::vector<std::string> arguments = {"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const fake::RunResult result = fake::Run(kRecordingHost, arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(Lookups(), c.lookups);
    EXPECT_EQ(Recorded(), c.recorded);
  }
}

}  // namespace

namespace {

// For -s, whose page is found by reading a SyncTeX file beside the document. This fixture does not
// clear the recorded list, so a test that compares it clears it first.
class SourceLineRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed step here stops SetUp, and the framework then leaves out the test's body, so no
    // test runs against a folder that is half set up.
    folder_ = fake::MakeTestFolder("run");
    ASSERT_FALSE(folder_.empty());
    document_ = folder_ + "/thesis.pdf";
    ASSERT_TRUE(fake::WriteFile(document_, "%PDF-1.4\n"));
    ASSERT_TRUE(fake::WriteFile(
        folder_ + "/thesis.synctex",
        fake::SyncTexText(folder_ + "/./main.tex",
                          "!100\n{1\n[1,1:0,0:10,10,0\nx1,1:0,0\n]\n}1\n"
                          "{2\n[1,4:65536,655360:10,65536,0\nx1,5:0,0\n]\n}2\n"
                          "{3\n[1,8:0,0:10,10,0\nx1,9:0,0\n]\n}3\n",
                          6)));
    Arrange();
  }
  // No SumatraPDF is running: each document is started.
  void Arrange() {
    // Apart from SetUp so that a test can bring back the fake state for each case without writing
    // the files again.
    fake::Reset();
    fake::State().associations[document_] = kSumatraPath;
    fake::State().win32.ddeServerAnswers = false;
  }
  // Takes away the folder with the document and the SyncTeX file, so the next test starts from
  // newly written ones.
  void TearDown() override { fake::RemoveTestFolder(folder_); }
  // The parameters of every launch, in order.
  static std::vector<std::string> Launches() {
    // Lets a test show that no viewer was started, which the recorded list cannot tell for the
    // Windows host: that host does not write to it.
    std::vector<std::string> launches;
    for (const fake::Win32State::Launch& launch :
         fake::State().win32.launches) {
      launches.push_back(launch.parameters);
    }
    return launches;
  }
  static constexpr const char* kSumatraPath = "C:\\Sumatra\\SumatraPDF.exe";
  std::string folder_;
  std::string document_;
};

TEST_F(SourceLineRunTest, TheLineSaysWhenTheViewerMarksIt) {
  // Line 6 has no record; 5, the nearest that has, gives page 2.
  const std::string page2 = Opened(document_, 2, "2");
  // Ends without a line break, because each case adds its own ending: what the viewer will do with
  // the line, or nothing.
  const std::string found =
      "Source line: main.tex:6\nSyncTeX: main.tex:6 -> "
      "page 2";
  const std::string asked = "asked to place a line";
  // The place comes from page 2's box at 65536,655360 with height 65536, in units of 1/65536 of a
  // TeX point. The left edge is 1 TeX point, the top (655360 - 65536) / 65536 = 9. At 72.27 TeX
  // points to the inch against 72 PDF points, that makes 0.996 and 8.966. A viewer that declines
  // the place gets the page alone, since the run then clears it again.
  const struct {
    const char* what;
    const Host* host;
    const char* viewer;
    std::string output;
    std::vector<std::string> recorded;
  } cases[] = {
      // Not asked to place what it marks.
      {"a viewer that marks it",
       &kMarkingHost,
       kMarking,
       found + ", marked by the viewer\n",
       {page2 + " line 5 '" + folder_ + "/./main.tex'"}},
      // The top left corner of the box that holds the record, in points.
      {"a viewer put at it",
       &kMarkingHost,
       kPlacing,
       found + ", at the line\n",
       {asked, page2 + " at 0.996,8.966"}},
      // The others get the page alone.
      {"a viewer that does neither",
       &kMarkingHost,
       kSumatraPath,
       found + "\n",
       {asked, page2}},
      {"a host whose viewers never do",
       &kRecordingHost,
       kMarking,
       found + "\n",
       {page2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A plain reset is enough, as the association is set for each case just below. The files in
    // the folder are not touched by it.
    fake::Reset();
    Recorded().clear();
    fake::State().associations[document_] = c.viewer;
    const fake::RunResult result =
        fake::Run(*c.host, {"pdfjump", "-s", "6:main.tex", document_});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(Recorded(), c.recorded);
  }
}

TEST_F(SourceLineRunTest, ALineWithoutAPlaceInThePageIsNotPlaced) {
  // Without its units the file places no box; a box past the largest page
  // that PDF allows is not put in a URL.
  const std::string line5 = "x1,5:0,0";
  // Each case replaces `from` by `to` in the SyncTeX text. The second moves the box down to
  // 1000000000 / 65536, about 15,200 PDF points, which is past the 14400 that PlaceOfLine allows.
  // The page is found in both cases; the place alone is lost.
  const struct {
    const char* what;
    const char* from;
    const char* to;
  } cases[] = {
      {"no unit", "Unit:1\n", ""},
      {"past the largest page", "[1,4:65536,655360:10,65536,0",
       "[1,4:65536,1000000000:10,65536,0"},
  };
  // Read once before the loop, so each case changes the text that SetUp wrote and not the one left
  // by the case before.
  std::string original;
  {
    std::FILE* f = std::fopen((folder_ + "/thesis.synctex").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buffer[4096];
    // A single read of up to 4096 bytes, so the file must stay within that size to be taken whole.
    original.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
    std::fclose(f);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = original;
    // If `from` is not in the text, find gives npos and replace throws. A change in the wording of
    // the file therefore fails the test instead of letting it run on unchanged text.
    text.replace(text.find(c.from), std::strlen(c.from), c.to);
    ASSERT_TRUE(fake::WriteFile(folder_ + "/thesis.synctex", text));
    Arrange();
    Recorded().clear();
    fake::State().associations[document_] = kPlacing;
    const fake::RunResult result =
        fake::Run(kMarkingHost, {"pdfjump", "-s", "5:main.tex", document_});
    EXPECT_EQ(result.output,
              "Source line: main.tex:5\nSyncTeX: main.tex:5 -> page 2\n");
    // There is no "asked to place" note before the open: without a usable place the run does not
    // put the question to the host, though this viewer would say yes.
    EXPECT_EQ(Recorded(), std::vector<std::string>{Opened(document_, 2, "2")});
  }
}

TEST_F(SourceLineRunTest, TheLaterOfPageAndSourceLineCounts) {
  struct Case {
    std::vector<std::string> options;
    std::string output;
    std::string opened;
  } cases[] = {
      {{"-s", "5:main.tex"},
       "Source line: main.tex:5\nSyncTeX: main.tex:5 -> page 2\n",
       Opened(document_, 2, "2")},
      // The nearest line with a record, in the order 7, 8, 6, 9, 5.
      {{"-s", "7:3:main.tex"},
       "Source line: main.tex:7\nSyncTeX: main.tex:7 -> page 3\n",
       Opened(document_, 3, "3")},
      {{"-p", "3", "-s", "9:main.tex"},
       "Page: 3\nSource line: main.tex:9\nSyncTeX: main.tex:9 -> page 3\n",
       Opened(document_, 3, "3")},
      {{"-s", "9:main.tex", "-p", "1"},
       "Source line: main.tex:9\nPage: 1\n",
       Opened(document_, 1, "1")},
      // A page found wins over a destination, as -p does.
      {{"-d", "intro", "-s", "5:main.tex"},
       "Dest: intro\nSource line: main.tex:5\nSyncTeX: main.tex:5 -> page 2\n",
       Opened(document_, 2, "2", "intro")},
      {{"-s", "5", "-s", "x:main.tex"},
       "Invalid source line (LINE:FILE expected): 5\n"
       "Invalid source line (LINE:FILE expected): x:main.tex\n",
       Opened(document_)},
      {{"-d", "intro", "-s", "5:other.tex"},
       "Dest: intro\nSource line: other.tex:5\nSyncTeX: other.tex:5: source "
       "not in the SyncTeX file (" +
           folder_ +
           "/thesis.synctex: \"other.tex\" is not among the inputs); opening "
           "'" +
           document_ + "' without a page\n",
       Opened(document_, 0, "", "intro")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    Arrange();
    // Arrange leaves the recorded list alone, so it is cleared here.
    Recorded().clear();
    std::vector<std::string> arguments = {"pdfjump"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    // The document goes last, because options hold for what stands to their right.
    arguments.push_back(document_);
    const fake::RunResult result = fake::Run(kRecordingHost, arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(Recorded(), std::vector<std::string>{c.opened});
  }
}

// Uses the Windows host over the fake platform, to follow a found page down to what the viewer is
// sent.
TEST_F(SourceLineRunTest, ARunningSumatraIsSentThePageFound) {
  // Overrides what Arrange set, so that a running SumatraPDF takes the command.
  fake::State().win32.ddeServerAnswers = true;
  const fake::RunResult result =
      fake::Run(win32::kHost, {"pdfjump", "-s", "5:main.tex", document_});
  EXPECT_EQ(result.output,
            "Source line: main.tex:5\nSyncTeX: main.tex:5 -> page 2\n");
  const std::string path = "\"" + document_ + "\"";
  // Opening and going to the page travel in one command string. The closing '\0' is added as a
  // character and so is part of the comparison; as a string literal it would add nothing.
  EXPECT_EQ(fake::State().win32.executed,
            std::vector<std::string>{"[Open(" + path + ",0,1,0)][GotoPage(" +
                                     path + ",2)]" + '\0'});
  // The running viewer took the command, so a second one must not have been started.
  EXPECT_TRUE(Launches().empty());
}

TEST_F(SourceLineRunTest, WithoutAnAnswerTheDocumentOpensWithoutAPage) {
  Recorded().clear();
  ASSERT_TRUE(fake::WriteFile(folder_ + "/thesis.synctex(busy)", ""));
  const fake::RunResult busy =
      fake::Run(kRecordingHost, {"pdfjump", "-s", "5:main.tex", document_});
  EXPECT_EQ(busy.status, 0);
  // Looks for the reason alone, since the line also carries a detail and the document's path.
  EXPECT_NE(busy.output.find("SyncTeX file still being written"),
            std::string::npos)
      << busy.output;
  // Both files go, so the second run finds neither one to wait for nor one to read.
  std::remove((folder_ + "/thesis.synctex(busy)").c_str());
  std::remove((folder_ + "/thesis.synctex").c_str());
  const fake::RunResult none =
      fake::Run(kRecordingHost, {"pdfjump", "-s", "5:main.tex", document_});
  EXPECT_NE(none.output.find("no SyncTeX file"), std::string::npos)
      << none.output;
  // The list is not cleared between the two runs, so it holds one open from each, both without a
  // page.
  EXPECT_EQ(Recorded(),
            (std::vector<std::string>{Opened(document_), Opened(document_)}));
}

}  // namespace
