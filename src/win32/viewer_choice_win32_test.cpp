/*
 * Checks how -a's viewer is found and what the list of viewers says, on a simulated Windows
 * instead of the real one. A System describes what one case's machine holds, and Apply wipes the
 * fake state and writes that description into it. The test then calls ChooseViewer, ListViewers or
 * a whole run, and compares the result and, in places, the log of platform calls. All tests share
 * the one fake state, so whatever a test adds by hand has to come after Apply. The last test needs
 * no fake state: it checks the table of known viewers against the rows that classify a viewer's
 * path.
 */
#include "viewer_choice_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fake_platform.h"
#include "fake_win32.h"
#include "opening_win32.h"
#include "text.h"
#include "viewers_win32.h"

namespace {

using namespace win32;

// Ends in a backslash, so a case appends the subkey, a | and the value's name, as in
// OpenWithList|a.
const std::string kUserExts =
    "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\"
    ".pdf\\";
// Holds no hive, because the cases put HKCU, HKLM64 or HKLM32 before it. The program's file name
// and a | follow it.
const std::string kAppPaths =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
// What the cases give %LOCALAPPDATA%. It has no backslash at its end, so each path built on it
// adds one.
const std::string kLocal = "C:\\Users\\ana\\AppData\\Local";

// The registry entry of the open command of the class `name`.
std::string OpenCommandOf(const std::string& name) {
  // The text after the | is the value's name, and nothing after it means the key's default value.
  // Applications\SumatraPDF.exe becomes HKCR\Applications\SumatraPDF.exe\shell\open\command| here.
  return "HKCR\\" + name + "\\shell\\open\\command|";
}

// An open command as installers write it.
std::string CommandFor(const std::string& program) {
  // Both the program and %1 are quoted, so a case that uses this also expects the quotes to be
  // gone from the viewerPath it gets back.
  return "\"" + program + "\" \"%1\"";
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// What the system holds for one case.
struct System {
  // Each argument has a default, so a case writes only as far as it needs: {applications} sets the
  // registry alone, and {{}, {}, {}, "C:\\Edge\\msedge.exe"} only the default for .pdf.
  System(Entries inRegistry = {}, Entries inEnvironment = {},
         std::vector<std::string> gone = {}, std::string pdfDefault = "")
      : registry(std::move(inRegistry)),
        environment(std::move(inEnvironment)),
        missing(std::move(gone)),
        defaultProgram(std::move(pdfDefault)) {}
  // Pairs of "key|value name" and the value's data. When an entry occurs twice, the later one
  // wins, as Apply assigns them in order.
  Entries registry;
  Entries environment;
  std::vector<std::string> missing;  // paths that hold no file
  std::string defaultProgram;        // for .pdf
};

// Starts from a reset, so nothing from an earlier case or an earlier round of a loop stays behind.
// State set before this call is lost.
void Apply(const System& setup) {
  fake::Reset();
  // Relative paths are resolved against this: ..\Tools\SumatraPDF.exe is expected as
  // C:\docs\..\Tools\SumatraPDF.exe, joined but not folded.
  fake::State().workingDirectory = "C:\\docs\\";
  for (const auto& entry : setup.registry) {
    fake::State().win32.registry[entry.first] = entry.second;
  }
  for (const auto& entry : setup.environment) {
    fake::State().environment[entry.first] = entry.second;
  }
  // Files are there unless listed as missing. That is why setting LOCALAPPDATA alone is enough for
  // SumatraPDF to be found in its install folder, and why a case that wants it absent must name
  // the path.
  fake::State().missingFiles.insert(setup.missing.begin(), setup.missing.end());
  // With no default given, .pdf gets no entry at all, rather than an entry with an empty program.
  if (!setup.defaultProgram.empty()) {
    fake::State().win32.associatedPrograms[".pdf"] = setup.defaultProgram;
  }
}

// In every case exactly one of viewerPath and line is empty: either a program was chosen and there
// is nothing to say, or none was and the line explains it.
struct ChoiceCase {
  const char* what;
  const char* name;
  System setup;
  const char* viewerPath;  // empty: none, and `line` says why
  const char* line;
};

// Compares both fields each time, so a choice that succeeds but still carries a message fails, and
// so does a refusal that still names a path.
void ExpectChoice(const ChoiceCase& c) {
  SCOPED_TRACE(c.what);
  Apply(c.setup);
  const ViewerChoice choice = ChooseViewer(c.name);
  EXPECT_EQ(choice.viewerPath, c.viewerPath);
  EXPECT_EQ(choice.line, c.line);
}

constexpr const char* kSumatraAbsent = "sumatrapdf is not installed here\n";

// Each place alone finds the viewer, by any of its program files' names in
// any letter case.
TEST(ChooseViewer, EachPlaceAloneFindsTheViewer) {
  // Each case fills one place and leaves the others empty, so the answer can come from nowhere
  // else. In the 32-bit install folder case Acrobat.exe is listed as missing, so the table's next
  // path, that of AcroRd32.exe, is the answer. In the last case the folder variable is set but the
  // one path it leads to holds no file.
  const ChoiceCase cases[] = {
      {"the default for .pdf files",
       "sumatrapdf",
       {{}, {}, {}, "C:\\Tools\\SumatraPDF.exe"},
       "C:\\Tools\\SumatraPDF.exe",
       ""},
      {"a ProgID of the machine's OpenWithProgids",
       "sumatrapdf",
       {{{"HKCR\\.pdf\\OpenWithProgids|SumatraPDF.PDF", ""},
         {OpenCommandOf("SumatraPDF.PDF"),
          CommandFor("C:\\S\\SumatraPDF.exe")}}},
       "C:\\S\\SumatraPDF.exe",
       ""},
      {"a ProgID of the user's OpenWithProgids",
       "sumatrapdf",
       {{{kUserExts + "OpenWithProgids|Sumatra.User", ""},
         {OpenCommandOf("Sumatra.User"), "C:\\U\\SUMATRAPDF.EXE %1"}}},
       "C:\\U\\SUMATRAPDF.EXE",
       ""},
      {"a registered application",
       "sumatrapdf",
       {{{OpenCommandOf("Applications\\SumatraPDF.exe"),
          CommandFor("C:\\Apps\\SumatraPDF.exe")}}},
       "C:\\Apps\\SumatraPDF.exe",
       ""},
      {"the user's App Paths",
       "sumatrapdf",
       {{{"HKCU" + kAppPaths + "SumatraPDF.exe|", "C:\\Mine\\SumatraPDF.exe"}}},
       "C:\\Mine\\SumatraPDF.exe",
       ""},
      {"the machine's App Paths, 64-bit",
       "sumatrapdf",
       {{{"HKLM64" + kAppPaths + "SumatraPDF.exe|",
          "C:\\Program Files\\SumatraPDF\\SumatraPDF.exe"}}},
       "C:\\Program Files\\SumatraPDF\\SumatraPDF.exe",
       ""},
      {"the machine's App Paths, 32-bit, quoted",
       "sumatrapdf",
       {{{"HKLM32" + kAppPaths + "SumatraPDF.exe|",
          "\"C:\\Program Files (x86)\\SumatraPDF\\SumatraPDF.exe\""}}},
       "C:\\Program Files (x86)\\SumatraPDF\\SumatraPDF.exe",
       ""},
      {"the second program file's App Paths",
       "acrobat",
       {{{"HKLM64" + kAppPaths + "AcroRd32.exe|", "C:\\Reader\\AcroRd32.exe"}}},
       "C:\\Reader\\AcroRd32.exe",
       ""},
      {"the user's install folder",
       "sumatrapdf",
       {{}, {{"LOCALAPPDATA", kLocal}}},
       "C:\\Users\\ana\\AppData\\Local\\SumatraPDF\\SumatraPDF.exe",
       ""},
      {"the machine's 32-bit install folder",
       "acrobat",
       {{},
        {{"ProgramFiles(x86)", "C:\\Program Files (x86)"}},
        {"C:\\Program Files (x86)\\Adobe\\Acrobat DC\\Acrobat\\Acrobat.exe"}},
       "C:\\Program Files (x86)\\Adobe\\Acrobat Reader DC\\Reader\\"
       "AcroRd32.exe",
       ""},
      {"the 64-bit folder as a 32-bit program sees it",
       "edge",
       {{}, {{"ProgramW6432", "C:\\Program Files"}}},
       "C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe",
       ""},
      {"a name in capitals",
       "SUMATRAPDF",
       {{}, {{"LOCALAPPDATA", kLocal}}},
       "C:\\Users\\ana\\AppData\\Local\\SumatraPDF\\SumatraPDF.exe",
       ""},
      {"a name in mixed case",
       "Pdf-XChange",
       {{{OpenCommandOf("Applications\\PDFXEdit.exe"),
          CommandFor("C:\\X\\PDFXEdit.exe")}}},
       "C:\\X\\PDFXEdit.exe",
       ""},
      {"nowhere",
       "sumatrapdf",
       {{},
        {{"LOCALAPPDATA", kLocal}},
        {kLocal + "\\SumatraPDF\\SumatraPDF.exe"}},
       "",
       kSumatraAbsent},
  };
  for (const ChoiceCase& c : cases) ExpectChoice(c);
}

// What names the viewer only in passing, or names another program, or a
// program that is not there, is not taken for it.
TEST(ChooseViewer, OnlyTheViewersOwnProgramThatIsThereCounts) {
  // These are near misses of the cases above, and each must end in the refusal. What counts is the
  // program the command starts, given with its folder: in the run.exe case SumatraPDF is only the
  // second word, so it is not taken. The two cases with a file that is gone repeat setups that
  // succeed above and differ only in the missing path.
  const ChoiceCase cases[] = {
      {"the default is another viewer",
       "sumatrapdf",
       {{}, {}, {}, "C:\\Edge\\msedge.exe"},
       "",
       kSumatraAbsent},
      {"a ProgID that runs another program",
       "sumatrapdf",
       {{{"HKCR\\.pdf\\OpenWithProgids|SumatraPDF.PDF", ""},
         {OpenCommandOf("SumatraPDF.PDF"),
          CommandFor("C:\\Edge\\msedge.exe")}}},
       "",
       kSumatraAbsent},
      {"the viewer only among the command's arguments",
       "sumatrapdf",
       {{{"HKCR\\.pdf\\OpenWithProgids|Wrapped", ""},
         {OpenCommandOf("Wrapped"),
          "\"C:\\Tools\\run.exe\" \"C:\\S\\SumatraPDF.exe\" \"%1\""}}},
       "",
       kSumatraAbsent},
      {"a program without its folder, which would be searched for",
       "sumatrapdf",
       {{{OpenCommandOf("Applications\\SumatraPDF.exe"),
          "SumatraPDF.exe \"%1\""}}},
       "",
       kSumatraAbsent},
      {"an application key that runs another program",
       "sumatrapdf",
       {{{OpenCommandOf("Applications\\SumatraPDF.exe"),
          CommandFor("C:\\Other\\other.exe")}}},
       "",
       kSumatraAbsent},
      {"App Paths naming another program",
       "sumatrapdf",
       {{{"HKCU" + kAppPaths + "SumatraPDF.exe|", "C:\\Other\\other.exe"}}},
       "",
       kSumatraAbsent},
      {"an empty open command",
       "sumatrapdf",
       {{{OpenCommandOf("Applications\\SumatraPDF.exe"), ""}}},
       "",
       kSumatraAbsent},
      {"the default's file is gone",
       "sumatrapdf",
       {{}, {}, {"C:\\Tools\\SumatraPDF.exe"}, "C:\\Tools\\SumatraPDF.exe"},
       "",
       kSumatraAbsent},
      {"a registered program's file is gone",
       "sumatrapdf",
       {{{OpenCommandOf("Applications\\SumatraPDF.exe"),
          CommandFor("C:\\Apps\\SumatraPDF.exe")}},
        {},
        {"C:\\Apps\\SumatraPDF.exe"}},
       "",
       kSumatraAbsent},
  };
  for (const ChoiceCase& c : cases) ExpectChoice(c);
}

// Every place holds a SumatraPDF of its own: the first one whose file is
// there wins, in the order the system's own lookups go.
TEST(ChooseViewer, ThePlacesAreAskedInTurn) {
  // The index is the place's rank. The last three entries appear nowhere in the registry: they
  // arise from the folder variables below joined with the install path in the table of known
  // viewers, so they must be spelled exactly as that join gives them.
  const std::vector<std::string> inTurn = {
      "C:\\Default\\SumatraPDF.exe",
      "C:\\UserProgId\\SumatraPDF.exe",
      "C:\\ProgId\\SumatraPDF.exe",
      "C:\\Application\\SumatraPDF.exe",
      "C:\\UserAppPath\\SumatraPDF.exe",
      "C:\\AppPath64\\SumatraPDF.exe",
      "C:\\AppPath32\\SumatraPDF.exe",
      kLocal + "\\SumatraPDF\\SumatraPDF.exe",
      "C:\\Program Files\\SumatraPDF\\SumatraPDF.exe",
      "C:\\Program Files (x86)\\SumatraPDF\\SumatraPDF.exe",
  };
  System setup;
  setup.defaultProgram = inTurn[0];
  // Each ProgID takes two entries, one that lists it for .pdf and one that holds its open command.
  // The user's ProgID has rank 1 and the machine's rank 2.
  setup.registry = {
      {kUserExts + "OpenWithProgids|Sumatra.User", ""},
      {OpenCommandOf("Sumatra.User"), CommandFor(inTurn[1])},
      {"HKCR\\.pdf\\OpenWithProgids|SumatraPDF.PDF", ""},
      {OpenCommandOf("SumatraPDF.PDF"), CommandFor(inTurn[2])},
      // "Open with" lists it as a registered application.
      {kUserExts + "OpenWithList|a", "SumatraPDF.exe"},
      {OpenCommandOf("Applications\\SumatraPDF.exe"), CommandFor(inTurn[3])},
      {"HKCU" + kAppPaths + "SumatraPDF.exe|", inTurn[4]},
      {"HKLM64" + kAppPaths + "SumatraPDF.exe|", inTurn[5]},
      {"HKLM32" + kAppPaths + "SumatraPDF.exe|", inTurn[6]},
  };
  // As a 64-bit program sees them: %ProgramFiles% is %ProgramW6432%.
  setup.environment = {{"LOCALAPPDATA", kLocal},
                       {"ProgramW6432", "C:\\Program Files"},
                       {"ProgramFiles", "C:\\Program Files"},
                       {"ProgramFiles(x86)", "C:\\Program Files (x86)"}};
  // Takes the places away from the front, one more each round. With gone at 3, the first three
  // files are missing and C:\Application\SumatraPDF.exe must win. The bound is <= because the last
  // round, with all ten missing, must end in the refusal.
  for (std::size_t gone = 0; gone <= inTurn.size(); ++gone) {
    SCOPED_TRACE(gone);
    // Replaces the previous round's list rather than adding to it. The cast is there because
    // iterator offsets are signed while gone is not.
    setup.missing.assign(inTurn.begin(),
                         inTurn.begin() + static_cast<std::ptrdiff_t>(gone));
    Apply(setup);
    const ViewerChoice choice = ChooseViewer("sumatrapdf");
    EXPECT_EQ(choice.viewerPath, gone < inTurn.size() ? inTurn[gone] : "");
    EXPECT_EQ(choice.line, gone < inTurn.size() ? "" : kSumatraAbsent);
  }
  // A folder that two variables name is looked in once.
  const std::vector<std::string>& calls = fake::State().calls;
  // The log is that of the last round, since Apply resets the state each time. No file was there
  // then, so every place was asked. ProgramW6432 and ProgramFiles both name C:\Program Files, and
  // looking in each separately would count this path twice.
  EXPECT_EQ(
      std::count(calls.begin(), calls.end(), "IsRegularFile " + inTurn[8]), 1);
}

// "Open with"'s list says which of a viewer's programs is meant, before the
// applications registered for no file type in particular.
TEST(ChooseViewer, TheOpenWithListChoosesAmongTheViewersPrograms) {
  // Both programs are registered, and the table of known viewers names Acrobat.exe first, so that
  // one wins without a list. The lists below therefore point at AcroRd32.exe, where their effect
  // shows.
  const Entries applications = {{OpenCommandOf("Applications\\Acrobat.exe"),
                                 CommandFor("C:\\DC\\Acrobat.exe")},
                                {OpenCommandOf("Applications\\AcroRd32.exe"),
                                 CommandFor("C:\\Reader\\AcroRd32.exe")}};
  Entries user = applications;
  // The user's list names programs in the data of lettered values. notepad.exe is none of this
  // viewer's programs and must be passed over, acrord32.exe must match in spite of its letter
  // case, and MRUList, whose data is an order of letters, must not disturb the result.
  user.push_back({kUserExts + "OpenWithList|a", "notepad.exe"});
  user.push_back({kUserExts + "OpenWithList|b", "acrord32.exe"});
  user.push_back({kUserExts + "OpenWithList|MRUList", "ba"});
  Entries machine = applications;
  // The machine's list names the program by a subkey instead of a value's data, hence the file
  // name before the | and the empty data.
  machine.push_back({"HKCR\\.pdf\\OpenWithList\\AcroRd32.exe|", ""});
  Entries both = user;
  // The two lists disagree here: the user's says AcroRd32.exe and the machine's Acrobat.exe, so
  // the expected path shows which is asked first.
  both.push_back({"HKCR\\.pdf\\OpenWithList\\Acrobat.exe|", ""});
  const ChoiceCase cases[] = {
      {"no list: the table's order",
       "acrobat",
       {applications},
       "C:\\DC\\Acrobat.exe",
       ""},
      {"the user's list, values",
       "acrobat",
       {user},
       "C:\\Reader\\AcroRd32.exe",
       ""},
      {"the machine's list, keys",
       "acrobat",
       {machine},
       "C:\\Reader\\AcroRd32.exe",
       ""},
      {"the user's before the machine's",
       "acrobat",
       {both},
       "C:\\Reader\\AcroRd32.exe",
       ""},
  };
  for (const ChoiceCase& c : cases) ExpectChoice(c);
}

TEST(ChooseViewer, AnUnknownNameListsTheKnownOnes) {
  // The names stand in the order of the rows in kChoosable, so a viewer added there, or moved,
  // changes this text too.
  const char* line =
      "(known: sumatrapdf, acrobat, foxit, pdf-xchange, sioyek, edge, chrome, "
      "firefox, brave, vivaldi)\n";
  // A name must match whole: sumatra is only the start of one. SumatraPDF.exe holds no \, / or :,
  // so it is read as a name and not as a path, and a program's file name is not a viewer's name.
  for (const char* name : {"sumatra", "SumatraPDF.exe", "evince", "*"}) {
    SCOPED_TRACE(name);
    // SumatraPDF is installed here, so a looser match of the first two names would find a program
    // and fail the test.
    Apply(System{{}, {{"LOCALAPPDATA", kLocal}}});
    const ViewerChoice choice = ChooseViewer(name);
    EXPECT_EQ(choice.viewerPath, "");
    EXPECT_EQ(choice.line,
              "Unknown viewer '" + std::string(name) + "' " + line);
    // Nothing is looked for under a name that is no viewer's.
    EXPECT_EQ(fake::State().calls, std::vector<std::string>{});
  }
}

// A path is the program as given, or nothing: it is never looked for
// anywhere else, and only a program is run.
TEST(ChooseViewer, APathIsTakenAsGiven) {
  // SumatraPDF is both the default and in its install folder, and App Paths knows a nothere.exe
  // elsewhere. A missing path that fell back on any lookup would thus come back with a program
  // instead of the message.
  System setup;
  setup.environment = {{"LOCALAPPDATA", kLocal}};
  setup.defaultProgram = kLocal + "\\SumatraPDF\\SumatraPDF.exe";
  // C:\Tools is listed because the fake would otherwise hold a file at that path. It is made a
  // folder in the loop below.
  setup.missing = {"C:\\Tools\\nothere.exe", "C:\\Tools",
                   "C:\\Tools\\gone\\SumatraPDF.exe"};
  setup.registry = {
      {"HKCU" + kAppPaths + "nothere.exe|", "C:\\Elsewhere\\nothere.exe"}};
  // The .bat, .pdf and .lnk files all exist as far as the fake is concerned, so they are refused
  // for their extension, not for being absent. viewer.EXE passes, so the extension's letter case
  // does not matter, and neither does whether the file name is a known viewer's.
  const ChoiceCase cases[] = {
      {"a full path", "C:\\Tools\\SumatraPDF.exe", setup,
       "C:\\Tools\\SumatraPDF.exe", ""},
      {"forward slashes", "C:/Tools/SumatraPDF.exe", setup,
       "C:/Tools/SumatraPDF.exe", ""},
      {"relative", "..\\Tools\\SumatraPDF.exe", setup,
       "C:\\docs\\..\\Tools\\SumatraPDF.exe", ""},
      {"a program by any name", "C:\\Tools\\viewer.EXE", setup,
       "C:\\Tools\\viewer.EXE", ""},
      {"missing", "C:\\Tools\\nothere.exe", setup, "",
       "Viewer 'C:\\Tools\\nothere.exe' not found\n"},
      {"missing, a viewer's name", "C:\\Tools\\gone\\SumatraPDF.exe", setup, "",
       "Viewer 'C:\\Tools\\gone\\SumatraPDF.exe' not found\n"},
      {"a folder", "C:\\Tools", setup, "",
       "Viewer 'C:\\Tools' is not a program\n"},
      {"a script the shell would run", "C:\\Tools\\view.bat", setup, "",
       "Viewer 'C:\\Tools\\view.bat' is not a program\n"},
      {"a document", "C:\\docs\\a.pdf", setup, "",
       "Viewer 'C:\\docs\\a.pdf' is not a program\n"},
      {"a shortcut", "C:\\Tools\\SumatraPDF.exe.lnk", setup, "",
       "Viewer 'C:\\Tools\\SumatraPDF.exe.lnk' is not a program\n"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    Apply(c.setup);
    // Has to come between Apply, which resets the state, and the call, which is why this loop does
    // not use ExpectChoice. It makes C:\Tools exist without being a file, so the expected line is
    // "is not a program" and not "not found".
    fake::State().win32.folders.insert("C:\\Tools");
    const ViewerChoice choice = ChooseViewer(c.name);
    EXPECT_EQ(choice.viewerPath, c.viewerPath);
    EXPECT_EQ(choice.line, c.line);
    for (const std::string& call : fake::State().calls) {
      // Only checks of the path itself may be logged. Any other call would mean that the program
      // was being looked for somewhere else.
      EXPECT_TRUE(StartsWith(call, "PathExists ") ||
                  StartsWith(call, "IsRegularFile ") ||
                  StartsWith(call, "AbsolutePath "))
          << call;
    }
  }
}

// The chosen viewer is driven as the default would be: SumatraPDF at the
// page, where the association would have started Edge.
TEST(ChooseViewer, TheRunDrivesTheChosenViewer) {
  const std::string sumatra = kLocal + "\\SumatraPDF\\SumatraPDF.exe";
  // The arguments begin with the program's own name, as in argv.
  struct RunCase {
    std::vector<std::string> arguments;
    const char* variable;  // PDFJUMP_VIEWER, null: unset
    std::string output;
  };
  // The name is echoed as it was typed, not as the table spells it. The viewer's line comes before
  // the page when -a chose it, and after the page, with the variable named, when PDFJUMP_VIEWER
  // did.
  const RunCase cases[] = {
      {{"pdfjump", "-a", "SumatraPDF", "-p", "3", "a.pdf"},
       nullptr,
       "Viewer: SumatraPDF -> " + sumatra + "\nPage: 3\n"},
      {{"pdfjump", "-p", "3", "a.pdf"},
       "sumatrapdf",
       "Page: 3\nViewer: sumatrapdf (PDFJUMP_VIEWER) -> " + sumatra + "\n"},
  };
  // Both hosts must act alike here, as SumatraPDF's row is in both releases of the viewer table.
  for (const Host* host : {&win32::kHost, &win32::kEarlierHost}) {
    for (const RunCase& c : cases) {
      SCOPED_TRACE(c.output);
      // Edge is the default for .pdf and, below, the program associated with a.pdf, so a run that
      // ignored the choice would start Edge and fail the launch check.
      Apply(System{{}, {{"LOCALAPPDATA", kLocal}}, {}, "C:\\Edge\\msedge.exe"});
      if (c.variable) fake::State().environment["PDFJUMP_VIEWER"] = c.variable;
      fake::State().associations["a.pdf"] = "C:\\Edge\\msedge.exe";
      // With no server answering, the hand-over to a running SumatraPDF fails and OpenInSumatra
      // goes on to the start. Had it succeeded, there would be no launch to examine.
      fake::State().win32.ddeServerAnswers = false;
      const fake::RunResult result = fake::Run(*host, c.arguments);
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.output, c.output);
      // An ASSERT, as the next lines read the first launch and must not run on an empty list.
      ASSERT_EQ(fake::State().win32.launches.size(), 1u);
      EXPECT_EQ(fake::State().win32.launches[0].executable, sumatra);
      // Built by SumatraParameters: the fixed -reuse-instance, then -page with the text from -p,
      // then the document in quotes, as it was given and not made absolute.
      EXPECT_EQ(fake::State().win32.launches[0].parameters,
                "-reuse-instance -page 3 \"a.pdf\"");
      const std::vector<std::string>& calls = fake::State().calls;
      // With the viewer already chosen, the document's association must not be asked for at all.
      EXPECT_EQ(std::count(calls.begin(), calls.end(),
                           "FindAssociatedExecutable a.pdf"),
                0);
    }
  }
}

struct ListedRow {
  std::string name;
  ViewerAbilities can;
  std::string foundAs;
  bool isDefault;
};

// Compares by position, so the order of the list is checked along with its contents.
void ExpectListed(const std::vector<ListedRow>& rows) {
  const std::vector<ListedViewer> listed = ListViewers();
  // Ends this function on a mismatch, before the loop could index past the end of the shorter
  // list.
  ASSERT_EQ(listed.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(listed[i].name, rows[i].name);
    EXPECT_EQ(listed[i].can, rows[i].can);
    EXPECT_EQ(listed[i].foundAs, rows[i].foundAs);
    EXPECT_EQ(listed[i].isDefault, rows[i].isDefault);
  }
}

// These three sets repeat the abilities of kSumatra, kBrowser and kAcrobat in viewers_win32.cpp. A
// change to a family there must be made here as well.
const ViewerAbilities kSumatraCan = GoesToPage | GoesToDestination | MarksLine |
                                    ReusesWindow | TakesEditor | ComesForward |
                                    StaysBack;
const ViewerAbilities kBrowserCan =
    GoesToPage | GoesToDestination | PlacesLine | ComesForward;
const ViewerAbilities kAcrobatCan =
    GoesToPage | GoesToDestination | ReusesWindow | StaysBack;

// Every known viewer's install path under `roots`, but those `kept`.
std::vector<std::string> InstallPathsBut(const std::vector<std::string>& roots,
                                         const std::vector<std::string>& kept) {
  // Since the fake holds a file wherever none is listed as missing, setting a folder variable
  // would make every known viewer appear installed. This gives the paths to take away. The table
  // has 16 install paths, so two roots give 32, and keeping three leaves 29. A kept path must
  // match exactly, letter case included.
  std::vector<std::string> paths;
  for (const KnownViewer& viewer : KnownViewers()) {
    for (const std::string& folder : viewer.folders) {
      for (const std::string& root : roots) {
        const std::string path = root + "\\" + folder;
        if (std::find(kept.begin(), kept.end(), path) == kept.end()) {
          paths.push_back(path);
        }
      }
    }
  }
  return paths;
}

// In the table's order, each where -a would find it, the default marked.
TEST(ListViewers, TheKnownViewersFoundHereWithTheDefaultMarked) {
  const std::string x86 = "C:\\Program Files (x86)";
  const std::string sumatra = kLocal + "\\SumatraPDF\\SumatraPDF.exe";
  const std::string edge = x86 + "\\Microsoft\\Edge\\Application\\msedge.exe";
  const std::string firefox = x86 + "\\Mozilla Firefox\\firefox.exe";
  // The five viewers come from different places: Chrome from App Paths, Acrobat from the
  // registered applications, SumatraPDF and Firefox from install folders, and Edge as the default.
  // The other five are found nowhere and must not be listed. The roots passed on are the same two
  // that the variables name, so no install path is overlooked.
  Apply(System{{{"HKLM32" + kAppPaths + "chrome.exe|", "C:\\G\\chrome.exe"},
                {OpenCommandOf("Applications\\AcroRd32.exe"),
                 CommandFor("C:\\R\\AcroRd32.exe")}},
               {{"LOCALAPPDATA", kLocal}, {"ProgramFiles(x86)", x86}},
               InstallPathsBut({kLocal, x86}, {sumatra, edge, firefox}),
               edge});
  // Edge, the default, is in its install folder too, and counts once.
  ExpectListed({
      {"sumatrapdf", kSumatraCan, sumatra, false},
      {"acrobat", kAcrobatCan, "C:\\R\\AcroRd32.exe", false},
      {"edge", kBrowserCan, edge, true},
      {"chrome", kBrowserCan, "C:\\G\\chrome.exe", false},
      {"firefox", kBrowserCan, firefox, false},
  });
}

TEST(ListViewers, ADefaultThatIsNoKnownViewerComesLastByItsFileName) {
  // No row of the viewer table matches this path, so ClassifyViewer returns a default ViewerClass,
  // whose family is ViewerAcrobat. That is where the expected abilities come from, while the
  // listed name stays the file's own.
  Apply(System{
      {{"HKCU" + kAppPaths + "SumatraPDF.exe|", "C:\\S\\SumatraPDF.exe"}},
      {},
      {},
      "C:\\Program Files\\Viewer\\Other Reader.exe"});
  // Driven as what its name makes it: Acrobat or Reader.
  ExpectListed({{"sumatrapdf", kSumatraCan, "C:\\S\\SumatraPDF.exe", false},
                {"Other Reader.exe", kAcrobatCan,
                 "C:\\Program Files\\Viewer\\Other Reader.exe", true}});
}

TEST(ListViewers, NothingFoundListsNothing) {
  // The first system is empty: no registry entries, no folder variables and no default.
  const System cases[] = {
      {},
      // A default whose file is gone is no viewer either.
      {{}, {}, {"C:\\Gone\\SumatraPDF.exe"}, "C:\\Gone\\SumatraPDF.exe"},
  };
  for (const System& setup : cases) {
    Apply(setup);
    EXPECT_EQ(ListViewers().size(), 0u);
  }
}

// Each install path classifies as its row's family, in both releases, and
// ends in one of the row's program files, under every programs folder.
TEST(KnownViewers, EveryInstallPathIsItsRowsFamily) {
  // Two tables in viewers_win32.cpp must agree: kChoosable, which says where a viewer is
  // installed, and kViewerTable, which says from a path how it is driven. If they differed, a
  // viewer could be chosen by one name and started with another family's switches.
  for (const KnownViewer& viewer : KnownViewers()) {
    // With an empty list the loop below would check nothing and still pass.
    EXPECT_FALSE(viewer.programs.empty()) << viewer.name;
    EXPECT_FALSE(viewer.folders.empty()) << viewer.name;
    for (const std::string& folder : viewer.folders) {
      // The root matters because some rows match their text anywhere in the path, not only in the
      // file name.
      for (const std::string& root : {kLocal, std::string("C:\\Program Files"),
                                      std::string("C:\\Program Files (x86)")}) {
        const std::string path = root + "\\" + folder;
        SCOPED_TRACE(path);
        // The release can change which row matches but not the family. For Adobe\Reader
        // 11.0\Reader\AcroRd32.exe the current release finds the "Reader 11.0" row, while the
        // earlier one skips it and falls back to the default class, which is ViewerAcrobat too.
        EXPECT_EQ(ClassifyViewer(path, ReleaseCurrent).family, viewer.family);
        EXPECT_EQ(ClassifyViewer(path, ReleaseEarlier).family, viewer.family);
      }
      // An entry of folders ends in the program's file name, which is compared here byte for byte,
      // so both columns of a row must use the same spelling.
      const std::string_view file = BaseName(folder, "\\");
      EXPECT_TRUE(std::any_of(
          viewer.programs.begin(), viewer.programs.end(),
          [&](const std::string& program) { return program == file; }))
          << folder;
    }
  }
}

}  // namespace
