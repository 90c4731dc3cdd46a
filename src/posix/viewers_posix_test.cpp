#include "viewers_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "command_line_win32.h"
#include "fake_platform.h"
#include "flatpak_entries.h"
#include "opening_posix.h"
#include "options.h"
#include "run_limits.h"
#include "shell_words.h"
#include "viewers_win32.h"

namespace {

using namespace posix;
using fake::Request;

struct ClassifyCase {
  const char* viewerPath;
  ViewerFamily posix;
  win32::ViewerFamily windows;
};

TEST(ClassifyViewer, GoesByTheBaseNameOnly) {
  const ClassifyCase cases[] = {
      {"/usr/bin/evince", ViewerEvince, win32::ViewerAcrobat},
      {"/usr/bin/atril", ViewerEvince, win32::ViewerAcrobat},
      {"/usr/bin/xreader", ViewerEvince, win32::ViewerAcrobat},
      {"/usr/bin/okular", ViewerOkular, win32::ViewerAcrobat},
      {"/usr/bin/zathura", ViewerZathura, win32::ViewerAcrobat},
      {"/usr/bin/mupdf", ViewerMuPdf, win32::ViewerAcrobat},
      {"/usr/bin/mupdf-gl", ViewerMuPdf, win32::ViewerAcrobat},
      {"/usr/lib/mupdf/mupdf-x11", ViewerMuPdf, win32::ViewerAcrobat},
      {"/usr/bin/xpdf", ViewerXpdf, win32::ViewerAcrobat},
      {"/usr/bin/xpdf.real", ViewerXpdf, win32::ViewerAcrobat},
      {"/usr/bin/qpdfview", ViewerQpdfview, win32::ViewerAcrobat},
      {"/usr/bin/papers", ViewerPapers, win32::ViewerAcrobat},
      {"/usr/bin/sioyek", ViewerSioyek, win32::ViewerAcrobat},
      {"C:\\Program Files\\sioyek\\sioyek.exe", ViewerOther,
       win32::ViewerSioyek},
      {"evince", ViewerEvince, win32::ViewerAcrobat},
      {"/usr/bin/firefox", ViewerBrowser, win32::ViewerAcrobat},
      {"/usr/lib/firefox-esr/firefox-esr", ViewerBrowser, win32::ViewerAcrobat},
      {"/usr/bin/chromium", ViewerBrowser, win32::ViewerAcrobat},
      {"/usr/bin/chromium-browser", ViewerBrowser, win32::ViewerAcrobat},
      {"/usr/bin/google-chrome", ViewerBrowser, win32::ViewerAcrobat},
      {"/usr/bin/google-chrome-stable", ViewerBrowser, win32::ViewerAcrobat},
      {"/usr/bin/microsoft-edge", ViewerBrowser, win32::ViewerAcrobat},
      {"/usr/bin/brave-browser", ViewerBrowser, win32::ViewerAcrobat},
      {"/usr/bin/Firefox", ViewerOther, win32::ViewerAcrobat},
      {"/usr/bin/firefox.exe", ViewerOther, win32::ViewerBrowser},
      {"/usr/bin/chrome", ViewerOther, win32::ViewerAcrobat},
      // A directory's name does not count, whatever it holds.
      {"/opt/evince/bin/zathura", ViewerZathura, win32::ViewerAcrobat},
      {"/opt/okular/bin/viewer", ViewerOther, win32::ViewerAcrobat},
      {"/usr/bin/evince-previewer", ViewerOther, win32::ViewerAcrobat},
      {"/usr/bin/Evince", ViewerOther, win32::ViewerAcrobat},
      {"/usr/bin/okular5", ViewerOther, win32::ViewerAcrobat},
      {"/usr/bin/xpdf.sh", ViewerOther, win32::ViewerAcrobat},
      {"/usr/bin/evince/", ViewerOther, win32::ViewerAcrobat},
      {"/usr/bin/xdg-open", ViewerOther, win32::ViewerAcrobat},
      {"", ViewerOther, win32::ViewerAcrobat},
      // The Windows rows never apply on POSIX, nor POSIX names on Windows.
      {"/opt/SumatraPDF/SumatraPDF", ViewerOther, win32::ViewerSumatra},
      {"/opt/Foxit/FoxitReader", ViewerOther, win32::ViewerFoxit},
      {"/opt/Adobe/Reader 11.0/bin/acroread", ViewerOther,
       win32::ViewerAcrobat},
      {"C:\\Program Files\\okular\\bin\\okular.exe", ViewerOther,
       win32::ViewerAcrobat},
  };
  for (const ClassifyCase& c : cases) {
    SCOPED_TRACE(c.viewerPath);
    EXPECT_EQ(posix::ClassifyViewer(c.viewerPath), c.posix);
    for (const win32::ViewerRelease release :
         {win32::ReleaseCurrent, win32::ReleaseEarlier}) {
      EXPECT_EQ(win32::ClassifyViewer(c.viewerPath, release).family, c.windows);
    }
  }
}

// The program, then its arguments.
std::vector<std::string> Started(const ViewerArguments& start) {
  std::vector<std::string> got{start.program};
  got.insert(got.end(), start.arguments.begin(), start.arguments.end());
  return got;
}

struct StartCase {
  ViewerFamily family;
  const char* viewerPath;
  std::int32_t page;
  const char* pageText;
  const char* destination;
  std::vector<std::string> started;  // the program, then its arguments
};

TEST(BuildViewerArguments, EachPosixFamilyGetsItsArgumentVector) {
  const StartCase cases[] = {
      {ViewerEvince,
       "/usr/bin/evince",
       0,
       "",
       "",
       {"/usr/bin/evince", "a.pdf"}},
      // The page goes in as its number; -p would be a page label.
      {ViewerEvince,
       "/usr/bin/evince",
       12,
       "012abc",
       "",
       {"/usr/bin/evince", "-i", "12", "a.pdf"}},
      {ViewerEvince,
       "/usr/bin/atril",
       0,
       "",
       "Chapter 5",
       {"/usr/bin/atril", "-n", "Chapter 5", "a.pdf"}},
      {ViewerEvince,
       "/usr/bin/xreader",
       4,
       "4",
       "",
       {"/usr/bin/xreader", "-i", "4", "a.pdf"}},
      {ViewerEvince,
       "/usr/bin/xreader",
       0,
       "",
       "Chapter 5",
       {"/usr/bin/xreader", "-n", "Chapter 5", "a.pdf"}},
      {ViewerEvince,
       "/usr/bin/xreader",
       0,
       "",
       "",
       {"/usr/bin/xreader", "a.pdf"}},
      // A page wins over a destination.
      {ViewerEvince,
       "/usr/bin/evince",
       3,
       "3",
       "intro",
       {"/usr/bin/evince", "-i", "3", "a.pdf"}},
      // A page of 0 or less is no page.
      {ViewerEvince,
       "/usr/bin/evince",
       0,
       "0",
       "intro",
       {"/usr/bin/evince", "-n", "intro", "a.pdf"}},
      {ViewerEvince,
       "/usr/bin/evince",
       -5,
       "4294967291",
       "",
       {"/usr/bin/evince", "a.pdf"}},
      {ViewerOkular,
       "/usr/bin/okular",
       7,
       "7",
       "",
       {"/usr/bin/okular", "-p", "7", "a.pdf"}},
      {ViewerOkular,
       "/usr/bin/okular",
       0,
       "",
       "Chapter 5",
       {"/usr/bin/okular", "a.pdf#Chapter 5"}},
      {ViewerOkular,
       "/usr/bin/okular",
       0,
       "",
       "4abc",
       {"/usr/bin/okular", "a.pdf#4abc"}},
      {ViewerOkular,
       "/usr/bin/okular",
       0,
       "",
       "2.0",
       {"/usr/bin/okular", "a.pdf#2.0"}},
      {ViewerOkular,
       "/usr/bin/okular",
       0,
       "",
       "-",
       {"/usr/bin/okular", "a.pdf#-"}},
      {ViewerZathura,
       "/usr/bin/zathura",
       4,
       "4",
       "",
       {"/usr/bin/zathura", "-P", "4", "a.pdf"}},
      {ViewerZathura,
       "/usr/bin/zathura",
       2,
       "2",
       "intro",
       {"/usr/bin/zathura", "-P", "2", "a.pdf"}},
      {ViewerSioyek,
       "/usr/bin/sioyek",
       0,
       "",
       "",
       {"/usr/bin/sioyek", "--reuse-window", "a.pdf"}},
      {ViewerSioyek,
       "/usr/bin/sioyek",
       9,
       "09x",
       "intro",
       {"/usr/bin/sioyek", "--reuse-window", "--page", "9", "a.pdf"}},
      {ViewerMuPdf, "/usr/bin/mupdf", 0, "", "", {"/usr/bin/mupdf", "a.pdf"}},
      {ViewerMuPdf,
       "/opt/m/mupdf-gl",
       0,
       "",
       "intro",
       {"/opt/m/mupdf-gl", "a.pdf", "intro"}},
      {ViewerXpdf,
       "/usr/bin/xpdf.real",
       0,
       "",
       "2",
       {"/usr/bin/xpdf.real", "a.pdf", "+2"}},
      {ViewerQpdfview,
       "/usr/bin/qpdfview",
       0,
       "",
       "",
       {"/usr/bin/qpdfview", "a.pdf"}},
      {ViewerQpdfview,
       "/usr/bin/qpdfview",
       5,
       "05",
       "",
       {"/usr/bin/qpdfview", "a.pdf#5"}},
      // -p would be a page label, as in evince.
      {ViewerPapers,
       "/usr/bin/papers",
       5,
       "05",
       "",
       {"/usr/bin/papers", "-i", "5", "a.pdf"}},
      {ViewerPapers,
       "/usr/bin/papers",
       0,
       "",
       "Chapter 5",
       {"/usr/bin/papers", "-n", "Chapter 5", "a.pdf"}},
      {ViewerPapers,
       "/usr/bin/papers",
       0,
       "",
       "",
       {"/usr/bin/papers", "a.pdf"}},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(std::string(c.viewerPath) + " page " + c.pageText + " dest " +
                 c.destination);
    fake::Reset();
    const ViewerArguments result = BuildViewerArguments(
        c.family, Request(c.page, c.pageText, c.destination), "a.pdf",
        c.viewerPath);
    EXPECT_EQ(result.refusal, std::nullopt);
    EXPECT_EQ(Started(result), c.started);
    // The document's own element, unless it is joined to another value.
    std::size_t alone = kNoDocumentArgument;
    for (std::size_t i = 0; i < result.arguments.size(); ++i) {
      if (result.arguments[i] == "a.pdf") alone = i;
    }
    EXPECT_EQ(result.document, alone);
  }
}

struct RefusalCase {
  ViewerFamily family;
  const char* viewerPath;
  const char* destination;
  const char* refusal;
};

TEST(BuildViewerArguments, RefusesWhatTheViewerWouldMisread) {
  const char* okularPageRefusal =
      "Destination that reads as a page number cannot be sent to okular: "
      "'a.pdf' not opened\n";
  const RefusalCase cases[] = {
      {ViewerOkular, "/usr/bin/okular", "x#y",
       "Destination with '#' cannot be sent to okular: 'a.pdf' not opened\n"},
      // okular reads these as page numbers.
      {ViewerOkular, "/usr/bin/okular", "2", okularPageRefusal},
      {ViewerOkular, "/usr/bin/okular", " -2 ", okularPageRefusal},
      {ViewerOkular, "/usr/bin/okular", "+2", okularPageRefusal},
      {ViewerZathura, "/usr/bin/zathura", "intro",
       "Jump to destination not supported by zathura\n"},
      {ViewerMuPdf, "/usr/lib/mupdf/mupdf-x11", "intro",
       "Jump to destination not supported by mupdf-x11\n"},
      {ViewerQpdfview, "/usr/bin/qpdfview", "intro",
       "Jump to destination not supported by qpdfview\n"},
      {ViewerSioyek, "/usr/bin/sioyek", "intro",
       "Jump to destination not supported by sioyek\n"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(std::string(c.viewerPath) + " dest " + c.destination);
    fake::Reset();
    const ViewerArguments result = BuildViewerArguments(
        c.family, Request(0, "", c.destination), "a.pdf", c.viewerPath);
    EXPECT_EQ(result.refusal, fake::Optional(c.refusal));
    EXPECT_TRUE(result.arguments.empty());
  }
}

// mupdf takes a name only in its OpenGL build, and Debian's xpdf wrapper
// would split one: both look for the program beside the viewer.
struct CompanionCase {
  ViewerFamily family;
  const char* viewerPath;
  const char* executable;  // what IsExecutableFile finds
  std::int32_t page;
  const char* destination;
  std::vector<std::string> started;  // empty: refused with `refusal`
  const char* refusal;
};

TEST(BuildViewerArguments, CompanionProgramsBesideTheViewer) {
  const CompanionCase cases[] = {
      {ViewerMuPdf,
       "/usr/bin/mupdf",
       "/usr/bin/mupdf-gl",
       3,
       "",
       {"/usr/bin/mupdf", "a.pdf", "3"},
       ""},
      {ViewerMuPdf,
       "/usr/bin/mupdf",
       "/usr/bin/mupdf-gl",
       0,
       "Chapter 5",
       {"/usr/bin/mupdf-gl", "a.pdf", "Chapter 5"},
       ""},
      {ViewerMuPdf,
       "/usr/bin/mupdf",
       "/opt/mupdf-gl",
       0,
       "Chapter 5",
       {},
       "Jump to destination not supported by mupdf\n"},
      {ViewerMuPdf,
       "/usr/bin/mupdf",
       "/usr/bin/mupdf-gl",
       0,
       "02",
       {},
       "Destination that reads as a page number cannot be sent to mupdf-gl: "
       "'a.pdf' not opened\n"},
      {ViewerXpdf,
       "/usr/bin/xpdf",
       "/usr/bin/xpdf.real",
       0,
       "",
       {"/usr/bin/xpdf", "a.pdf"},
       ""},
      {ViewerXpdf,
       "/usr/bin/xpdf",
       "/usr/bin/xpdf.real",
       9,
       "",
       {"/usr/bin/xpdf", "a.pdf", "9"},
       ""},
      // Past the wrapper, which would split the name at its blanks.
      {ViewerXpdf,
       "/usr/bin/xpdf",
       "/usr/bin/xpdf.real",
       0,
       "Chapter 5",
       {"/usr/bin/xpdf.real", "a.pdf", "+Chapter 5"},
       ""},
      // Where xpdf is the program itself.
      {ViewerXpdf,
       "/usr/local/bin/xpdf",
       "/usr/bin/xpdf.real",
       0,
       "Chapter 5",
       {"/usr/local/bin/xpdf", "a.pdf", "+Chapter 5"},
       ""},
      // A viewer named without a directory (inside flatpak) has none, not
      // one in the working directory.
      {ViewerMuPdf,
       "mupdf",
       "mupdf-gl",
       0,
       "Chapter 5",
       {},
       "Jump to destination not supported by mupdf\n"},
      {ViewerXpdf,
       "xpdf",
       "xpdf.real",
       0,
       "Chapter 5",
       {"xpdf", "a.pdf", "+Chapter 5"},
       ""},
  };
  for (const CompanionCase& c : cases) {
    SCOPED_TRACE(std::string(c.viewerPath) + " dest " + c.destination);
    fake::Reset();
    fake::State().posix.executables.insert(c.executable);
    const ViewerArguments result = BuildViewerArguments(
        c.family, Request(c.page, c.destination), "a.pdf", c.viewerPath);
    EXPECT_EQ(result.refusal, fake::Optional(c.refusal));
    if (c.started.empty()) {
      EXPECT_TRUE(result.arguments.empty());
    } else {
      EXPECT_EQ(Started(result), c.started);
    }
  }
}

// No shell and no quoting: a value is one element, byte for byte.
TEST(BuildViewerArguments, ValuesArriveWhole) {
  const std::string values[] = {
      "two words", "-x",          "--page-index=2", "say \"hi\"", "it's",
      "tab\there", "new\nline",   "$(reboot)",      "*",          "a\\b\\",
      "  ",        "\xe9t\xe9 5", "+intro",         "x;y|z&",     "%U",
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    fake::Reset();
    fake::State().posix.executables = {"/usr/bin/mupdf-gl",
                                       "/usr/bin/xpdf.real"};
    const std::string path = "/home/me/my " + value + ".pdf";
    const OpenRequest request = Request(0, "", value);
    EXPECT_EQ(
        BuildViewerArguments(ViewerEvince, request, path, "/usr/bin/evince")
            .arguments,
        (std::vector<std::string>{"-n", value, path}));
    EXPECT_EQ(
        BuildViewerArguments(ViewerOkular, request, path, "/usr/bin/okular")
            .arguments,
        (std::vector<std::string>{path + "#" + value}));
    EXPECT_EQ(BuildViewerArguments(ViewerMuPdf, request, path, "/usr/bin/mupdf")
                  .arguments,
              (std::vector<std::string>{path, value}));
    EXPECT_EQ(BuildViewerArguments(ViewerXpdf, request, path, "/usr/bin/xpdf")
                  .arguments,
              (std::vector<std::string>{path, "+" + value}));
    EXPECT_EQ(BuildViewerArguments(ViewerZathura, Request(8, value, ""), path,
                                   "/usr/bin/zathura")
                  .arguments,
              (std::vector<std::string>{"-P", "8", path}));
  }
}

// The longest values that a run lets through arrive whole: each is its own
// element, and okular's joined one holds both.
TEST(BuildViewerArguments, LongestValuesAreNeverCut) {
  const std::string path = "/" + std::string(kMaxPathLength - 5, 'p') + ".pdf";
  const std::string destination(kMaxDestinationLength, 'd');
  const OpenRequest request = Request(0, "", destination);
  const ViewerArguments okular =
      BuildViewerArguments(ViewerOkular, request, path, "/usr/bin/okular");
  ASSERT_EQ(okular.refusal, std::nullopt);
  EXPECT_EQ(okular.arguments,
            (std::vector<std::string>{path + "#" + destination}));
  const ViewerArguments evince =
      BuildViewerArguments(ViewerEvince, request, path, "/usr/bin/evince");
  EXPECT_EQ(evince.arguments,
            (std::vector<std::string>{"-n", destination, path}));
}

TEST(BuildViewerArguments, BrowserGetsTheAbsoluteFileUrlAlone) {
  struct Case {
    const char* workingDirectory;
    const char* documentPath;
    std::int32_t page;
    const char* destination;
    const char* url;
  } cases[] = {
      {"/home/me/", "a.pdf", 0, "", "file:///home/me/a.pdf"},
      {"/home/me/", "a.pdf", 3, "intro", "file:///home/me/a.pdf#page=3"},
      {"/home/me/", "a.pdf", 0, "sec2", "file:///home/me/a.pdf#nameddest=sec2"},
      {"/home/Ana L\xc3\xad/", "my doc #1 100%41;?.pdf", 0, "Chapter 5",
       "file:///home/Ana%20L%C3%AD/my%20doc%20%231%20100%2541%3B%3F.pdf"
       "#nameddest=Chapter%205"},
      {"", "/srv/a.pdf", 0, "a+b&c=d#e",
       "file:///srv/a.pdf#nameddest=a%2Bb%26c%3Dd%23e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    fake::Reset();
    fake::State().workingDirectory = c.workingDirectory;
    const ViewerArguments result =
        BuildViewerArguments(ViewerBrowser, Request(c.page, c.destination),
                             c.documentPath, "/usr/bin/chromium");
    EXPECT_EQ(result.refusal, std::nullopt);
    EXPECT_EQ(Started(result),
              (std::vector<std::string>{"/usr/bin/chromium", c.url}));
  }
  // No absolute path, or one that is not: nothing starts.
  for (const bool succeeds : {false, true}) {
    fake::Reset();
    fake::State().absolutePathSucceeds = succeeds;
    fake::State().workingDirectory = "";
    const ViewerArguments result = BuildViewerArguments(
        ViewerBrowser, Request(2, ""), "a.pdf", "/usr/bin/firefox");
    EXPECT_EQ(result.refusal, "No absolute path for 'a.pdf': not opened\n");
    EXPECT_TRUE(result.program.empty());
  }
}

class PosixRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    Entry("a.pdf", "evince.desktop", "Document Viewer", "evince %U");
    Entry("b.pdf", "zathura.desktop", "Zathura", "zathura %U");
    Entry("c.pdf", "gimp.desktop", "GNU Image Manipulation Program",
          "gimp-2.10 %U");
    Entry("d.pdf", "myviewer.desktop", "", "sh -c 'mupdf \"$1\"' sh %f");
    Entry("e.pdf", "envmupdf.desktop", "MuPDF", "env VAR=1 mupdf %f");
    Entry("f.pdf", "org.gnome.Evince.desktop", "Evince", kFlatpakEvince);
    Entry("/x/f.pdf", "org.gnome.Evince.desktop", "Evince", kFlatpakEvince);
    Entry("g.pdf", "runs.desktop", "Runs It", "sh %f");
    Entry("h.pdf", "acroread.desktop", "Adobe Reader",
          "'/opt/Adobe/Reader 11.0/bin/acroread' %U");
    Entry("i.pdf", "firefox-esr.desktop", "Firefox ESR",
          "/usr/lib/firefox-esr/firefox-esr %u");
    Entry("notes.txt", "gedit.desktop", "Text Editor", "gedit %U");
  }
  static void Entry(const std::string& document, const std::string& id,
                    const std::string& name, const std::string& exec) {
    fake::State().associations[document] = id;
    fake::State().posix.entries[id] = {name, exec};
  }
  static std::vector<std::vector<std::string>> EntryOpens() {
    std::vector<std::vector<std::string>> opens;
    for (const auto& open : fake::State().posix.entryOpens) {
      opens.push_back({open.desktopId, open.documentPath});
    }
    return opens;
  }
};

struct PosixRunCase {
  std::vector<std::string> arguments;  // after the program's name
  std::string output;
  int status;
  std::vector<std::vector<std::string>> started;
  std::vector<std::vector<std::string>> opened;  // desktop id, document
};

TEST_F(PosixRunTest, OneRunOnAPosixDesktop) {
  auto inFlatpak = [](const std::vector<std::string>& tail) {
    return Then(kFlatpakEvinceRun, tail);
  };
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
    std::vector<std::string> arguments{"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(testing::PrintToString(arguments));
    const fake::RunResult result = fake::Run(kHost, arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(fake::State().posix.startedArguments, c.started);
    EXPECT_EQ(EntryOpens(), c.opened);
    for (const std::string& call : fake::State().calls) {
      EXPECT_NE(call.rfind("Dde", 0), 0u) << call;
      EXPECT_NE(call.rfind("StartViewer ", 0), 0u) << call;
    }
  }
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
    std::vector<std::string> expected = c.started;
    for (std::string& argument : expected) {
      if (argument.empty()) argument = document_;
      if (argument[0] == '#') argument = "file://" + document_ + argument;
    }
    ASSERT_EQ(fake::State().posix.startedArguments.size(), 1u);
    EXPECT_EQ(fake::State().posix.startedArguments[0], expected);
    ASSERT_TRUE(fake::WriteFile(document_, kPdf));
  }
}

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
  const char* zathura =
      "flatpak run --file-forwarding org.pwmt.zathura @@ %f @@";
  const char* mupdf =
      "flatpak run --command=mupdf --file-forwarding com.example.MuPDF @@ %f "
      "@@";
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
  fake::Run(kHost, {"pdfjump", "-p", "3", "a.pdf", "c.pdf"});
  EXPECT_EQ(
      fake::State().calls,
      (std::vector<std::string>{
          "FindAssociatedExecutable a.pdf", "ReadDesktopEntry evince.desktop",
          "FindProgram evince", "ConnectSessionBus 500",
          "StartViewerWithArguments /usr/bin/evince", "WaitForProcess 100 3000",
          "FindAssociatedExecutable c.pdf", "ReadDesktopEntry gimp.desktop",
          "OpenWithDesktopEntry gimp.desktop c.pdf",
          "WaitForProcess 100 3000"}));
  // No process: nothing started, or an entry that D-Bus starts.
  SetUp();
  fake::State().nextProcess = 0;
  const fake::RunResult result =
      fake::Run(kHost, {"pdfjump", "a.pdf", "c.pdf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      fake::State().calls,
      (std::vector<std::string>{
          "FindAssociatedExecutable a.pdf", "ReadDesktopEntry evince.desktop",
          "FindProgram evince", "ConnectSessionBus 500",
          "StartViewerWithArguments /usr/bin/evince",
          "FindAssociatedExecutable c.pdf", "ReadDesktopEntry gimp.desktop",
          "OpenWithDesktopEntry gimp.desktop c.pdf"}));
}

}  // namespace

namespace {

// Nothing on Linux keeps a shown document from being written: each entry,
// driven or not, gets the same line, and nothing is started or opened.
TEST_F(PosixRunTest, CloseNamesTheEntryAndSendsNothing) {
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

namespace inverse_search {

// The source the tests' viewers find: blanks, both quotes, a %, and what a
// shell would expand, and zathura's own name for the line.
const char kSource[] = "/home/me/my docs/it's \"a\" 50% $x `y` %{line}.tex";

EditorCommand Parsed(const std::string& text) {
  EditorCommand command;
  std::string why;
  EXPECT_TRUE(ParseEditorCommand(text, EditorSyntaxPosix, command, why))
      << text << ": " << why;
  return command;
}

std::string Replaced(std::string text, const std::string& name,
                     const std::string& value) {
  for (std::size_t at = text.find(name); at != std::string::npos;
       at = text.find(name, at + value.size())) {
    text.replace(at, name.size(), value);
  }
  return text;
}

// zathura: GLib's shell words, then the line, the column and the input put
// into each word in that order.
std::vector<std::string> AsZathuraRunsIt(const std::string& command) {
  std::vector<std::string> words = SplitShellWords(command);
  for (std::string& word : words) {
    word = Replaced(word, "%{line}", "42");
    word = Replaced(word, "%{column}", "0");
    word = Replaced(word, "%{input}", kSource);
  }
  return words;
}

// okular: %f, %l and %% expanded where they stand, the path quoted for
// its place (plain or inside single quotes), then the shell's words.
std::vector<std::string> AsOkularRunsIt(const std::string& command) {
  std::string expanded;
  bool single = false;
  std::string quoted = "'";
  for (const char c : std::string(kSource)) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  quoted += "'";
  for (std::size_t at = 0; at < command.size(); ++at) {
    const char c = command[at];
    if (!single && c == '\\' && at + 1 < command.size()) {
      expanded += command.substr(at++, 2);
      continue;
    }
    if (c == '\'') single = !single;
    if (c != '%' || at + 1 == command.size()) {
      expanded += c;
      continue;
    }
    const char next = command[++at];
    if (next == 'f') {
      expanded += single ? quoted.substr(1, quoted.size() - 2) : quoted;
    } else if (next == 'l') {
      expanded += "42";
    } else {
      expanded += next;
    }
  }
  return SplitShellWords(expanded);
}

struct FormCase {
  const char* command;              // as -e gives it
  std::vector<std::string> editor;  // what the editor is started with
};

TEST(InverseSearch, ZathuraAndOkularRunTheCommandAsGiven) {
  const std::string source = kSource;
  const FormCase cases[] = {
      {"emacsclient +%l %f", {"emacsclient", "+42", source}},
      {"nvim --headless -c \"VimtexInverseSearch %l '%f'\"",
       {"nvim", "--headless", "-c", "VimtexInverseSearch 42 '" + source + "'"}},
      {"'/opt/my editor/ed' --line=%l \"%f\" 100%% ''",
       {"/opt/my editor/ed", "--line=42", source, "100%", ""}},
      {"ed \\$HOME 'it'\\''s' \"a\\\"b\" %f:%l:%%x",
       {"ed", "$HOME", "it's", "a\"b", source + ":42:%x"}},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.command);
    const EditorArguments zathura =
        BuildEditorArguments(ViewerZathura, Parsed(c.command));
    const EditorArguments okular =
        BuildEditorArguments(ViewerOkular, Parsed(c.command));
    EXPECT_EQ(zathura.refusal, std::nullopt);
    EXPECT_EQ(okular.refusal, std::nullopt);
    ASSERT_EQ(zathura.arguments.size(), 2u);
    ASSERT_EQ(okular.arguments.size(), 2u);
    EXPECT_EQ(zathura.arguments[0], "-x");
    EXPECT_EQ(okular.arguments[0], "--editor-cmd");
    EXPECT_EQ(AsZathuraRunsIt(zathura.arguments[1]), c.editor);
    EXPECT_EQ(AsOkularRunsIt(okular.arguments[1]), c.editor);
  }
  // The forms themselves, for the README's examples.
  EXPECT_EQ(
      BuildEditorArguments(ViewerZathura, Parsed("emacsclient +%l %f"))
          .arguments,
      (std::vector<std::string>{"-x", "'emacsclient' '+'%{line} %{input}"}));
  EXPECT_EQ(
      BuildEditorArguments(ViewerOkular, Parsed("emacsclient +%l %f"))
          .arguments,
      (std::vector<std::string>{"--editor-cmd", "'emacsclient' '+'%l %f"}));
}

TEST(InverseSearch, ZathuraRefusesTextItWouldReplace) {
  for (const char* command :
       {"ed %%{line}", "ed '%%{input}'", "ed x%%{column}y %f"}) {
    SCOPED_TRACE(command);
    const EditorArguments zathura =
        BuildEditorArguments(ViewerZathura, Parsed(command));
    ASSERT_TRUE(zathura.refusal.has_value());
    EXPECT_NE(zathura.refusal->find("which zathura replaces"),
              std::string::npos);
    EXPECT_TRUE(zathura.arguments.empty());
    // okular has no such names.
    EXPECT_EQ(BuildEditorArguments(ViewerOkular, Parsed(command)).refusal,
              std::nullopt);
  }
}

// sioyek's switch, after its program; its form is sioyek_command's.
TEST(InverseSearch, SioyekTakesItsInverseSearchSwitch) {
  const EditorArguments sioyek =
      BuildEditorArguments(ViewerSioyek, Parsed("emacsclient +%l %f"));
  EXPECT_EQ(sioyek.refusal, std::nullopt);
  EXPECT_EQ(sioyek.arguments,
            (std::vector<std::string>{"--inverse-search",
                                      "\"emacsclient\" \"+%2\" \"%1\""}));
  EXPECT_TRUE(
      BuildEditorArguments(ViewerSioyek, Parsed("ed %l5")).refusal.has_value());
}

TEST(InverseSearch, OnlyZathuraOkularAndSioyekTakeACommand) {
  for (int family = 0; family < kFamilyCount; ++family) {
    const auto f = static_cast<ViewerFamily>(family);
    SCOPED_TRACE(family);
    EXPECT_EQ(Can(AbilitiesOf(f), TakesEditor),
              f == ViewerZathura || f == ViewerOkular || f == ViewerSioyek);
    if (!Can(AbilitiesOf(f), TakesEditor)) {
      EXPECT_TRUE(BuildEditorArguments(f, Parsed("ed %f")).arguments.empty());
    }
  }
}

}  // namespace inverse_search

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
    std::vector<std::string> arguments{"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(testing::PrintToString(arguments));
    const fake::RunResult result = fake::Run(kHost, arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(fake::State().posix.startedArguments, c.started);
    EXPECT_EQ(EntryOpens(), c.opened);
  }
}

}  // namespace
