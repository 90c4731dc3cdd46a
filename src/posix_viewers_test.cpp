#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "opener.h"

namespace {

using fake::Request;

struct ClassifyCase {
  const char* viewerPath;
  ViewerFamily posix;
  ViewerFamily windows;
};

TEST(ClassifyViewerPath, PosixHostGoesByTheBaseNameOnly) {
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
    for (const ViewerRelease release : {ReleaseCurrent, ReleaseEarlier}) {
      const ViewerClass posix =
          ClassifyViewerPath(c.viewerPath, release, HostPosix);
      EXPECT_EQ(posix.family, c.posix);
      EXPECT_NE(posix.family, ViewerAcrobat);
      EXPECT_EQ(ClassifyViewerPath(c.viewerPath, release, HostWindows).family,
                c.windows);
    }
  }
}

struct ArgumentsCase {
  ViewerFamily family;
  const char* viewerPath;
  std::int32_t page;
  const char* pageText;
  const char* destination;
  std::vector<std::string> executables;  // what IsExecutableFile finds
  ParametersKind kind;
  // ParametersArguments: the program, then its arguments; ParametersRefused:
  // the message alone.
  std::vector<std::string> result;
  const char* notice;
};

TEST(BuildViewerParameters, EachPosixFamilyGetsItsArgumentVector) {
  const char* zathuraRefusal = "Jump to destination not supported by zathura\n";
  const ArgumentsCase cases[] = {
      {ViewerEvince,
       "/usr/bin/evince",
       0,
       "",
       "",
       {},
       ParametersArguments,
       {"/usr/bin/evince", "a.pdf"},
       ""},
      // The page goes in as its number; -p would be a page label.
      {ViewerEvince,
       "/usr/bin/evince",
       12,
       "012abc",
       "",
       {},
       ParametersArguments,
       {"/usr/bin/evince", "-i", "12", "a.pdf"},
       ""},
      {ViewerEvince,
       "/usr/bin/atril",
       0,
       "",
       "Chapter 5",
       {},
       ParametersArguments,
       {"/usr/bin/atril", "-n", "Chapter 5", "a.pdf"},
       ""},
      // A page wins over a destination.
      {ViewerEvince,
       "/usr/bin/evince",
       3,
       "3",
       "intro",
       {},
       ParametersArguments,
       {"/usr/bin/evince", "-i", "3", "a.pdf"},
       ""},
      // A page of 0 or less is no page.
      {ViewerEvince,
       "/usr/bin/evince",
       0,
       "0",
       "intro",
       {},
       ParametersArguments,
       {"/usr/bin/evince", "-n", "intro", "a.pdf"},
       ""},
      {ViewerEvince,
       "/usr/bin/evince",
       -5,
       "4294967291",
       "",
       {},
       ParametersArguments,
       {"/usr/bin/evince", "a.pdf"},
       ""},
      {ViewerOkular,
       "/usr/bin/okular",
       7,
       "7",
       "",
       {},
       ParametersArguments,
       {"/usr/bin/okular", "-p", "7", "a.pdf"},
       ""},
      {ViewerOkular,
       "/usr/bin/okular",
       0,
       "",
       "Chapter 5",
       {},
       ParametersArguments,
       {"/usr/bin/okular", "a.pdf#Chapter 5"},
       ""},
      {ViewerOkular,
       "/usr/bin/okular",
       0,
       "",
       "4abc",
       {},
       ParametersArguments,
       {"/usr/bin/okular", "a.pdf#4abc"},
       ""},
      {ViewerOkular,
       "/usr/bin/okular",
       0,
       "",
       "x#y",
       {},
       ParametersRefused,
       {"Destination with '#' cannot be sent to okular: 'a.pdf' not opened\n"},
       ""},
      // okular reads these as page numbers.
      {ViewerOkular,
       "/usr/bin/okular",
       0,
       "",
       "2",
       {},
       ParametersRefused,
       {"Destination that reads as a page number cannot be sent to okular: "
        "'a.pdf' not opened\n"},
       ""},
      {ViewerOkular,
       "/usr/bin/okular",
       0,
       "",
       " -2 ",
       {},
       ParametersRefused,
       {"Destination that reads as a page number cannot be sent to okular: "
        "'a.pdf' not opened\n"},
       ""},
      {ViewerOkular,
       "/usr/bin/okular",
       0,
       "",
       "+2",
       {},
       ParametersRefused,
       {"Destination that reads as a page number cannot be sent to okular: "
        "'a.pdf' not opened\n"},
       ""},
      {ViewerOkular,
       "/usr/bin/okular",
       0,
       "",
       "2.0",
       {},
       ParametersArguments,
       {"/usr/bin/okular", "a.pdf#2.0"},
       ""},
      {ViewerOkular,
       "/usr/bin/okular",
       0,
       "",
       "-",
       {},
       ParametersArguments,
       {"/usr/bin/okular", "a.pdf#-"},
       ""},
      {ViewerZathura,
       "/usr/bin/zathura",
       4,
       "4",
       "",
       {},
       ParametersArguments,
       {"/usr/bin/zathura", "-P", "4", "a.pdf"},
       ""},
      {ViewerZathura,
       "/usr/bin/zathura",
       0,
       "",
       "intro",
       {},
       ParametersRefused,
       {zathuraRefusal},
       ""},
      {ViewerZathura,
       "/usr/bin/zathura",
       2,
       "2",
       "intro",
       {},
       ParametersArguments,
       {"/usr/bin/zathura", "-P", "2", "a.pdf"},
       ""},
      {ViewerMuPdf,
       "/usr/bin/mupdf",
       0,
       "",
       "",
       {},
       ParametersArguments,
       {"/usr/bin/mupdf", "a.pdf"},
       ""},
      {ViewerMuPdf,
       "/usr/bin/mupdf",
       3,
       "3",
       "",
       {"/usr/bin/mupdf-gl"},
       ParametersArguments,
       {"/usr/bin/mupdf", "a.pdf", "3"},
       ""},
      // A name needs the OpenGL build beside the viewer.
      {ViewerMuPdf,
       "/usr/bin/mupdf",
       0,
       "",
       "Chapter 5",
       {"/usr/bin/mupdf-gl"},
       ParametersArguments,
       {"/usr/bin/mupdf-gl", "a.pdf", "Chapter 5"},
       ""},
      {ViewerMuPdf,
       "/usr/bin/mupdf",
       0,
       "",
       "Chapter 5",
       {"/opt/mupdf-gl"},
       ParametersRefused,
       {"Jump to destination not supported by mupdf\n"},
       ""},
      {ViewerMuPdf,
       "/opt/m/mupdf-gl",
       0,
       "",
       "intro",
       {},
       ParametersArguments,
       {"/opt/m/mupdf-gl", "a.pdf", "intro"},
       ""},
      {ViewerMuPdf,
       "/usr/lib/mupdf/mupdf-x11",
       0,
       "",
       "intro",
       {},
       ParametersRefused,
       {"Jump to destination not supported by mupdf-x11\n"},
       ""},
      {ViewerMuPdf,
       "/usr/bin/mupdf",
       0,
       "",
       "02",
       {"/usr/bin/mupdf-gl"},
       ParametersRefused,
       {"Destination that reads as a page number cannot be sent to mupdf-gl: "
        "'a.pdf' not opened\n"},
       ""},
      {ViewerXpdf,
       "/usr/bin/xpdf",
       0,
       "",
       "",
       {"/usr/bin/xpdf.real"},
       ParametersArguments,
       {"/usr/bin/xpdf", "a.pdf"},
       ""},
      {ViewerXpdf,
       "/usr/bin/xpdf",
       9,
       "9",
       "",
       {"/usr/bin/xpdf.real"},
       ParametersArguments,
       {"/usr/bin/xpdf", "a.pdf", "9"},
       ""},
      // Past the wrapper, which would split the name at its blanks.
      {ViewerXpdf,
       "/usr/bin/xpdf",
       0,
       "",
       "Chapter 5",
       {"/usr/bin/xpdf.real"},
       ParametersArguments,
       {"/usr/bin/xpdf.real", "a.pdf", "+Chapter 5"},
       ""},
      // Where xpdf is the program itself.
      {ViewerXpdf,
       "/usr/local/bin/xpdf",
       0,
       "",
       "Chapter 5",
       {"/usr/bin/xpdf.real"},
       ParametersArguments,
       {"/usr/local/bin/xpdf", "a.pdf", "+Chapter 5"},
       ""},
      {ViewerXpdf,
       "/usr/bin/xpdf.real",
       0,
       "",
       "2",
       {},
       ParametersArguments,
       {"/usr/bin/xpdf.real", "a.pdf", "+2"},
       ""},
      {ViewerQpdfview,
       "/usr/bin/qpdfview",
       0,
       "",
       "",
       {},
       ParametersArguments,
       {"/usr/bin/qpdfview", "a.pdf"},
       ""},
      {ViewerQpdfview,
       "/usr/bin/qpdfview",
       5,
       "05",
       "",
       {},
       ParametersArguments,
       {"/usr/bin/qpdfview", "a.pdf#5"},
       ""},
      {ViewerQpdfview,
       "/usr/bin/qpdfview",
       0,
       "",
       "intro",
       {},
       ParametersRefused,
       {"Jump to destination not supported by qpdfview\n"},
       ""},
      {ViewerOtherPosix,
       "/usr/bin/gimp",
       0,
       "",
       "",
       {},
       ParametersArguments,
       {"/usr/bin/gimp", "a.pdf"},
       ""},
      {ViewerOtherPosix,
       "/usr/bin/gimp",
       2,
       "2",
       "",
       {},
       ParametersArguments,
       {"/usr/bin/gimp", "a.pdf"},
       "Jump to page or destination not supported by gimp: opening 'a.pdf' "
       "only\n"},
      {ViewerOtherPosix,
       "/usr/bin/gimp",
       0,
       "",
       "intro",
       {},
       ParametersArguments,
       {"/usr/bin/gimp", "a.pdf"},
       "Jump to page or destination not supported by gimp: opening 'a.pdf' "
       "only\n"},
  };
  for (const ArgumentsCase& c : cases) {
    SCOPED_TRACE(std::string(c.viewerPath) + " page " + c.pageText + " dest " +
                 c.destination);
    fake::Reset();
    fake::State().executables.insert(c.executables.begin(),
                                     c.executables.end());
    const ViewerParameters result = BuildViewerParameters(
        c.family, Request(c.page, c.pageText, c.destination), "a.pdf",
        c.viewerPath);
    ASSERT_EQ(result.kind, c.kind);
    if (c.kind == ParametersRefused) {
      EXPECT_EQ(std::vector<std::string>{result.text}, c.result);
      EXPECT_TRUE(result.arguments.empty());
    } else {
      std::vector<std::string> got{result.program};
      got.insert(got.end(), result.arguments.begin(), result.arguments.end());
      EXPECT_EQ(got, c.result);
      EXPECT_EQ(result.notice, c.notice);
    }
  }
}

// No shell and no quoting: a value is one element, byte for byte.
TEST(BuildViewerParameters, PosixValuesArriveWhole) {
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
        BuildViewerParameters(ViewerEvince, request, path, "/usr/bin/evince")
            .arguments,
        (std::vector<std::string>{"-n", value, path}));
    EXPECT_EQ(
        BuildViewerParameters(ViewerOkular, request, path, "/usr/bin/okular")
            .arguments,
        (std::vector<std::string>{path + "#" + value}));
    EXPECT_EQ(
        BuildViewerParameters(ViewerMuPdf, request, path, "/usr/bin/mupdf")
            .arguments,
        (std::vector<std::string>{path, value}));
    EXPECT_EQ(BuildViewerParameters(ViewerXpdf, request, path, "/usr/bin/xpdf")
                  .arguments,
              (std::vector<std::string>{path, "+" + value}));
    EXPECT_EQ(BuildViewerParameters(ViewerZathura, Request(8, value, ""), path,
                                    "/usr/bin/zathura")
                  .arguments,
              (std::vector<std::string>{"-P", "8", path}));
  }
}

// The longest values still fit: each is its own element, and okular's joined
// one is at most 259 + 1 + 259 characters.
TEST(BuildViewerParameters, PosixLongestValuesAreNeverCut) {
  const std::string path = "/" + std::string(254, 'p') + ".pdf";
  const std::string destination(259, 'd');
  const OpenRequest request = Request(0, "", destination);
  const ViewerParameters okular =
      BuildViewerParameters(ViewerOkular, request, path, "/usr/bin/okular");
  ASSERT_EQ(okular.kind, ParametersArguments);
  EXPECT_EQ(okular.arguments,
            (std::vector<std::string>{path + "#" + destination}));
  EXPECT_EQ(okular.arguments[0].size(), kMaxCommandLength);
  const ViewerParameters evince =
      BuildViewerParameters(ViewerEvince, request, path, "/usr/bin/evince");
  EXPECT_EQ(evince.arguments,
            (std::vector<std::string>{"-n", destination, path}));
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
  };
  for (const PosixRunCase& c : cases) {
    SetUp();
    std::vector<std::string> arguments{"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(testing::PrintToString(arguments));
    const fake::RunResult result = fake::Run(arguments, false, HostPosix);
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
  fake::Run({"pdfjump", "-p", "3", "a.pdf"}, false, HostPosix);
  EXPECT_EQ(fake::State().calls,
            (std::vector<std::string>{
                "FindAssociatedExecutable a.pdf",
                "StartViewerWithArguments /usr/bin/evince",
                "WaitForProcess 100 3000", "CloseProcess 100"}));
  SetUp();
  fake::State().nextProcess = 0;
  const fake::RunResult result =
      fake::Run({"pdfjump", "a.pdf", "b.pdf"}, false, HostPosix);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      fake::State().calls,
      (std::vector<std::string>{"FindAssociatedExecutable a.pdf",
                                "StartViewerWithArguments /usr/bin/evince",
                                "FindAssociatedExecutable b.pdf",
                                "StartViewerWithArguments /usr/bin/zathura"}));
}

TEST_F(PosixRunTest, EarlierReleaseIsTheSameProgram) {
  for (const bool earlier : {false, true}) {
    SetUp();
    const fake::RunResult result =
        fake::Run({"pdfjump", "-d", "x", "a.pdf"}, earlier, HostPosix);
    EXPECT_EQ(result.output, "Dest: x\n");
    EXPECT_EQ(fake::State().startedArguments,
              (std::vector<std::vector<std::string>>{
                  {"/usr/bin/evince", "-n", "x", "a.pdf"}}));
  }
}

}  // namespace
