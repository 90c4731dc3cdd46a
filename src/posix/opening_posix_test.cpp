/*
 * Runs pdfjump's POSIX host against a faked platform and compares printed lines, exit status and
 * recorded starts word for word. One fixture fills the fake with documents and their desktop
 * entries; whole runs then go from the argument vector to a viewer's start, a bus call or the
 * entry's own launch. The tests of flatpak's word order and of sioyek's second command read the
 * plan from PlanOpening, with nothing started. A second fixture adds a PDF and a SyncTeX file on
 * disk for jumps by source line. The fake's state is shared and collects what was done, so it is
 * set up anew before each compared run.
 */
#include "opening_posix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "flatpak_entries.h"
#include "shell_words.h"
#include "viewers_posix.h"

namespace {

using namespace posix;
using fake::Request;

// One run and what it leaves behind. Both lists of starts are compared whole and in order, so an
// unexpected extra start fails a case as surely as a missing one.
struct PosixRunCase {
  std::vector<std::string> arguments;  // after the program's name
  std::string output;
  int status;
  std::vector<std::vector<std::string>> started;
  std::vector<std::vector<std::string>> opened;  // desktop id, document
};

// Each document stands for one kind of entry. Both f.pdf documents share an entry: the relative
// path must be made absolute for flatpak, the absolute one must pass unchanged.
class PosixRunTest : public ::testing::Test {
 protected:
  // Also called by hand between the cases of one test: Reset comes first, so that starts and calls
  // recorded for one case, and settings that a test added, do not reach the next.
  void SetUp() override {
    fake::Reset();
    Entry("a.pdf", "evince.desktop", "Document Viewer", "evince %U");
    Entry("b.pdf", "zathura.desktop", "Zathura", "zathura %U");
    Entry("c.pdf", "gimp.desktop", "GNU Image Manipulation Program",
          "gimp-2.10 %U");
    // The viewer stands inside the shell's script, so the entry is not taken for a mupdf one and
    // opens the document itself. Without a name, the lines fall back on the desktop id.
    Entry("d.pdf", "myviewer.desktop", "", "sh -c 'mupdf \"$1\"' sh %f");
    Entry("e.pdf", "envmupdf.desktop", "MuPDF", "env VAR=1 mupdf %f");
    Entry("f.pdf", "org.gnome.Evince.desktop", "Evince", kFlatpakEvince);
    Entry("/x/f.pdf", "org.gnome.Evince.desktop", "Evince", kFlatpakEvince);
    // The document would be the shell's script here; PlanOpening refuses it before it looks at the
    // family.
    Entry("g.pdf", "runs.desktop", "Runs It", "sh %f");
    Entry("h.pdf", "acroread.desktop", "Adobe Reader",
          "'/opt/Adobe/Reader 11.0/bin/acroread' %U");
    Entry("i.pdf", "firefox-esr.desktop", "Firefox ESR",
          "/usr/lib/firefox-esr/firefox-esr %u");
    // The association exists, so this document is turned down for not being a PDF, not for want of
    // a viewer.
    Entry("notes.txt", "gedit.desktop", "Text Editor", "gedit %U");
  }
  static void Entry(const std::string& document, const std::string& id,
                    const std::string& name, const std::string& exec) {
    fake::State().associations[document] = id;
    fake::State().posix.entries[id] = {name, exec};
  }
  // Runs the case's arguments and checks its lines, status and starts.
  static void ExpectRun(const PosixRunCase& c) {
    std::vector<std::string> arguments{"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(testing::PrintToString(arguments));
    const fake::RunResult result = fake::Run(kHost, arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(fake::State().posix.startedArguments, c.started);
    EXPECT_EQ(EntryOpens(), c.opened);
  }
  static std::vector<std::vector<std::string>> EntryOpens() {
    std::vector<std::vector<std::string>> opens;
    for (const auto& open : fake::State().posix.entryOpens) {
      opens.push_back({open.desktopId, open.documentPath});
    }
    return opens;
  }
};

TEST_F(PosixRunTest, OneRunOnAPosixDesktop) {
  auto inFlatpak = [](const std::vector<std::string>& tail) {
    return Then(kFlatpakEvinceRun, tail);
  };
  // A document that is not found is reported and the run goes on with status 0; one that is no
  // PDF, or a refusal from PlanOpening, ends the run with status 1. So with destination intro over
  // a.pdf, b.pdf and a.pdf, evince starts once, zathura's refusal is printed and the second a.pdf
  // is not reached. A notice is no refusal: gimp's document is opened by its entry and the next
  // one still gets its jump.
  const PosixRunCase cases[] = {
      {{"-p", "3", "a.pdf"},
       "Page: 3\n",
       0,
       {{"/usr/bin/evince", "-i", "3", "a.pdf"}},
       {}},
      {{"-p", "3", "a.pdf", "nothing.pdf", "b.pdf"},
       "Page: 3\n'nothing.pdf' not found or no PDF viewer installed.\n",
       0,
       {{"/usr/bin/evince", "-i", "3", "a.pdf"},
        {"/usr/bin/zathura", "-P", "3", "b.pdf"}},
       {}},
      {{"a.pdf", "notes.txt", "b.pdf"},
       "Not a PDF file: 'notes.txt'\n",
       1,
       {{"/usr/bin/evince", "a.pdf"}},
       {}},
      {{"-d", "intro", "a.pdf", "b.pdf", "a.pdf"},
       "Dest: intro\nJump to destination not supported by zathura\n",
       1,
       {{"/usr/bin/evince", "-n", "intro", "a.pdf"}},
       {}},
      // Another program: the entry opens the document itself, and the
      // notice names the entry.
      {{"-d", "intro", "c.pdf", "a.pdf"},
       "Dest: intro\nJump to page or destination not supported by GNU Image "
       "Manipulation Program: opening 'c.pdf' only\n",
       0,
       {{"/usr/bin/evince", "-n", "intro", "a.pdf"}},
       {{"gimp.desktop", "c.pdf"}}},
      {{"c.pdf"}, "", 0, {}, {{"gimp.desktop", "c.pdf"}}},
      // A wrapper gets the document through its entry, never as its script;
      // an entry without a Name is named by its desktop id.
      {{"-p", "2", "d.pdf", "b.pdf"},
       "Page: 2\nJump to page or destination not supported by "
       "myviewer.desktop: opening 'd.pdf' only\n",
       0,
       {{"/usr/bin/zathura", "-P", "2", "b.pdf"}},
       {{"myviewer.desktop", "d.pdf"}}},
      {{"-p", "2", "e.pdf"},
       "Page: 2\n",
       0,
       {{"/usr/bin/env", "VAR=1", "/usr/bin/mupdf", "e.pdf", "2"}},
       {}},
      {{"-p", "2", "f.pdf", "-p", "0", "-d", "Chapter 5", "/x/f.pdf"},
       "Page: 2\nPage: 0\nDest: Chapter 5\n",
       0,
       {inFlatpak({"-i", "2", "@@u", "/home/me/docs/f.pdf", "@@"}),
        inFlatpak({"-n", "Chapter 5", "@@u", "/x/f.pdf", "@@"})},
       {}},
      {{"a.pdf", "g.pdf", "a.pdf"},
       "Desktop entry Runs It would run the document as a program: 'g.pdf' not "
       "opened\n",
       1,
       {{"/usr/bin/evince", "a.pdf"}},
       {}},
      // No DDE here: a path that names Reader is just another program.
      {{"-p", "2", "h.pdf"},
       "Page: 2\nJump to page or destination not supported by Adobe Reader: "
       "opening 'h.pdf' only\n",
       0,
       {},
       {{"acroread.desktop", "h.pdf"}}},
      {{"-p", "4", "i.pdf", "-p", "0", "-d", "Chapter 5", "i.pdf"},
       "Page: 4\nPage: 0\nDest: Chapter 5\n",
       0,
       {{"/usr/lib/firefox-esr/firefox-esr",
         "file:///home/me/docs/i.pdf#page=4"},
        {"/usr/lib/firefox-esr/firefox-esr",
         "file:///home/me/docs/i.pdf#nameddest=Chapter%205"}},
       {}},
  };
  for (const PosixRunCase& c : cases) {
    SetUp();
    ExpectRun(c);
    for (const std::string& call : fake::State().calls) {
      EXPECT_NE(call.rfind("Dde", 0), 0u) << call;
      // The space ends the name: without it the check would also hit StartViewerWithArguments, the
      // very call that POSIX starts make.
      EXPECT_NE(call.rfind("StartViewer ", 0), 0u) << call;
    }
  }
}

// A program's path that -a names: a family's program gets its row's
// arguments, any other program the document alone, absolute as the desktop
// hands it over, and never through a shell.
TEST_F(PosixRunTest, AProgramsPathIsRunAsAnEntryThatRunsIt) {
  const std::string other = "/opt/viewer/myviewer";
  const std::string chosen = "Viewer: " + other + " -> " + other + "\n";
  const std::string opensOnly =
      "Jump to page or destination not supported by myviewer: opening 'a.pdf' "
      "only\n";
  // With /opt/100%f/zathura, LiteralProgram doubles the percent sign before the check for a
  // document run as a program, so the %f in the folder's name is not read as the document; the
  // start still holds the path as typed. In the run with page 2 and then page 0, only a.pdf gets
  // the notice, because page 0 asks for no jump. The two documents of the -e run share one line on
  // the editor, since a viewer that takes none is named once a run.
  const PosixRunCase cases[] = {
      {{"-a", "/opt/zathura/zathura", "-p", "3", "a.pdf"},
       "Viewer: /opt/zathura/zathura -> /opt/zathura/zathura\nPage: 3\n",
       0,
       {{"/opt/zathura/zathura", "-P", "3", "a.pdf"}},
       {}},
      // The companion beside it takes the name.
      {{"-a", "/opt/mupdf/mupdf", "-d", "intro", "a.pdf"},
       "Viewer: /opt/mupdf/mupdf -> /opt/mupdf/mupdf\nDest: intro\n",
       0,
       {{"/opt/mupdf/mupdf-gl", "a.pdf", "intro"}},
       {}},
      {{"-a", "bin/evince", "-p", "2", "a.pdf"},
       "Viewer: bin/evince -> /home/me/docs/bin/evince\nPage: 2\n",
       0,
       {{"/home/me/docs/bin/evince", "-i", "2", "a.pdf"}},
       {}},
      {{"-a", "/opt/firefox/firefox", "-p", "4", "a.pdf"},
       "Viewer: /opt/firefox/firefox -> /opt/firefox/firefox\nPage: 4\n",
       0,
       {{"/opt/firefox/firefox", "file:///home/me/docs/a.pdf#page=4"}},
       {}},
      {{"-a", "/opt/100%f/zathura", "-p", "2", "a.pdf"},
       "Viewer: /opt/100%f/zathura -> /opt/100%f/zathura\nPage: 2\n",
       0,
       {{"/opt/100%f/zathura", "-P", "2", "a.pdf"}},
       {}},
      {{"-a", other, "-p", "2", "a.pdf", "-p", "0", "b.pdf"},
       chosen + "Page: 2\n" + opensOnly + "Page: 0\n",
       0,
       {{other, "/home/me/docs/a.pdf"}, {other, "/home/me/docs/b.pdf"}},
       {}},
      {{"-e", "ed %f", "-a", other, "a.pdf", "a.pdf"},
       "Editor: ed %f\n" + chosen +
           "Inverse search: myviewer takes no editor command from pdfjump; "
           "set it in the viewer\n",
       0,
       {{other, "/home/me/docs/a.pdf"}, {other, "/home/me/docs/a.pdf"}},
       {}},
      {{"-a", "/opt/my%Uviewer", "a.pdf"},
       "Viewer: /opt/my%Uviewer -> /opt/my%Uviewer\n",
       0,
       {{"/opt/my%Uviewer", "/home/me/docs/a.pdf"}},
       {}},
      {{"-a", other, "-c", "a.pdf"},
       chosen + "myviewer does not lock documents: nothing to close for "
                "'a.pdf'\n",
       0,
       {},
       {}},
      // A shell or env would run the document itself.
      {{"-a", "/bin/sh", "a.pdf", "b.pdf"},
       "Viewer: /bin/sh -> /bin/sh\nViewer /bin/sh would run the document as a "
       "program: 'a.pdf' not opened\n",
       1,
       {},
       {}},
      {{"-a", "/usr/bin/env", "a.pdf"},
       "Viewer: /usr/bin/env -> /usr/bin/env\nViewer /usr/bin/env would run "
       "the document as a program: 'a.pdf' not opened\n",
       1,
       {},
       {}},
  };
  for (const PosixRunCase& c : cases) {
    SetUp();
    // Set after SetUp, which starts the state over. The relative bin/evince stands as the command
    // line gives it, and mupdf-gl is there because the jump to a name starts that companion.
    fake::State().posix.executables = {"/opt/zathura/zathura",
                                       "/opt/mupdf/mupdf",
                                       "/opt/mupdf/mupdf-gl",
                                       "bin/evince",
                                       "/opt/100%f/zathura",
                                       "/opt/firefox/firefox",
                                       other,
                                       "/opt/my%Uviewer",
                                       "/bin/sh",
                                       "/usr/bin/env"};
    ExpectRun(c);
  }
}

// The jump through a program's path is the one that an entry running that
// program would make: the same starts, the same calls on the bus, a running
// viewer reached in the same way, the same lines after the choice's own.
TEST_F(PosixRunTest, AProgramsPathJumpsAsTheDefaultWould) {
  using Bus = fake::PosixPlatform::BusState;
  const Bus none = fake::PosixPlatform::BusNone;
  const Bus answers = fake::PosixPlatform::BusAnswers;
  const Bus silent = fake::PosixPlatform::BusSilent;
  // The rows spread over families, bus states and editor commands, because these decide which
  // vectors of the plan are used: argv, busArgv, busArgvRunning or afterReady. In one row a
  // running viewer shows the document already, and nothing is to be started.
  const struct {
    const char* program;
    std::vector<std::string> options;
    Bus bus;
    bool zathuraShows;  // a running zathura shows the document
  } cases[] = {
      {"evince", {"-p", "3"}, none, false},
      {"evince", {"-d", "intro"}, answers, false},
      {"okular", {"-d", "intro"}, answers, false},
      {"okular", {"-e", "ed %f %l", "-p", "2"}, none, false},
      {"zathura", {"-p", "3"}, answers, true},
      {"zathura", {"-e", "ed %f %l", "-p", "3"}, answers, false},
      {"qpdfview", {"-p", "2"}, answers, false},
      {"mupdf", {"-d", "intro"}, none, false},
      {"xpdf", {"-p", "2"}, answers, false},
      {"sioyek", {"-p", "4"}, silent, false},
      {"sioyek", {"-e", "ed %f %l"}, none, false},
      {"papers", {"-p", "2"}, answers, false},
      {"firefox", {"-d", "Chapter 5"}, none, false},
  };
  // What a run did past its lookups, which differ.
  struct Seen {
    std::string output;
    int status = 0;
    std::vector<std::vector<std::string>> started;
    std::vector<std::string> answered, numbers, calls;
  };
  auto run = [](const std::vector<std::string>& arguments,
                const std::string& program, Bus bus, bool zathuraShows) {
    fake::Reset();
    fake::State().associations["v.pdf"] = "v.desktop";
    fake::State().posix.entries["v.desktop"] = {"Viewer", program + " %f"};
    fake::State().posix.executables = {
        "/usr/bin/" + program, "/usr/bin/mupdf-gl", "/usr/bin/xpdf.real"};
    fake::State().posix.bus = bus;
    fake::State().processLifeMs = 10;
    if (zathuraShows) {
      // The peer counts as showing the document by its filename property, which must hold the
      // absolute path that the fake gives v.pdf. Its process number is the one in its bus name.
      fake::PosixPlatform::BusPeer showing;
      showing.process = 77;
      showing.properties["/org/pwmt/zathura org.pwmt.zathura filename"] =
          "/home/me/docs/v.pdf";
      fake::State().posix.busPeers = {{"org.pwmt.zathura.PID-77", showing}};
    }
    const fake::RunResult result = fake::Run(kHost, arguments);
    Seen seen;
    seen.output = result.output;
    seen.status = result.status;
    seen.started = fake::State().posix.startedArguments;
    seen.answered = fake::State().posix.answeredCalls;
    seen.numbers = fake::State().posix.numberCalls;
    for (const std::string& call : fake::State().calls) {
      bool lookup = false;
      // A path that -a names is checked as a file, while the default is found by association and
      // entry, so these calls rightly differ. AbsolutePath is dropped only for the program's
      // folder; a call for the document stays in the comparison.
      for (const char* prefix :
           {"FindAssociatedExecutable", "ReadDesktopEntry", "FindProgram",
            "IsRegularFile", "PathExists", "IsExecutableFile",
            "AbsolutePath /usr/bin/"}) {
        lookup = lookup || call.rfind(prefix, 0) == 0;
      }
      if (!lookup) seen.calls.push_back(call);
    }
    EXPECT_TRUE(fake::State().posix.entryOpens.empty());
    return seen;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " +
                 testing::PrintToString(c.options) + " bus " +
                 std::to_string(c.bus));
    const std::string path = std::string("/usr/bin/") + c.program;
    std::vector<std::string> asDefault{"pdfjump"};
    asDefault.insert(asDefault.end(), c.options.begin(), c.options.end());
    asDefault.push_back("v.pdf");
    std::vector<std::string> chosen = asDefault;
    // Right after the program's name, so that the choice's line is printed before those of the
    // options; the expected output counts on that.
    chosen.insert(chosen.begin() + 1, {"-a", path});
    const Seen byEntry = run(asDefault, c.program, c.bus, c.zathuraShows);
    const Seen byPath = run(chosen, c.program, c.bus, c.zathuraShows);
    EXPECT_EQ(byPath.output,
              "Viewer: " + path + " -> " + path + "\n" + byEntry.output);
    EXPECT_EQ(byPath.status, byEntry.status);
    // Two runs that did nothing would also be equal. A start or a numeric bus call must be there;
    // the row with the running zathura has only the call.
    EXPECT_FALSE(byEntry.started.empty() && byEntry.numbers.empty());
    EXPECT_EQ(byPath.started, byEntry.started);
    EXPECT_EQ(byPath.answered, byEntry.answered);
    EXPECT_EQ(byPath.numbers, byEntry.numbers);
    EXPECT_EQ(byPath.calls, byEntry.calls);
  }
  // The running zathura was reached, nothing started.
  EXPECT_EQ(run({"pdfjump", "-a", "/usr/bin/zathura", "-p", "3", "v.pdf"},
                "zathura", answers, true)
                .numbers,
            std::vector<std::string>{"org.pwmt.zathura.PID-77 GotoPage 2"});
  // Looks at the state that the run just above left behind. Page 3 reached zathura as GotoPage 2,
  // since that call counts pages from 0.
  EXPECT_TRUE(fake::State().posix.startedArguments.empty());
}

// -s with a browser as the viewer: the page found and the line's place in
// the URL, on a document whose line 5 stands 72 points from the left and
// 388.54 points from the top of page 2 (390 TeX points).
class BrowserLineTest : public ::testing::Test {
 protected:
  static constexpr const char* kPdf =
      "%PDF-1.4\n<< /Type /Page /MediaBox [0 0 612 792] >>\n";
  void SetUp() override {
    folder_ = fake::MakeTestFolder("bl");
    ASSERT_FALSE(folder_.empty());
    document_ = folder_ + "/thesis.pdf";
    ASSERT_TRUE(fake::WriteFile(document_, kPdf));
    ASSERT_TRUE(fake::WriteFile(
        folder_ + "/thesis.synctex",
        fake::SyncTexText(
            folder_ + "/./main.tex",
            "!100\n{1\n[1,1:0,0:10,10,0\nx1,2:0,0\n]\n}1\n"
            "{2\n(1,5:4736287,26214400:10,655360,0\ng1,5:0,0\n)\n}2\n",
            4)));
  }
  void TearDown() override { fake::RemoveTestFolder(folder_); }
  std::string folder_;
  std::string document_;
};

TEST_F(BrowserLineTest, TheBrowsersAreStartedAtTheLine) {
  const std::string found =
      "Source line: main.tex:5\nSyncTeX: main.tex:5 -> page 2";
  // Chromium counts from the page's top and needs nothing from the PDF; PDF.js counts from the
  // bottom and needs the page's height. With two MediaBoxes of different size the height of page 2
  // is not settled, so Firefox gets the page alone. Behind env the browser is still known, by the
  // program that env runs.
  const struct {
    const char* exec;
    const char* pdf;  // empty: the fixture's
    std::string output;
    std::vector<std::string> started;  // the URL's fragment last
  } cases[] = {
      // Chromium's viewer: CSS pixels from the page's top.
      {"chromium %U",
       "",
       found + ", at the line\n",
       {"/usr/bin/chromium", "#page=2&zoom=0,96,518"}},
      {"/opt/brave.com/brave/brave-browser %U",
       "",
       found + ", at the line\n",
       {"/opt/brave.com/brave/brave-browser", "#page=2&zoom=0,96,518"}},
      // PDF.js: points from the page's bottom, the page's top read from
      // the document.
      {"firefox-esr %u",
       "",
       found + ", at the line\n",
       {"/usr/bin/firefox-esr", "#page=2&zoom=auto,72,404"}},
      {"env MOZ_X11=1 firefox %u",
       "",
       found + ", at the line\n",
       {"/usr/bin/env", "MOZ_X11=1", "/usr/bin/firefox",
        "#page=2&zoom=auto,72,404"}},
      // Pages of two sizes: Firefox gets the page alone, Chromium the line.
      {"firefox %u",
       "<< /MediaBox [0 0 612 792] >> << /MediaBox [0 0 792 612] >>",
       found + "\n",
       {"/usr/bin/firefox", "#page=2"}},
      {"chromium %U",
       "<< /MediaBox [0 0 612 792] >> << /MediaBox [0 0 792 612] >>",
       found + ", at the line\n",
       {"/usr/bin/chromium", "#page=2&zoom=0,96,518"}},
      // Every other viewer as before.
      {"mupdf %f", "", found + "\n", {"/usr/bin/mupdf", "", "2"}},
      {"zathura %U", "", found + "\n", {"/usr/bin/zathura", "-P", "2", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exec);
    fake::Reset();
    if (*c.pdf != '\0') {
      ASSERT_TRUE(fake::WriteFile(document_, c.pdf));
    }
    fake::State().associations[document_] = "viewer.desktop";
    fake::State().posix.entries["viewer.desktop"] = {"Viewer", c.exec};
    const fake::RunResult result =
        fake::Run(kHost, {"pdfjump", "-s", "5:main.tex", document_});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, c.output);
    // The folder is known only at run time, so the table uses short forms: an empty word becomes
    // the document's path, a word that begins with '#' its file URL with that fragment. A word
    // just replaced by the path begins with '/' and is not touched again.
    std::vector<std::string> expected = c.started;
    for (std::string& argument : expected) {
      if (argument.empty()) argument = document_;
      if (argument[0] == '#') argument = "file://" + document_ + argument;
    }
    ASSERT_EQ(fake::State().posix.startedArguments.size(), 1u);
    EXPECT_EQ(fake::State().posix.startedArguments[0], expected);
    // Puts the fixture's PDF back; a later case that names none of its own would otherwise run on
    // the one with two page sizes.
    ASSERT_TRUE(fake::WriteFile(document_, kPdf));
  }
}

// -s through a program's path: the browser put at the line, the viewer with
// a search of its own told to mark it, as through their entries.
TEST_F(BrowserLineTest, AProgramsPathIsGivenTheLineAsItsEntryWouldBe) {
  for (const char* program : {"chromium", "firefox", "zathura", "mupdf"}) {
    SCOPED_TRACE(program);
    const std::string path = std::string("/usr/bin/") + program;
    auto run = [this, program](std::vector<std::string> arguments) {
      fake::Reset();
      // zathura's own search needs a bus that reaches the viewer; without one it would be given
      // the page alone, and the marking would go untested.
      fake::State().posix.bus = fake::PosixPlatform::BusAnswers;
      fake::State().processLifeMs = 10;
      fake::State().associations[document_] = "viewer.desktop";
      fake::State().posix.entries["viewer.desktop"] = {
          "Viewer", std::string(program) + " %U"};
      fake::State().posix.executables = {std::string("/usr/bin/") + program};
      arguments.insert(arguments.end(), {"-s", "5:main.tex", document_});
      const fake::RunResult result = fake::Run(kHost, arguments);
      return std::make_pair(result.output,
                            fake::State().posix.startedArguments);
    };
    const auto byEntry = run({"pdfjump"});
    const auto byPath = run({"pdfjump", "-a", path});
    EXPECT_EQ(byPath.first,
              "Viewer: " + path + " -> " + path + "\n" + byEntry.first);
    EXPECT_EQ(byPath.second, byEntry.second);
    // Two empty records would pass the comparison above, and would leave no first word to read
    // below.
    ASSERT_FALSE(byPath.second.empty());
    EXPECT_EQ(byPath.second[0][0], path);
  }
}

// One plan from a flatpak entry: the jump asked for, and either the whole argument vector or the
// refusal. A page of 0 asks for none.
struct FlatpakCase {
  const char* exec;
  std::int32_t page;
  const char* destination;
  std::vector<std::string> started;  // empty: refused with `refusal`
  const char* refusal;
};

// The family's options go before the "@@" block and the document, absolute
// as the desktop hands it over, inside it.
TEST_F(PosixRunTest, FlatpakGetsTheFamilysOptionsAroundTheForwardedFile) {
  // There is no --command here, so the family comes from the application's id, and the refusal
  // expected below calls the viewer zathura.
  const char* zathura =
      "flatpak run --file-forwarding org.pwmt.zathura @@ %f @@";
  const char* mupdf =
      "flatpak run --command=mupdf --file-forwarding com.example.MuPDF @@ %f "
      "@@";
  // The --unique is the viewer's option, not flatpak's, and must not turn up in the start: the
  // viewer's options come from pdfjump alone.
  const char* qpdfview =
      "flatpak run --command=qpdfview --file-forwarding com.example.Q --unique "
      "@@ %F @@";
  const char* at = "/home/me/docs/a.pdf";
  auto inOkular = [](const std::vector<std::string>& tail) {
    return Then(kFlatpakOkularRun, tail);
  };
  const char* papers = kFlatpakPapers;
  auto papersWith = [](const std::vector<std::string>& tail) {
    return Then(kFlatpakPapersRun, tail);
  };
  // BuildViewerArguments says at which index the document stands, and FlatpakOpening puts the
  // entry's marker, the path and the closing @@ there: after -i and 3 for papers, before the 3 for
  // mupdf. The family's own refusal comes first, so zathura is named plainly; okular's name and
  // qpdfview's page leave no argument that is the document alone, and are refused in flatpak's
  // name. Only a whole word @@ or @@u is a marker, so '@@ x' goes through.
  const FlatpakCase cases[] = {
      {papers, 3, "", papersWith({"-i", "3", "@@u", at, "@@"}), ""},
      {papers, 0, "intro", papersWith({"-n", "intro", "@@u", at, "@@"}), ""},
      {kFlatpakOkular, 3, "", inOkular({"-p", "3", "@@u", at, "@@"}), ""},
      {kFlatpakOkular, 0, "", inOkular({"@@u", at, "@@"}), ""},
      // okular takes a name only joined to the file, which forwarding
      // would lose.
      {kFlatpakOkular,
       0,
       "intro",
       {},
       "Jump to destination not supported by okular in flatpak\n"},
      {kFlatpakOkular,
       0,
       "2",
       {},
       "Destination that reads as a page number cannot be sent to okular: "
       "'a.pdf' not opened\n"},
      {zathura,
       4,
       "",
       {"/usr/bin/flatpak", "run", "--file-forwarding", "org.pwmt.zathura",
        "-P", "4", "@@", at, "@@"},
       ""},
      {zathura,
       0,
       "intro",
       {},
       "Jump to destination not supported by zathura\n"},
      // After the block when the family puts it after the file.
      {mupdf,
       3,
       "",
       {"/usr/bin/flatpak", "run", "--command=mupdf", "--file-forwarding",
        "com.example.MuPDF", "@@", at, "@@", "3"},
       ""},
      // What is beside the viewer inside the sandbox cannot be seen.
      {mupdf, 0, "intro", {}, "Jump to destination not supported by mupdf\n"},
      {qpdfview,
       2,
       "",
       {},
       "Jump to page not supported by qpdfview in flatpak\n"},
      // The entry's own options are dropped, as outside flatpak.
      {qpdfview,
       0,
       "",
       {"/usr/bin/flatpak", "run", "--command=qpdfview", "--file-forwarding",
        "com.example.Q", "@@", at, "@@"},
       ""},
      // A value that flatpak would take for a marker.
      {kFlatpakEvince,
       0,
       "@@",
       {},
       "Destination that flatpak takes for a marker cannot be sent to evince: "
       "'a.pdf' not opened\n"},
      {kFlatpakEvince,
       0,
       "@@u",
       {},
       "Destination that flatpak takes for a marker cannot be sent to evince: "
       "'a.pdf' not opened\n"},
      {kFlatpakEvince, 0, "@@ x",
       Then(kFlatpakEvinceRun, {"-n", "@@ x", "@@u", at, "@@"}), ""},
  };
  for (const FlatpakCase& c : cases) {
    SCOPED_TRACE(std::string(c.exec) + " page " + std::to_string(c.page) +
                 " dest " + c.destination);
    fake::Reset();
    // The host has a mupdf-gl, listed with and without a folder. The jump to a name must be
    // refused all the same, for the host's files say nothing about the sandbox.
    fake::State().posix.executables = {"/usr/bin/mupdf-gl", "mupdf-gl"};
    const PosixOpening opening =
        PlanOpening({"Viewer", SplitShellWords(c.exec)}, "v.desktop",
                    Request(c.page, c.destination), "a.pdf");
    EXPECT_EQ(opening.refusal, fake::Optional(c.refusal));
    EXPECT_EQ(opening.argv, c.started);
    EXPECT_EQ(opening.notice, "");
  }
}

// sioyek's --page puts the page's top at the middle of its window: once it
// runs, its own command shows the page from its top, in flatpak too.
TEST_F(PosixRunTest, SioyekIsSentThePageOnceItRuns) {
  const std::vector<std::string> command = {"--execute-command",
                                            "goto_page_with_page_number",
                                            "--execute-command-data", "7"};
  const char* flatpak =
      "flatpak run --command=sioyek --file-forwarding com.github.ahrm.sioyek "
      "@@ %f @@";
  // The runner stands by its full path, and the marker words are no part of it, because the second
  // command forwards no file.
  const std::vector<std::string> runner = {
      "/usr/bin/flatpak", "run", "--command=sioyek", "--file-forwarding",
      "com.github.ahrm.sioyek"};
  const std::vector<std::string> env = {"/usr/bin/env", "QT_SCALE_FACTOR=2",
                                        "/usr/bin/sioyek"};
  const std::vector<std::string> forwarded = {"@@", "/home/me/docs/a.pdf",
                                              "@@"};
  struct Case {
    const char* exec;
    std::int32_t page;
    std::vector<std::string> argv;
    // The launcher and the viewer as in argv, then the command alone, without the document. With
    // page 0 there is no page to show again, so none is expected.
    std::vector<std::string> afterReady;
  } cases[] = {
      {"sioyek %f",
       7,
       {"/usr/bin/sioyek", "--reuse-window", "--page", "7", "a.pdf"},
       Then({"/usr/bin/sioyek"}, command)},
      {"env QT_SCALE_FACTOR=2 sioyek %f", 7,
       Then(env, {"--reuse-window", "--page", "7", "a.pdf"}),
       Then(env, command)},
      {"sioyek %f", 0, {"/usr/bin/sioyek", "--reuse-window", "a.pdf"}, {}},
      {flatpak, 7,
       Then(Then(runner, {"--reuse-window", "--page", "7"}), forwarded),
       Then(runner, command)},
      {flatpak, 0, Then(Then(runner, {"--reuse-window"}), forwarded), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exec) + " page " + std::to_string(c.page));
    fake::Reset();
    const PosixOpening opening =
        PlanOpening({"Sioyek", SplitShellWords(c.exec)}, "sioyek.desktop",
                    Request(c.page, ""), "a.pdf");
    EXPECT_EQ(opening.refusal, std::nullopt);
    EXPECT_EQ(opening.argv, c.argv);
    EXPECT_EQ(opening.afterReady, c.afterReady);
  }
}

TEST_F(PosixRunTest, AViewerThatCannotBeFoundIsLeftToItsEntry) {
  // Spelled as the entries spell them. For e.pdf env itself is found, but not the mupdf that it
  // would run, so DirectOpening gives no start and PlanOpening falls through to the entry with a
  // notice.
  fake::State().posix.missingPrograms = {"mupdf", "/usr/bin/flatpak"};
  const fake::RunResult result =
      fake::Run(kHost, {"pdfjump", "-p", "2", "e.pdf", "f.pdf"});
  EXPECT_EQ(result.output,
            "Page: 2\n"
            "Jump to page or destination not supported by MuPDF: opening "
            "'e.pdf' only\n"
            "Jump to page or destination not supported by Evince: opening "
            "'f.pdf' only\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(fake::State().posix.startedArguments.empty());
  EXPECT_EQ(EntryOpens(), (std::vector<std::vector<std::string>>{
                              {"envmupdf.desktop", "e.pdf"},
                              {"org.gnome.Evince.desktop", "f.pdf"}}));
}

TEST_F(PosixRunTest, WaitsOnAStartedViewerOnly) {
  // The display is asked before a start, so that the window with the keyboard is noted while it
  // still has it. For evince the bus is tried first and, with no answer, the viewer is started
  // plainly and waited for; gimp, of no family, goes straight to its entry. Both waits are bounded
  // by 3000 ms.
  fake::Run(kHost, {"pdfjump", "-p", "3", "a.pdf", "c.pdf"});
  EXPECT_EQ(
      fake::State().calls,
      (std::vector<std::string>{
          "FindAssociatedExecutable a.pdf", "ReadDesktopEntry evince.desktop",
          "FindProgram evince", "ConnectDisplay", "ConnectSessionBus 500",
          "StartViewerWithArguments /usr/bin/evince", "WaitForProcess 100 3000",
          "FindAssociatedExecutable c.pdf", "ReadDesktopEntry gimp.desktop",
          "ConnectDisplay", "OpenWithDesktopEntry gimp.desktop c.pdf",
          "WaitForProcess 100 3000"}));
  // No process: nothing started, or an entry that D-Bus starts.
  SetUp();
  // A start that hands back 0 has no process to wait for, so both WaitForProcess calls are gone.
  // The status stays 0, for OpenDocument reports success for a plan that is no refusal, whatever
  // the start came to.
  fake::State().nextProcess = 0;
  const fake::RunResult result =
      fake::Run(kHost, {"pdfjump", "a.pdf", "c.pdf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      fake::State().calls,
      (std::vector<std::string>{
          "FindAssociatedExecutable a.pdf", "ReadDesktopEntry evince.desktop",
          "FindProgram evince", "ConnectDisplay", "ConnectSessionBus 500",
          "StartViewerWithArguments /usr/bin/evince",
          "FindAssociatedExecutable c.pdf", "ReadDesktopEntry gimp.desktop",
          "ConnectDisplay", "OpenWithDesktopEntry gimp.desktop c.pdf"}));
}

// Nothing on Linux keeps a shown document from being written: each entry,
// driven or not, gets the same line, and nothing is started or opened.
TEST_F(PosixRunTest, CloseNamesTheEntryAndSendsNothing) {
  // g.pdf gets the line too, although opening it would be refused, because CloseDocument reads
  // only the entry's name and plans no start. The missing document does not end the run, but
  // notes.txt does: the last a.pdf prints nothing.
  const fake::RunResult result =
      fake::Run(kHost, {"pdfjump", "-d", "intro", "-c", "a.pdf", "-c", "d.pdf",
                        "-c", "g.pdf", "-c", "h.pdf", "-c", "nothing.pdf", "-c",
                        "notes.txt", "-c", "a.pdf"});
  EXPECT_EQ(result.output,
            "Dest: intro\n"
            "Document Viewer does not lock documents: nothing to close for "
            "'a.pdf'\n"
            "myviewer.desktop does not lock documents: nothing to close for "
            "'d.pdf'\n"
            "Runs It does not lock documents: nothing to close for 'g.pdf'\n"
            "Adobe Reader does not lock documents: nothing to close for "
            "'h.pdf'\n"
            "'nothing.pdf' not found or no PDF viewer installed.\n"
            "Not a PDF file: 'notes.txt'\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(fake::State().posix.startedArguments.empty());
  EXPECT_TRUE(EntryOpens().empty());
}

// Each family started with the command in its form, the others saying once
// a run that they take none, and a command a viewer cannot carry left out
// with the jump going on.
TEST_F(PosixRunTest, EditorCommandInEachViewersForm) {
  const std::string none =
      " takes no editor command from pdfjump; set it in the viewer\n";
  // Said for each document, unlike a viewer that takes none.
  const std::string notCarried =
      "Inverse search: editor command not handed to zathura (text holding "
      "'%{line}', which zathura replaces); opening without it\n";
  // The command's %f and %l become %{input} and %{line} for zathura and stay as they are for
  // okular. In 'ed %%{line} %f' the doubled percent sign stands for one literal sign, so the text
  // would hold %{line}, which zathura replaces: its command is left out, with a line for each
  // document, while okular gets the text with the sign still doubled. An invalid command is
  // reported in place of the Editor line, and the document opens without one.
  const PosixRunCase cases[] = {
      {{"-e", "ed %f %l", "-p", "3", "b.pdf", "o.pdf"},
       "Editor: ed %f %l\nPage: 3\n",
       0,
       {{"/usr/bin/zathura", "-x", "'ed' %{input} %{line}", "-P", "3", "b.pdf"},
        {"/usr/bin/okular", "--editor-cmd", "'ed' %f %l", "-p", "3", "o.pdf"}},
       {}},
      {{"-e", "ed %f", "a.pdf", "c.pdf", "a.pdf", "f.pdf", "b.pdf"},
       "Editor: ed %f\nInverse search: evince" + none +
           "Inverse search: GNU Image Manipulation Program" + none +
           "Inverse search: evince in flatpak" + none,
       0,
       {{"/usr/bin/evince", "a.pdf"},
        {"/usr/bin/evince", "a.pdf"},
        Then(kFlatpakEvinceRun, {"@@u", "/home/me/docs/f.pdf", "@@"}),
        {"/usr/bin/zathura", "-x", "'ed' %{input}", "b.pdf"}},
       {{"gimp.desktop", "c.pdf"}}},
      {{"-e", "ed %%{line} %f", "-p", "2", "b.pdf", "o.pdf", "b.pdf"},
       "Editor: ed %%{line} %f\nPage: 2\n" + notCarried + notCarried,
       0,
       {{"/usr/bin/zathura", "-P", "2", "b.pdf"},
        {"/usr/bin/okular", "--editor-cmd", "'ed' '%%{line}' %f", "-p", "2",
         "o.pdf"},
        {"/usr/bin/zathura", "-P", "2", "b.pdf"}},
       {}},
      {{"-e", "ed | tee", "b.pdf"},
       "Invalid editor command (an unquoted '|', which only a shell reads): "
       "ed | tee\n",
       0,
       {{"/usr/bin/zathura", "b.pdf"}},
       {}},
  };
  for (const PosixRunCase& c : cases) {
    SetUp();
    Entry("o.pdf", "okular.desktop", "Okular", "okular %U");
    ExpectRun(c);
  }
}
}  // namespace
