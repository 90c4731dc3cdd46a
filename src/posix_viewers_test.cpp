#include "posix_viewers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "windows_viewers.h"

namespace {

using fake::Request;

struct ClassifyCase {
  const char* viewerPath;
  PosixFamily posix;
  ViewerFamily windows;
};

TEST(ClassifyPosixViewer, GoesByTheBaseNameOnly) {
  const ClassifyCase cases[] = {
      {"/usr/bin/evince", ViewerEvince, ViewerAcrobat},
      {"/usr/bin/atril", ViewerEvince, ViewerAcrobat},
      {"/usr/bin/okular", ViewerOkular, ViewerAcrobat},
      {"/usr/bin/zathura", ViewerZathura, ViewerAcrobat},
      {"/usr/bin/mupdf", ViewerMuPdf, ViewerAcrobat},
      {"/usr/bin/mupdf-gl", ViewerMuPdf, ViewerAcrobat},
      {"/usr/lib/mupdf/mupdf-x11", ViewerMuPdf, ViewerAcrobat},
      {"/usr/bin/xpdf", ViewerXpdf, ViewerAcrobat},
      {"/usr/bin/xpdf.real", ViewerXpdf, ViewerAcrobat},
      {"/usr/bin/qpdfview", ViewerQpdfview, ViewerAcrobat},
      {"evince", ViewerEvince, ViewerAcrobat},
      {"/usr/bin/firefox", ViewerBrowserPosix, ViewerAcrobat},
      {"/usr/lib/firefox-esr/firefox-esr", ViewerBrowserPosix, ViewerAcrobat},
      {"/usr/bin/chromium", ViewerBrowserPosix, ViewerAcrobat},
      {"/usr/bin/chromium-browser", ViewerBrowserPosix, ViewerAcrobat},
      {"/usr/bin/google-chrome", ViewerBrowserPosix, ViewerAcrobat},
      {"/usr/bin/google-chrome-stable", ViewerBrowserPosix, ViewerAcrobat},
      {"/usr/bin/microsoft-edge", ViewerBrowserPosix, ViewerAcrobat},
      {"/usr/bin/brave-browser", ViewerBrowserPosix, ViewerAcrobat},
      {"/usr/bin/Firefox", ViewerOtherPosix, ViewerAcrobat},
      {"/usr/bin/firefox.exe", ViewerOtherPosix, ViewerBrowser},
      {"/usr/bin/chrome", ViewerOtherPosix, ViewerAcrobat},
      // A directory's name does not count, whatever it holds.
      {"/opt/evince/bin/zathura", ViewerZathura, ViewerAcrobat},
      {"/opt/okular/bin/viewer", ViewerOtherPosix, ViewerAcrobat},
      {"/usr/bin/evince-previewer", ViewerOtherPosix, ViewerAcrobat},
      {"/usr/bin/Evince", ViewerOtherPosix, ViewerAcrobat},
      {"/usr/bin/okular5", ViewerOtherPosix, ViewerAcrobat},
      {"/usr/bin/xpdf.sh", ViewerOtherPosix, ViewerAcrobat},
      {"/usr/bin/evince/", ViewerOtherPosix, ViewerAcrobat},
      {"/usr/bin/xdg-open", ViewerOtherPosix, ViewerAcrobat},
      {"", ViewerOtherPosix, ViewerAcrobat},
      // The Windows rows never apply on POSIX, nor POSIX names on Windows.
      {"/opt/SumatraPDF/SumatraPDF", ViewerOtherPosix, ViewerSumatra},
      {"/opt/Foxit/FoxitReader", ViewerOtherPosix, ViewerFoxit},
      {"/opt/Adobe/Reader 11.0/bin/acroread", ViewerOtherPosix, ViewerAcrobat},
      {"C:\\Program Files\\okular\\bin\\okular.exe", ViewerOtherPosix,
       ViewerAcrobat},
  };
  for (const ClassifyCase& c : cases) {
    SCOPED_TRACE(c.viewerPath);
    EXPECT_EQ(ClassifyPosixViewer(c.viewerPath), c.posix);
    for (const ViewerRelease release : {ReleaseCurrent, ReleaseEarlier}) {
      EXPECT_EQ(ClassifyViewerPath(c.viewerPath, release).family, c.windows);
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
  PosixFamily family;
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
      {ViewerOtherPosix,
       "/usr/bin/gimp",
       0,
       "",
       "",
       {"/usr/bin/gimp", "a.pdf"}},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(std::string(c.viewerPath) + " page " + c.pageText + " dest " +
                 c.destination);
    fake::Reset();
    const ViewerArguments result = BuildViewerArguments(
        c.family, Request(c.page, c.pageText, c.destination), "a.pdf",
        c.viewerPath);
    EXPECT_EQ(result.refusal, "");
    EXPECT_EQ(Started(result), c.started);
    EXPECT_EQ(result.notice, "");
  }
}

struct RefusalCase {
  PosixFamily family;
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
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(std::string(c.viewerPath) + " dest " + c.destination);
    fake::Reset();
    const ViewerArguments result = BuildViewerArguments(
        c.family, Request(0, "", c.destination), "a.pdf", c.viewerPath);
    EXPECT_EQ(result.refusal, c.refusal);
    EXPECT_TRUE(result.arguments.empty());
  }
}

// mupdf takes a name only in its OpenGL build, and Debian's xpdf wrapper
// would split one: both look for the program beside the viewer.
struct CompanionCase {
  PosixFamily family;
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
  };
  for (const CompanionCase& c : cases) {
    SCOPED_TRACE(std::string(c.viewerPath) + " dest " + c.destination);
    fake::Reset();
    fake::State().executables.insert(c.executable);
    const ViewerArguments result = BuildViewerArguments(
        c.family, Request(c.page, c.destination), "a.pdf", c.viewerPath);
    EXPECT_EQ(result.refusal, c.refusal);
    if (c.started.empty()) {
      EXPECT_TRUE(result.arguments.empty());
    } else {
      EXPECT_EQ(Started(result), c.started);
    }
  }
}

TEST(BuildViewerArguments, OtherViewersOpenTheDocumentOnlyAndSaySo) {
  const char* notice =
      "Jump to page or destination not supported by gimp: opening 'a.pdf' "
      "only\n";
  for (const OpenRequest& request : {Request(2, ""), Request(0, "intro")}) {
    const ViewerArguments result = BuildViewerArguments(
        ViewerOtherPosix, request, "a.pdf", "/usr/bin/gimp");
    EXPECT_EQ(Started(result),
              (std::vector<std::string>{"/usr/bin/gimp", "a.pdf"}));
    EXPECT_EQ(result.notice, notice);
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
    fake::State().executables = {"/usr/bin/mupdf-gl", "/usr/bin/xpdf.real"};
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

// The longest values still fit: each is its own element, and okular's joined
// one is at most 259 + 1 + 259 characters.
TEST(BuildViewerArguments, LongestValuesAreNeverCut) {
  const std::string path = "/" + std::string(254, 'p') + ".pdf";
  const std::string destination(259, 'd');
  const OpenRequest request = Request(0, "", destination);
  const ViewerArguments okular =
      BuildViewerArguments(ViewerOkular, request, path, "/usr/bin/okular");
  ASSERT_EQ(okular.refusal, "");
  EXPECT_EQ(okular.arguments,
            (std::vector<std::string>{path + "#" + destination}));
  EXPECT_EQ(okular.arguments[0].size(), kMaxCommandLength);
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
        BuildViewerArguments(ViewerBrowserPosix, Request(c.page, c.destination),
                             c.documentPath, "/usr/bin/chromium");
    EXPECT_EQ(result.refusal, "");
    EXPECT_EQ(Started(result),
              (std::vector<std::string>{"/usr/bin/chromium", c.url}));
    EXPECT_EQ(result.notice, "");
  }
  // No absolute path, or one that is not: nothing starts.
  for (const bool succeeds : {false, true}) {
    fake::Reset();
    fake::State().absolutePathSucceeds = succeeds;
    const ViewerArguments result = BuildViewerArguments(
        ViewerBrowserPosix, Request(2, ""), "a.pdf", "/usr/bin/firefox");
    EXPECT_EQ(result.refusal, "No absolute path for 'a.pdf': not opened\n");
    EXPECT_TRUE(result.program.empty());
  }
}

class PosixRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    auto& associations = fake::State().associations;
    associations["a.pdf"] = "/usr/bin/evince";
    associations["b.pdf"] = "/usr/bin/zathura";
    associations["c.pdf"] = "/usr/bin/gimp";
    associations["d.pdf"] = "/opt/Adobe/Reader 11.0/bin/acroread";
    associations["e.pdf"] = "/usr/lib/firefox-esr/firefox-esr";
    fake::State().workingDirectory = "/home/me/";
    associations["notes.txt"] = "/usr/bin/gedit";
  }
};

struct PosixRunCase {
  std::vector<std::string> arguments;  // after the program's name
  std::string output;
  int status;
  std::vector<std::vector<std::string>> started;
};

TEST_F(PosixRunTest, OneRunOnAPosixDesktop) {
  const PosixRunCase cases[] = {
      {{"-p", "3", "a.pdf"},
       "Page: 3\n",
       0,
       {{"/usr/bin/evince", "-i", "3", "a.pdf"}}},
      {{"-p", "3", "a.pdf", "nothing.pdf", "b.pdf"},
       "Page: 3\n'nothing.pdf' not found or no PDF viewer installed.\n",
       0,
       {{"/usr/bin/evince", "-i", "3", "a.pdf"},
        {"/usr/bin/zathura", "-P", "3", "b.pdf"}}},
      {{"a.pdf", "notes.txt", "b.pdf"},
       "Not a PDF file: 'notes.txt'\n",
       1,
       {{"/usr/bin/evince", "a.pdf"}}},
      {{"-d", "intro", "a.pdf", "b.pdf", "a.pdf"},
       "Dest: intro\nJump to destination not supported by zathura\n",
       1,
       {{"/usr/bin/evince", "-n", "intro", "a.pdf"}}},
      {{"-d", "intro", "c.pdf", "a.pdf"},
       "Dest: intro\nJump to page or destination not supported by gimp: "
       "opening 'c.pdf' only\n",
       0,
       {{"/usr/bin/gimp", "c.pdf"},
        {"/usr/bin/evince", "-n", "intro", "a.pdf"}}},
      // No DDE here: a path that names Reader is just another viewer.
      {{"-p", "2", "d.pdf"},
       "Page: 2\nJump to page or destination not supported by acroread: "
       "opening 'd.pdf' only\n",
       0,
       {{"/opt/Adobe/Reader 11.0/bin/acroread", "d.pdf"}}},
      {{"-p", "4", "e.pdf", "-p", "0", "-d", "Chapter 5", "e.pdf"},
       "Page: 4\nPage: 0\nDest: Chapter 5\n",
       0,
       {{"/usr/lib/firefox-esr/firefox-esr", "file:///home/me/e.pdf#page=4"},
        {"/usr/lib/firefox-esr/firefox-esr",
         "file:///home/me/e.pdf#nameddest=Chapter%205"}}},
  };
  for (const PosixRunCase& c : cases) {
    SetUp();
    std::vector<std::string> arguments{"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(testing::PrintToString(arguments));
    const fake::RunResult result = fake::Run(kPosixHost, arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(fake::State().startedArguments, c.started);
    for (const std::string& call : fake::State().calls) {
      EXPECT_NE(call.rfind("Dde", 0), 0u) << call;
      EXPECT_NE(call.rfind("StartViewer ", 0), 0u) << call;
    }
  }
}

TEST_F(PosixRunTest, WaitsOnAStartedViewerOnly) {
  fake::Run(kPosixHost, {"pdfjump", "-p", "3", "a.pdf"});
  EXPECT_EQ(fake::State().calls, (std::vector<std::string>{
                                     "FindAssociatedExecutable a.pdf",
                                     "StartViewerWithArguments /usr/bin/evince",
                                     "WaitForProcess 100 3000"}));
  SetUp();
  fake::State().nextProcess = 0;
  const fake::RunResult result =
      fake::Run(kPosixHost, {"pdfjump", "a.pdf", "b.pdf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      fake::State().calls,
      (std::vector<std::string>{"FindAssociatedExecutable a.pdf",
                                "StartViewerWithArguments /usr/bin/evince",
                                "FindAssociatedExecutable b.pdf",
                                "StartViewerWithArguments /usr/bin/zathura"}));
}

}  // namespace
