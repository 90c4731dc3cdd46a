/*
 * Pins down how a viewer is recognised from its path, what parameter text it is started with, and
 * what happens around the start: a second launch, an editor command, the keyboard given back. The
 * classification and most of the parameter cases call ClassifyViewer and BuildViewerParameters
 * directly; the others drive a whole run through fake::Run and read back its output, status and
 * launches. The platform behind both is one shared fake, so a case that depends on it calls
 * fake::Reset first, then sets associations, working folder and DDE answers, and only then acts.
 * Parameters are compared as exact text, blanks included, and where quoting matters they are also
 * split again by SplitLikeWindows.
 */
#include "viewers_win32.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "dde_address_win32.h"
#include "fake_platform.h"
#include "fake_win32.h"
#include "file_url_win32.h"
#include "launch_win32.h"
#include "opening_win32.h"
#include "options.h"
#include "windows_arguments.h"

namespace {

using namespace win32;
using fake::Request;

struct ClassifyCase {
  const char* viewerPath;
  ViewerFamily family;
  const char* service;
  ViewerFamily earlierFamily;
  const char* earlierService;
};

void ExpectClassified(const ClassifyCase& c) {
  // All rows fail at the same few lines below, so the path in the trace is what tells them apart.
  SCOPED_TRACE(c.viewerPath);
  const ViewerClass current = ClassifyViewer(c.viewerPath, ReleaseCurrent);
  EXPECT_EQ(current.family, c.family);
  // The service names are C strings: STREQ compares their characters, where EXPECT_EQ would
  // compare two addresses.
  EXPECT_STREQ(current.ddeServiceName, c.service);
  const ViewerClass earlier = ClassifyViewer(c.viewerPath, ReleaseEarlier);
  EXPECT_EQ(earlier.family, c.earlierFamily);
  EXPECT_STREQ(earlier.ddeServiceName, c.earlierService);
}

TEST(ClassifyViewer, FirstMatchingRowOfEachRelease) {
  // Many of these paths hold two matches, and the row that stands earlier in the table wins:
  // "Sumatra\Foxit Reader.exe" is Sumatra, and "Reader 11.0\Reader 10.0" gives acroviewR10. Letter
  // case counts, except for sioyek: "SUMATRA" and "FOXIT" match, while "sumatrapdf" and "foxit"
  // fall through to Acrobat. Acrobat with the service acroview is the answer when nothing matches,
  // the empty path included. Moving a row of the viewer table can therefore change the result of a
  // path that names two programs.
  const ClassifyCase cases[] = {
      {"C:\\Program Files\\SumatraPDF\\SumatraPDF.exe", ViewerSumatra,
       "acroview", ViewerSumatra, "acroview"},
      {"C:\\SUMATRA\\viewer.exe", ViewerSumatra, "acroview", ViewerSumatra,
       "acroview"},
      {"C:\\Sumatra\\Foxit Reader.exe", ViewerSumatra, "acroview",
       ViewerSumatra, "acroview"},
      {"C:\\Foxit Software\\Foxit Reader\\FoxitReader.exe", ViewerFoxit,
       "acroview", ViewerFoxit, "acroview"},
      {"C:\\FOXIT\\fr.exe", ViewerFoxit, "acroview", ViewerFoxit, "acroview"},
      {"C:\\Tracker\\PDFXCview.exe", ViewerXChange, "acroview", ViewerXChange,
       "acroview"},
      {"C:\\Adobe\\Reader 10.0\\PDFXC.exe", ViewerXChange, "acroview",
       ViewerXChange, "acroview"},
      {"C:\\Adobe\\Reader 10.0\\Reader\\AcroRd32.exe", ViewerAcrobat,
       "acroviewR10", ViewerAcrobat, "acroviewR10"},
      {"C:\\Adobe\\Reader 11.0\\Reader\\AcroRd32.exe", ViewerAcrobat,
       "acroviewR11", ViewerAcrobat, "acroview"},
      {"C:\\Reader 11.0\\Reader 10.0\\AcroRd32.exe", ViewerAcrobat,
       "acroviewR10", ViewerAcrobat, "acroviewR10"},
      {"C:\\Adobe\\Reader 9.0\\AcroRd32.exe", ViewerAcrobat, "acroview",
       ViewerAcrobat, "acroview"},
      {"C:\\Adobe\\reader 10.0\\AcroRd32.exe", ViewerAcrobat, "acroview",
       ViewerAcrobat, "acroview"},
      {"C:\\sumatrapdf\\sumatrapdf.exe", ViewerAcrobat, "acroview",
       ViewerAcrobat, "acroview"},
      {"C:\\foxit\\foxitreader.exe", ViewerAcrobat, "acroview", ViewerAcrobat,
       "acroview"},
      {"C:\\PDFXchange\\PDFXcview.exe", ViewerAcrobat, "acroview",
       ViewerAcrobat, "acroview"},
      {"C:\\Program Files\\Acrobat\\Acrobat.exe", ViewerAcrobat, "acroview",
       ViewerAcrobat, "acroview"},
      {"C:\\Program Files\\Tracker Software\\PDF Editor\\PDFXEdit.exe",
       ViewerXChange, "acroview", ViewerXChange, "acroview"},
      {"C:\\Programs\\PDF-XChange\\viewer.exe", ViewerXChange, "acroview",
       ViewerXChange, "acroview"},
      {"C:\\PDF-XChange\\Reader 11.0\\AcroRd32.exe", ViewerXChange, "acroview",
       ViewerXChange, "acroview"},
      {"C:\\SumatraPDF\\PDFXEdit.exe", ViewerSumatra, "acroview", ViewerSumatra,
       "acroview"},
      {"C:\\Program Files\\sioyek\\sioyek.exe", ViewerSioyek, "acroview",
       ViewerSioyek, "acroview"},
      {"D:\\Tools\\SIOYEK.EXE", ViewerSioyek, "acroview", ViewerSioyek,
       "acroview"},
      // By its file name only, and after the rows that match anywhere.
      {"C:\\sioyek.exe\\viewer.exe", ViewerAcrobat, "acroview", ViewerAcrobat,
       "acroview"},
      {"C:\\Foxit\\sioyek.exe", ViewerFoxit, "acroview", ViewerFoxit,
       "acroview"},
      {"C:\\Tracker\\pdfxedit.exe", ViewerAcrobat, "acroview", ViewerAcrobat,
       "acroview"},
      {"C:\\Tracker\\PDF-Xchange\\Editor.exe", ViewerAcrobat, "acroview",
       ViewerAcrobat, "acroview"},
      {"", ViewerAcrobat, "acroview", ViewerAcrobat, "acroview"},
  };
  for (const ClassifyCase& c : cases) ExpectClassified(c);
}

// Browsers go by the executable's file name, in any letter case, after the
// other rows.
TEST(ClassifyViewer, BrowsersByTheirFileNameAfterTheOtherRows) {
  // The last row is the one where the family itself depends on the release. The current release
  // stops at its "Reader 11.0" row and answers Acrobat; the earlier one passes that folder by and
  // gets as far as the file name firefox.exe. A bare "msedge.exe" and a path with forward slashes
  // check how the file name is cut from the path.
  const ClassifyCase cases[] = {
      {"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
       ViewerBrowser, "acroview", ViewerBrowser, "acroview"},
      {"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe",
       ViewerBrowser, "acroview", ViewerBrowser, "acroview"},
      {"C:\\Program Files\\Mozilla Firefox\\FIREFOX.EXE", ViewerBrowser,
       "acroview", ViewerBrowser, "acroview"},
      {"C:\\Users\\me\\AppData\\Local\\BraveSoftware\\Brave.exe", ViewerBrowser,
       "acroview", ViewerBrowser, "acroview"},
      {"C:/Vivaldi/Application/Vivaldi.Exe", ViewerBrowser, "acroview",
       ViewerBrowser, "acroview"},
      {"msedge.exe", ViewerBrowser, "acroview", ViewerBrowser, "acroview"},
      // Neither a directory nor a part of the file name counts.
      {"C:\\chrome.exe\\viewer.exe", ViewerAcrobat, "acroview", ViewerAcrobat,
       "acroview"},
      {"C:\\Tools\\notchrome.exe", ViewerAcrobat, "acroview", ViewerAcrobat,
       "acroview"},
      {"C:\\Tools\\chrome.exe.bak", ViewerAcrobat, "acroview", ViewerAcrobat,
       "acroview"},
      {"C:\\Tools\\chrome", ViewerAcrobat, "acroview", ViewerAcrobat,
       "acroview"},
      {"C:\\Tools\\chromium.exe", ViewerAcrobat, "acroview", ViewerAcrobat,
       "acroview"},
      // The rows before them still win a tie.
      {"C:\\Sumatra\\chrome.exe", ViewerSumatra, "acroview", ViewerSumatra,
       "acroview"},
      {"C:\\Reader 11.0\\firefox.exe", ViewerAcrobat, "acroviewR11",
       ViewerBrowser, "acroview"},
  };
  for (const ClassifyCase& c : cases) ExpectClassified(c);
}

// What a case expects: a start with `text` as the parameters, a start with
// none, or `text` as the refusal line.
enum Expected { Started, StartedBare, Refused };

// Looks at both optionals each time, so a result that carries a refusal and parameters together
// fails whichever of the two was expected.
void ExpectParameters(const ViewerParameters& result, Expected expected,
                      const std::string& text) {
  switch (expected) {
    case Started:
      EXPECT_EQ(result.refusal, std::nullopt);
      EXPECT_EQ(result.parameters, text);
      break;
    // No parameters is not the same as an empty text: an empty string in `parameters` fails here.
    // `text` plays no part in this case.
    case StartedBare:
      EXPECT_EQ(result.refusal, std::nullopt);
      EXPECT_EQ(result.parameters, std::nullopt);
      break;
    case Refused:
      EXPECT_EQ(result.refusal, text);
      EXPECT_EQ(result.parameters, std::nullopt);
      break;
  }
}

// The parameters of a case that must be started with some; empty (and a
// failure) for none.
std::string ParametersOf(const ViewerParameters& result) {
  EXPECT_EQ(result.refusal, std::nullopt);
  EXPECT_TRUE(result.parameters.has_value());
  // The expectations above record a failure but do not stop the test, so an empty optional can get
  // this far; value_or leaves the caller something to split or measure.
  return result.parameters.value_or(std::string());
}

// `page` and `pageText` are separate because they do different work: the number decides whether
// there is a page to jump to, and the text is what Sumatra, Foxit and PDF-XChange are handed. Page
// 5 with the text "5abc" gives "-page 5abc".
struct CompositionCase {
  ViewerFamily family;
  std::int32_t page;
  const char* pageText;
  const char* destination;
  Expected expected;
  const char* text;
};

TEST(BuildViewerParameters, ComposesEachFamilyPieceByPiece) {
  const char* foxitRefusal =
      "Jump to destination not supported by Foxit Reader\n";
  const char* xchangeRefusal =
      "Jump to destination not supported by XChangeViewer\n";
  // A page above zero wins over a destination, which is then dropped without a refusal. With zero
  // or a negative page the destination is taken, and a family that has no destinations refuses:
  // the text "4294967293" comes with page -3, so Sumatra gets "-nameddest intro". Blanks are part
  // of the expected text: Sumatra with neither page nor destination has two before the document.
  // Acrobat is started bare whatever is asked for.
  const CompositionCase cases[] = {
      {ViewerSumatra, 0, "", "", Started, "-reuse-instance  \"a.pdf\""},
      {ViewerSumatra, 12, "12", "", Started,
       "-reuse-instance -page 12 \"a.pdf\""},
      {ViewerSumatra, 5, "05", "", Started,
       "-reuse-instance -page 05 \"a.pdf\""},
      {ViewerSumatra, 5, "5abc", "intro", Started,
       "-reuse-instance -page 5abc \"a.pdf\""},
      {ViewerSumatra, 0, "", "intro", Started,
       "-reuse-instance -nameddest intro \"a.pdf\""},
      {ViewerSumatra, 0, "0", "intro", Started,
       "-reuse-instance -nameddest intro \"a.pdf\""},
      {ViewerSumatra, -3, "4294967293", "intro", Started,
       "-reuse-instance -nameddest intro \"a.pdf\""},
      {ViewerFoxit, 0, "", "", Started, " \"a.pdf\""},
      {ViewerFoxit, 12, "12", "", Started, " \"a.pdf\" -n 12"},
      {ViewerFoxit, 5, "5abc", "intro", Started, " \"a.pdf\" -n 5abc"},
      {ViewerFoxit, 0, "", "intro", Refused, foxitRefusal},
      {ViewerFoxit, 0, "0", "intro", Refused, foxitRefusal},
      {ViewerXChange, 0, "", "", Started, " \"a.pdf\""},
      {ViewerXChange, 12, "12", "", Started, " /A \"page=12\"  \"a.pdf\""},
      {ViewerXChange, 5, "05", "intro", Started, " /A \"page=05\"  \"a.pdf\""},
      {ViewerXChange, 0, "", "intro", Refused, xchangeRefusal},
      {ViewerSioyek, 0, "", "", Started, "--reuse-window \"a.pdf\""},
      // The page as its number, which sioyek reads.
      {ViewerSioyek, 12, "012x", "intro", Started,
       "--reuse-window --page 12 \"a.pdf\""},
      {ViewerSioyek, 0, "", "intro", Refused,
       "Jump to destination not supported by sioyek\n"},
      {ViewerAcrobat, 0, "", "", StartedBare, ""},
      {ViewerAcrobat, 12, "12", "intro", StartedBare, ""},
      {ViewerAcrobat, 0, "", "intro", StartedBare, ""},
      // Values that would split or leak out of their argument are quoted.
      {ViewerSumatra, 0, "", "Chapter 5", Started,
       "-reuse-instance -nameddest \"Chapter 5\" \"a.pdf\""},
      {ViewerSumatra, 0, "", "x -print-to-default", Started,
       "-reuse-instance -nameddest \"x -print-to-default\" \"a.pdf\""},
      {ViewerSumatra, 3, "3 -print-to-default", "", Started,
       "-reuse-instance -page \"3 -print-to-default\" \"a.pdf\""},
      {ViewerSumatra, 0, "", "tab\there", Started,
       "-reuse-instance -nameddest \"tab\there\" \"a.pdf\""},
      {ViewerSumatra, 0, "", "say \"hi\"", Started,
       "-reuse-instance -nameddest \"say \\\"hi\\\"\" \"a.pdf\""},
      {ViewerSumatra, 0, "", "end\\", Started,
       "-reuse-instance -nameddest end\\ \"a.pdf\""},
      {ViewerSumatra, 0, "", "sp end\\", Started,
       "-reuse-instance -nameddest \"sp end\\\\\" \"a.pdf\""},
      {ViewerFoxit, 7, "7\"x", "", Started, " \"a.pdf\" -n \"7\\\"x\""},
      {ViewerXChange, 7, "7\" /B \"", "", Started,
       " /A \"page=7\\\" /B \\\"\"  \"a.pdf\""},
      {ViewerXChange, 7, "7\\", "", Started, " /A \"page=7\\\\\"  \"a.pdf\""},
  };
  for (const CompositionCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.family) + " page " + c.pageText + " dest " +
                 c.destination);
    const ViewerParameters result = BuildViewerParameters(
        c.family, Request(c.page, c.pageText, c.destination), "a.pdf");
    ExpectParameters(result, c.expected, c.text);
  }
}

// Whatever the values hold, each reaches the viewer as one argument, whole.
TEST(BuildViewerParameters, EveryValueArrivesAsOneArgument) {
  // Backslashes are the hard part, because the Windows rules take them literally unless a quote
  // follows. "trail\" can stand unquoted as it is, but "sp trail\" is quoted for its blank and
  // must then end in two backslashes, or the last one would escape the closing quote and the next
  // argument would run into this one.
  const std::string values[] = {
      "plain",   "two words",  "tab\tin",       "quote\"in",
      "\"",      "trail\\",    "trail\\\\",     "sp trail\\",
      "a\\\"b",  "a\\\\\"b c", "\\\\server\\x", "-print-to-default",
      "x\" \"y", "  ",         "end\\ \"",      "\xe9t\xe9 5",
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    // In the path the value stands in the middle, followed by ".pdf"; in the page it ends the
    // argument. A trailing backslash is so tried in both positions.
    const std::string path = "C:\\dir with blank\\" + value + ".pdf";
    const std::string page = "4" + value;
    const ViewerParameters sumatraPage =
        BuildViewerParameters(ViewerSumatra, Request(4, page, ""), path);
    EXPECT_EQ(
        SplitLikeWindows(ParametersOf(sumatraPage)),
        (std::vector<std::string>{"-reuse-instance", "-page", page, path}));
    // The destination is the value alone, so the value of two blanks has to be quoted to arrive at
    // all, and "-print-to-default" has to come through as the text of a destination.
    const ViewerParameters sumatraDest =
        BuildViewerParameters(ViewerSumatra, Request(0, "", value), path);
    EXPECT_EQ(SplitLikeWindows(ParametersOf(sumatraDest)),
              (std::vector<std::string>{"-reuse-instance", "-nameddest", value,
                                        path}));
    const ViewerParameters foxit =
        BuildViewerParameters(ViewerFoxit, Request(4, page, ""), path);
    EXPECT_EQ(SplitLikeWindows(ParametersOf(foxit)),
              (std::vector<std::string>{path, "-n", page}));
    const ViewerParameters xchange =
        BuildViewerParameters(ViewerXChange, Request(4, page, ""), path);
    EXPECT_EQ(SplitLikeWindows(ParametersOf(xchange)),
              (std::vector<std::string>{"/A", "page=" + page, path}));
  }
}

TEST(BuildViewerParameters, RefusesRatherThanCutPast519Characters) {
  const char* refusal =
      "Viewer parameters longer than 519 characters: '%s' not opened\n";
  // The rows go in pairs that differ by one character of path. For Sumatra with a destination, 30
  // + 259 + 230 is exactly 519 and is started; a path of 231 makes 520 and is refused. The values
  // are plain letters and digits, so no added quotes or backslashes disturb the count.
  struct Case {
    ViewerFamily family;
    std::size_t pageLength;  // 0: a destination of destinationLength
    std::size_t destinationLength;
    std::size_t pathLength;
    bool fits;
  } cases[] = {
      // Sumatra with a destination: 30 characters besides the two values.
      {ViewerSumatra, 0, 259, 230, true},
      {ViewerSumatra, 0, 259, 231, false},
      // With a page: 25 besides (Sumatra), 7 (Foxit), 15 (PDF-XChange).
      {ViewerSumatra, 240, 0, 254, true},
      {ViewerSumatra, 240, 0, 255, false},
      {ViewerFoxit, 259, 0, 253, true},
      {ViewerFoxit, 259, 0, 254, false},
      {ViewerXChange, 259, 0, 245, true},
      {ViewerXChange, 259, 0, 246, false},
  };
  for (const Case& c : cases) {
    // `pathLength` counts the extension: 230 means 226 letters and the four characters of ".pdf".
    const std::string path = std::string(c.pathLength - 4, 'p') + ".pdf";
    SCOPED_TRACE(std::to_string(c.family) + " " + std::to_string(c.pathLength));
    // The page number need only be above zero for the text to be used. It is given apart from the
    // text, since 259 nines would not fit in an int32_t.
    const OpenRequest request =
        c.pageLength ? Request(9, std::string(c.pageLength, '9'), "")
                     : Request(0, "", std::string(c.destinationLength, 'd'));
    const ViewerParameters result =
        BuildViewerParameters(c.family, request, path);
    if (c.fits) {
      // Asking for exactly 519 rather than for any start also checks the sums in the table: a
      // change to a family's fixed text shows here even while the result still fits.
      EXPECT_EQ(ParametersOf(result).size(), 519u);
    } else {
      // The refusal names the document by its whole path, however long it is.
      std::string expected = refusal;
      expected.replace(expected.find("%s"), 2, path);
      ExpectParameters(result, Refused, expected);
    }
  }
}

// The URL is the entire parameter text, so whatever a URL would read as its own syntax has to be
// percent-encoded: a blank becomes %20, "#" %23, "%" %25, and a letter outside ASCII goes by its
// UTF-8 bytes, as %C3%AD. A share's server becomes the URL's host, hence two slashes there and
// three before a drive letter. A page wins over a destination here too.
TEST(BuildViewerParameters, BrowserGetsTheAbsoluteFileUrlAsOneArgument) {
  struct Case {
    const char* workingDirectory;
    const char* documentPath;
    std::int32_t page;
    const char* pageText;
    const char* destination;
    const char* parameters;
  } cases[] = {
      {"C:\\docs\\", "a.pdf", 0, "", "", "file:///C:/docs/a.pdf"},
      // The page goes in as its number.
      {"C:\\docs\\", "a.pdf", 5, "05x", "intro",
       "file:///C:/docs/a.pdf#page=5"},
      {"C:\\Users\\Ana L\xc3\xad\\", "my doc #1 100%.pdf", 0, "",
       "x\" -y &z=1+2",
       "file:///C:/Users/Ana%20L%C3%AD/my%20doc%20%231%20100%25.pdf"
       "#nameddest=x%22%20-y%20%26z%3D1%2B2"},
      {"\\\\server\\share\\", "x.pdf", 1, "1", "",
       "file://server/share/x.pdf#page=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    // The recorded calls are compared as a whole below, so those of the row before must be gone.
    fake::Reset();
    fake::State().workingDirectory = c.workingDirectory;
    const ViewerParameters result = BuildViewerParameters(
        ViewerBrowser, Request(c.page, c.pageText, c.destination),
        c.documentPath);
    ExpectParameters(result, Started, c.parameters);
    // With blanks and quotes encoded, the URL needs no quotes around it to stay one argument.
    EXPECT_EQ(SplitLikeWindows(ParametersOf(result)),
              std::vector<std::string>{c.parameters});
    // The path is made absolute once, from the text as it was given, and composing the parameters
    // makes no other call that the fake records.
    EXPECT_EQ(fake::State().calls,
              std::vector<std::string>{std::string("AbsolutePath ") +
                                       c.documentPath});
  }
}

// -s with a browser as the viewer, through the whole run: the document and
// its SyncTeX file in the current folder, line 5 standing 72 points from
// the left and 388.54 points from the top of page 2.
class BrowserLineRunTest : public ::testing::Test {
 protected:
  // Little more than a page size: 792 is the height that turns a distance from the top into one
  // from the bottom. 792 - 388.54 is 403.46, which the Firefox case expects as 404, and 388.54
  // points are 518.05 CSS pixels, which the Chromium cases expect as 518. Both roundings go
  // towards the top of the page, so the line is not cut off.
  static constexpr const char* kPdf =
      "%PDF-1.4\n<< /Type /Page /MediaBox [0 0 612 792] >>\n";
  // A failed ASSERT here makes GoogleTest skip the test's body, but TearDown still runs.
  void SetUp() override {
    folder_ = fake::MakeTestFolder("wbl");
    ASSERT_FALSE(folder_.empty());
    // Noted before the move, because TearDown returns to it. The current folder belongs to the
    // whole process, and a test that left it changed would pass it on to the tests after it.
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    ASSERT_TRUE(fake::WriteFile("thesis.pdf", kPdf));
    ASSERT_TRUE(fake::WriteFile(
        "thesis.synctex",
        fake::SyncTexText(
            "C:\\docs\\./main.tex",
            "!100\n{1\n[1,1:0,0:10,10,0\nx1,2:0,0\n]\n}1\n"
            "{2\n(1,5:4736287,26214400:10,655360,0\ng1,5:0,0\n)\n}2\n",
            4)));
  }
  void TearDown() override {
    // The folder is left before it is removed, so the process never stands in a deleted one.
    EXPECT_EQ(chdir(previous_), 0);
    fake::RemoveTestFolder(folder_);
  }
  std::string folder_;
  char previous_[4096] = {};
};

TEST_F(BrowserLineRunTest, TheBrowsersAreStartedAtTheLine) {
  // The text common to all rows. ", at the line" follows only when the place within the page went
  // into the parameters; otherwise the run claims no more than the page.
  const std::string found =
      "Source line: main.tex:5\nSyncTeX: main.tex:5 -> page 2";
  // Two sizes leave the height of page 2 open. Firefox needs that height, so it gets the page
  // alone; Chrome measures from the top and still gets the place.
  const std::string twoSizes =
      "<< /MediaBox [0 0 612 792] >> << /MediaBox [0 0 792 612] >>";
  const std::string wide = "C:\\" + std::string(490, 'w') + "\\";
  const std::string wideUrl =
      "file:///C:/" + std::string(490, 'w') + "/thesis.pdf#page=2";
  const struct {
    const char* what;
    const char* viewer;
    std::string pdf;  // empty: the fixture's
    std::string folder;
    std::string output;
    std::string parameters;
  } cases[] = {
      // Chromium's viewer: CSS pixels from the page's top.
      {"Edge", "C:\\Program Files (x86)\\Microsoft\\Edge\\msedge.exe", "",
       "C:\\docs\\", found + ", at the line\n",
       "file:///C:/docs/thesis.pdf#page=2&zoom=0,96,518"},
      // PDF.js: points from the page's bottom.
      {"Firefox", "C:\\Program Files\\Mozilla Firefox\\FIREFOX.EXE", "",
       "C:\\docs\\", found + ", at the line\n",
       "file:///C:/docs/thesis.pdf#page=2&zoom=auto,72,404"},
      {"Firefox, pages of two sizes",
       "C:\\Program Files\\Mozilla Firefox\\firefox.exe", twoSizes,
       "C:\\docs\\", found + "\n", "file:///C:/docs/thesis.pdf#page=2"},
      {"Chrome, pages of two sizes", "C:\\Google\\Chrome\\chrome.exe", twoSizes,
       "C:\\docs\\", found + ", at the line\n",
       "file:///C:/docs/thesis.pdf#page=2&zoom=0,96,518"},
      // The page fits in the parameters, the place does not.
      {"Brave, a long folder", "C:\\Brave\\brave.exe", "", wide, found + "\n",
       wideUrl},
      // Every other viewer as before.
      {"Foxit", "C:\\Foxit\\Foxit Reader.exe", "", "C:\\docs\\", found + "\n",
       " \"thesis.pdf\" -n 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The place in the page does not depend on the release: both hosts must print the same lines
    // and start the same parameters.
    for (const Host* host : {&kHost, &kEarlierHost}) {
      fake::Reset();
      // Written again in each round, because a row with its own page sizes leaves its file behind
      // for the next one.
      ASSERT_TRUE(fake::WriteFile("thesis.pdf", c.pdf.empty() ? kPdf : c.pdf));
      fake::State().workingDirectory = c.folder;
      fake::State().associations["thesis.pdf"] = c.viewer;
      const fake::RunResult result =
          fake::Run(*host, {"pdfjump", "-s", "5:main.tex", "thesis.pdf"});
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.output, c.output);
      // An ASSERT, since the next line reads the first launch and would reach past an empty list.
      ASSERT_EQ(fake::State().win32.launches.size(), 1u);
      EXPECT_EQ(fake::State().win32.launches[0].parameters, c.parameters);
    }
  }
}

TEST(BuildViewerParameters, BrowserRefusesWhatHasNoUrlOrDoesNotFit) {
  fake::Reset();
  fake::State().absolutePathSucceeds = false;
  ExpectParameters(
      BuildViewerParameters(ViewerBrowser, Request(2, ""), "a.pdf"), Refused,
      "No absolute path for 'a.pdf': not opened\n");
  // A path the URL cannot be made from counts as none.
  fake::Reset();
  ExpectParameters(
      BuildViewerParameters(ViewerBrowser, Request(2, ""), "a.pdf"), Refused,
      "No absolute path for 'a.pdf': not opened\n");
  // "file:///C:/", ".pdf" and "#page=2": 22 characters besides the name,
  // whose blanks take three each.
  for (const char* name : {"ab", "abc"}) {
    fake::Reset();
    fake::State().workingDirectory = "C:\\";
    // 165 blanks become 495 characters of %20. With the 22 fixed ones and "ab" that is 519 and
    // fits; "abc" makes 520. The limit therefore counts the encoded URL, not the path as typed.
    const std::string path = std::string(165, ' ') + name + ".pdf";
    const ViewerParameters result =
        BuildViewerParameters(ViewerBrowser, Request(2, ""), path);
    SCOPED_TRACE(name);
    if (std::string(name) == "ab") {
      EXPECT_EQ(ParametersOf(result).size(), 519u);
    } else {
      // The refusal quotes the path as it was given, with its blanks, and not the URL that was too
      // long.
      ExpectParameters(result, Refused,
                       "Viewer parameters longer than 519 characters: '" +
                           path + "' not opened\n");
    }
  }
}

TEST(LaunchViewer, PdfXChangeEditorGetsThePageSwitch) {
  fake::Reset();
  const std::string editor =
      "C:\\Program Files\\Tracker Software\\PDF Editor\\PDFXEdit.exe";
  fake::State().associations["a.pdf"] = editor;
  fake::State().associations["b.pdf"] = editor;
  // The page 0 before b.pdf leaves its destination to be taken, which this family refuses. a.pdf
  // has been launched by then: the refusal undoes nothing, but the run still ends with status 1.
  const fake::RunResult result = fake::Run(
      win32::kHost,
      {"pdfjump", "-p", "12", "a.pdf", "-p", "0", "-d", "x", "b.pdf"});
  EXPECT_EQ(result.output,
            "Page: 12\nPage: 0\nDest: x\n"
            "Jump to destination not supported by XChangeViewer\n");
  EXPECT_EQ(result.status, 1);
  ASSERT_EQ(fake::State().win32.launches.size(), 1u);
  EXPECT_EQ(fake::State().win32.launches[0].executable, editor);
  EXPECT_EQ(fake::State().win32.launches[0].parameters,
            " /A \"page=12\"  \"a.pdf\"");
  EXPECT_TRUE(fake::State().win32.executed.empty());
}

// sioyek's --page puts the page's top at the middle of its window; a
// second launch, once the first has settled, has the running viewer show
// it from its top. -s goes to sioyek's own search, and says so.
TEST(LaunchViewer, SioyekShowsThePageFromItsTopOrSearchesTheLine) {
  const std::string folder = fake::MakeTestFolder("sioyek");
  ASSERT_FALSE(folder.empty());
  const std::string document = folder + "/thesis.pdf";
  const std::string synctex = folder + "/thesis.synctex";
  ASSERT_TRUE(fake::WriteFile(document, "%PDF-1.4\n"));
  // Line 5 on page 2.
  const auto writeSyncTex = [&synctex](const std::string& input) {
    // Only the input's path varies between the rows; the records stay the same. That path decides
    // whether sioyek can be sent to search the line itself.
    return fake::WriteFile(
        synctex,
        fake::SyncTexText(input,
                          "!100\n{1\n[1,1:0,0:10,10,0\nx1,1:0,0\n]\n}1\n"
                          "{2\n[1,4:0,0:10,10,0\nx1,5:0,0\n]\n}2\n",
                          4));
  };
  const std::string sioyek = "C:\\Program Files\\sioyek\\sioyek.exe";
  const std::string doc = " \"" + document + "\"";
  // The second launch as a whole. It names no document, as it only tells the viewer already
  // running which page to show.
  const std::string page2 =
      "--execute-command goto_page_with_page_number --execute-command-data 2";
  // The SyncTeX input takes three ways. A relative "main.tex" is put behind the document's folder;
  // a Windows path goes in as recorded, quoted if it holds a blank; a "/mnt/c" path is not handed
  // on, and the line's page is shown instead, with the same two launches as for -p. "marked by the
  // viewer" is printed only when the search was handed over. "02x" reaches sioyek as 2, and a
  // refused destination launches nothing.
  const struct {
    const char* what;
    std::vector<std::string> options;
    const char* input;  // recorded in the SyncTeX file; null: none
    std::string output;
    int status;
    std::vector<std::string> launched;
  } cases[] = {
      {"a page",
       {"-p", "02x"},
       nullptr,
       "Page: 2\n",
       0,
       {"--reuse-window --page 2" + doc, page2}},
      {"no page", {}, nullptr, "", 0, {"--reuse-window" + doc}},
      {"a destination",
       {"-d", "intro"},
       nullptr,
       "Dest: intro\nJump to destination not supported by sioyek\n",
       1,
       {}},
      {"a line, its source made absolute",
       {"-s", "5:main.tex"},
       "main.tex",
       "Source line: main.tex:5\nSyncTeX: main.tex:5 -> page 2, marked by the "
       "viewer\n",
       0,
       {"--reuse-window --forward-search-file " + folder +
        "\\main.tex --forward-search-line 5" + doc}},
      {"a line, a blank in its source",
       {"-s", "5:main.tex"},
       "C:\\my docs\\./main.tex",
       "Source line: main.tex:5\nSyncTeX: main.tex:5 -> page 2, marked by the "
       "viewer\n",
       0,
       {"--reuse-window --forward-search-file \"C:\\my docs\\./main.tex\" "
        "--forward-search-line 5" +
        doc}},
      {"a line recorded under WSL: the page",
       {"-s", "5:main.tex"},
       "/mnt/c/docs/./main.tex",
       "Source line: main.tex:5\nSyncTeX: main.tex:5 -> page 2\n",
       0,
       {"--reuse-window --page 2" + doc, page2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake::Reset();
    fake::State().associations[document] = sioyek;
    // A null input means that there is no SyncTeX file at all, not an empty one.
    if (c.input != nullptr) {
      ASSERT_TRUE(writeSyncTex(c.input));
    }
    std::vector<std::string> arguments{"pdfjump"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(document);
    const fake::RunResult result = fake::Run(kHost, arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, c.status);
    std::vector<std::string> launched;
    // The whole list is collected, so a second launch that is missing, or one too many after a
    // line search, fails as well.
    for (const fake::Win32State::Launch& launch :
         fake::State().win32.launches) {
      EXPECT_EQ(launch.executable, sioyek);
      launched.push_back(launch.parameters);
    }
    EXPECT_EQ(launched, c.launched);
    EXPECT_TRUE(fake::State().win32.executed.empty());
    // Keeps a row's SyncTeX file from being found by the next. Where none was written the call
    // simply fails, and its result is not looked at.
    std::remove(synctex.c_str());
  }
  fake::RemoveTestFolder(folder);
}

}  // namespace

namespace {

namespace inverse_search {

// What SumatraPDF makes of its -inverse-search value: %f, %l and %c put in
// as they are, %% as one %, and any other % left; the program's name up to
// its closing quote, the rest by the Windows rules.
std::vector<std::string> AsSumatraRunsIt(const std::string& command,
                                         const std::string& source) {
  std::string line;
  for (std::size_t at = 0; at < command.size(); ++at) {
    // A "%" at the very end has no letter after it and is kept as it is; this test also keeps the
    // read of the next character within the text.
    if (command[at] != '%' || at + 1 == command.size()) {
      line += command[at];
      continue;
    }
    // Stepping past the letter means that nothing put in is read a second time: "%%l" comes out as
    // the text "%l", and a source path that holds "%f" keeps it.
    const char next = command[++at];
    if (next == 'f') {
      line += source;
    } else if (next == 'l') {
      line += "42";
    } else if (next == 'c') {
      line += "0";
    } else if (next == '%') {
      line += '%';
    } else {
      line += std::string("%") + next;
    }
  }
  // A program without quotes is returned as a single word that says so, so the comparison fails
  // with the offending line in its message.
  if (line.empty() || line[0] != '"') return {"program not quoted: " + line};
  const std::size_t close = line.find('"', 1);
  std::vector<std::string> words = {line.substr(1, close - 1)};
  const std::vector<std::string> rest =
      SplitLikeWindows(line.substr(close + 1));
  words.insert(words.end(), rest.begin(), rest.end());
  return words;
}

// Gives the request page 3, so that a test can also see where the command stands among the other
// parameters. A text that ParseEditorCommand rejects fails with its reason, and the request is
// returned all the same.
OpenRequest WithEditor(const std::string& text) {
  OpenRequest request = Request(3, "3", "");
  std::string why;
  EXPECT_TRUE(
      ParseEditorCommand(text, EditorSyntaxWindows, request.editor, why))
      << why;
  return request;
}

TEST(InverseSearch, SumatraRunsTheCommandAsGiven) {
  // The last path holds the viewer's own placeholders and the second a lone "%"; both must reach
  // the editor untouched, and the blanks in each must not split it.
  const std::vector<std::string> sources = {
      "C:\\my docs\\ch 1.tex", "C:\\100% sure\\a.tex",
      "\\\\server\\share\\x y\\b.tex", "C:\\a\\%l %f %%.tex"};
  // Each command is read twice: once as one argument of SumatraPDF's start, then as the line that
  // SumatraPDF runs. The expected words are those the user's own text stands for under the Windows
  // rules. In the third row four backslashes before a closing quote count as two, so the last word
  // is "y\\42", while the two before %f have no quote after them and stay two. "100%%" arrives as
  // "100%".
  const struct {
    const char* command;
    std::vector<std::string> editor;  // {f} the source, 42 the line
  } cases[] = {
      {"\"C:\\Program Files\\ed\\ed.exe\" \"%f\" -l %l",
       {"C:\\Program Files\\ed\\ed.exe", "{f}", "-l", "42"}},
      // Left unquoted, the path still arrives as one argument.
      {"C:\\ed.exe %f:%l 100%% \"\" \"a \\\"b\\\"\" c\\\\\\\"",
       {"C:\\ed.exe", "{f}:42", "100%", "", "a \"b\"", "c\\\""}},
      {"ed.exe x\\\\%f \"y\\\\\\\\\"%l", {"ed.exe", "x\\\\{f}", "y\\\\42"}},
      {"\"C:\\50%% off\\ed.exe\" %f", {"C:\\50% off\\ed.exe", "{f}"}},
  };
  for (const auto& c : cases) {
    for (const std::string& source : sources) {
      SCOPED_TRACE(std::string(c.command) + " for " + source);
      const ViewerParameters result =
          BuildViewerParameters(ViewerSumatra, WithEditor(c.command), "a.pdf");
      const std::vector<std::string> arguments =
          SplitLikeWindows(ParametersOf(result));
      // The switch, -inverse-search, its value, -page, 3 and the document. More than six would
      // mean that the command had split; fewer would make the reads below go past the end.
      ASSERT_EQ(arguments.size(), 6u);
      EXPECT_EQ(arguments[0], "-reuse-instance");
      EXPECT_EQ(arguments[1], "-inverse-search");
      EXPECT_EQ(
          (std::vector<std::string>(arguments.begin() + 3, arguments.end())),
          (std::vector<std::string>{"-page", "3", "a.pdf"}));
      std::vector<std::string> expected;
      // Puts the source in the place of {f}, three characters long, and keeps what stands around
      // it: "{f}:42" becomes "C:\100% sure\a.tex:42". One {f} to a word is all that this handles.
      for (const std::string& word : c.editor) {
        const std::size_t at = word.find("{f}");
        expected.push_back(at == std::string::npos
                               ? word
                               : word.substr(0, at) + source +
                                     word.substr(at + 3));
      }
      EXPECT_EQ(AsSumatraRunsIt(arguments[2], source), expected);
    }
  }
  // The exact text once: each word of the command gets its own quotes, even one without blanks,
  // which is why an unquoted %f stays whole when the path has a blank. Those inner quotes are
  // escaped, because the command as a whole is quoted again.
  EXPECT_EQ(ParametersOf(BuildViewerParameters(
                ViewerSumatra, WithEditor("ed.exe %f %l"), "a.pdf")),
            "-reuse-instance -inverse-search \"\\\"ed.exe\\\" \\\"%f\\\" "
            "\\\"%l\\\"\" -page 3 \"a.pdf\"");
}

// Every other family says once that it takes none; a command that only
// makes SumatraPDF's start too long is left out; a running SumatraPDF
// that takes the document keeps the command it started with.
TEST(InverseSearch, WhatEachWindowsViewerDoesWithTheCommand) {
  const std::string none =
      " takes no editor command from pdfjump; set it in the viewer\n";
  const std::string keeps =
      "Inverse search: SumatraPDF was running already and keeps the editor "
      "command it started with\n";
  // Long enough to pass the limit only with the command: 32 characters of switches, 483 of quoted
  // command and 9 for the blanks and the document make 524, five over 519. Dropping the command
  // brings the start back well under it.
  const std::string longest(470, 'e');
  // In the first row f.pdf comes twice, yet Foxit's line is printed once for the run. Reader is
  // started without parameters and never answers, which is reported but leaves the status at 0.
  // With SumatraPDF running there is no launch, so no parameters could carry the command. In the
  // last row the command is dropped and the document still opens.
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    bool sumatraRuns;
    std::string output;
    std::vector<std::string> parameters;  // of each launch
  } cases[] = {
      {"each viewer",
       {"-e", "ed %f", "s.pdf", "r.pdf", "f.pdf", "x.pdf", "f.pdf", "b.pdf"},
       false,
       "Editor: ed %f\nInverse search: Acrobat or Reader" + none +
           "cmd: [DocOpen(\"r.pdf\")]\nNo answer from DDE service "
           "'acroviewR11': 'r.pdf' not shown\n"
           "Inverse search: Foxit Reader" +
           none + "Inverse search: PDF-XChange Editor" + none +
           "Inverse search: Microsoft Edge" + none,
       {"-reuse-instance -inverse-search \"\\\"ed\\\" \\\"%f\\\"\"  \"s.pdf\"",
        "", " \"f.pdf\"", " \"x.pdf\"", " \"f.pdf\"", "file:///C:/work/b.pdf"}},
      {"SumatraPDF running",
       {"-e", "ed %f", "-p", "2", "s.pdf"},
       true,
       "Editor: ed %f\nPage: 2\n" + keeps,
       {}},
      {"too long with the command",
       {"-e", longest + " %f", "s.pdf"},
       false,
       "Editor: " + longest +
           " %f\nInverse search: editor command not handed to SumatraPDF (the "
           "start would be longer than 519 characters); opening without it\n",
       {"-reuse-instance  \"s.pdf\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake::Reset();
    fake::State().workingDirectory = "C:\\work\\";
    auto& associations = fake::State().associations;
    associations["s.pdf"] = "C:\\Tools\\SumatraPDF\\SumatraPDF.exe";
    associations["r.pdf"] = "C:\\Adobe\\Reader 11.0\\Reader\\AcroRd32.exe";
    associations["f.pdf"] = "C:\\Foxit\\FoxitReader.exe";
    associations["x.pdf"] = "C:\\Tracker\\PDFXEdit.exe";
    associations["b.pdf"] = "C:\\Edge\\msedge.exe";
    // Stands for a SumatraPDF that is already running; no DDE server answers in the other rows.
    fake::State().win32.ddeServerAnswers = c.sumatraRuns;
    std::vector<std::string> arguments = {"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const fake::RunResult result = fake::Run(kHost, arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> parameters;
    for (const auto& launch : fake::State().win32.launches) {
      parameters.push_back(launch.parameters);
    }
    EXPECT_EQ(parameters, c.parameters);
  }
}

}  // namespace inverse_search

}  // namespace

namespace {

// What each family does with the keyboard: the right to the foreground given
// to a running Acrobat before each of its commands but not with -g, the
// keyboard given back after a start with -g, and the lines where a viewer
// cannot come forward or be kept back.
TEST(Focus, EachFamilyComesForwardOrSaysWhyNot) {
  const char kForward[] =
      "Focus: Acrobat or Reader cannot be brought forward; its window may "
      "stay behind\n";
  // `allowed` is the count for a viewer that was running already; the check further down replaces
  // it for an Acrobat started without -g. A running Acrobat is given its two rights and still gets
  // the line, because the window in front has not changed at the end of the run.
  const struct {
    const char* viewer;
    bool running;  // a DDE server answers
    bool background;
    std::size_t allowed;  // the rights to the foreground given
    bool givenBack;       // SetForeground to the window from before
    std::string line;     // the last line, empty: none about focus
  } cases[] = {
      {"C:\\Adobe\\Reader 11.0\\AcroRd32.exe", true, false, 2, false, kForward},
      {"C:\\Adobe\\Reader 11.0\\AcroRd32.exe", true, true, 0, false, ""},
      // Started, it takes the foreground and is sent the right too.
      {"C:\\Adobe\\Reader 11.0\\AcroRd32.exe", false, false, 0, false, ""},
      {"C:\\Adobe\\Reader 11.0\\AcroRd32.exe", false, true, 0, true, ""},
      {"C:\\Foxit\\FoxitReader.exe", false, false, 0, false, ""},
      // Its start may hand the document to a running one, which this run
      // does not watch: given back, and said all the same.
      {"C:\\Foxit\\FoxitReader.exe", false, true, 0, true,
       "Focus: Foxit Reader cannot be kept back; it may take the keyboard "
       "(-g)\n"},
      {"C:\\Tracker\\PDFXEdit.exe", false, true, 0, true,
       "Focus: PDF-XChange Editor cannot be kept back; it may take the "
       "keyboard (-g)\n"},
      {"C:\\sioyek\\sioyek.exe", false, true, 0, true,
       "Focus: sioyek cannot be kept back; it may take the keyboard (-g)\n"},
      {"C:\\Chrome\\chrome.exe", false, false, 0, false, ""},
      {"C:\\Chrome\\chrome.exe", false, true, 0, true,
       "Focus: Google Chrome cannot be kept back; it may take the keyboard "
       "(-g)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.viewer) + (c.running ? " running" : "") +
                 (c.background ? " -g" : ""));
    fake::Reset();
    fake::State().workingDirectory = "C:\\docs\\";
    fake::State().associations["a.pdf"] = c.viewer;
    // Acrobat's own service answers a running one; a started one's server
    // comes up with it.
    fake::State().win32.serverUpAfterMs = c.running ? 0 : 2000;
    std::vector<std::string> arguments = {"pdfjump", "-p", "2", "a.pdf"};
    // Goes in right behind the program's name, so that it stands before the document it is to
    // apply to.
    if (c.background) arguments.insert(arguments.begin() + 1, "-g");
    const fake::RunResult result = fake::Run(kHost, arguments);
    EXPECT_EQ(result.status, 0);
    // The output ends in a newline, so the search starts one character before it and finds the end
    // of the line before. With a single line there is none to find: rfind gives npos, npos + 1
    // wraps to 0, and the whole output is the last line.
    const std::size_t last =
        result.output.rfind('\n', result.output.size() - 2);
    const std::string lastLine = result.output.substr(last + 1);
    // rfind with position 0 tests only the beginning. Any other last line, such as "Page: 2",
    // counts as nothing said about the focus.
    EXPECT_EQ(lastLine.rfind("Focus:", 0) == 0 ? lastLine : "", c.line);
    EXPECT_EQ(fake::State().win32.launches.empty(), c.running);
    const std::size_t allowed = fake::State().win32.allowedForeground.size();
    // A started Acrobat is sent its commands with the right too.
    const bool startedAcrobat =
        !c.running && !c.background && c.viewer[3] == 'A';  // C:\Adobe
    EXPECT_EQ(allowed, startedAcrobat ? 2u : c.allowed);
    for (std::size_t i = 0; i < allowed; ++i) {
      EXPECT_EQ(fake::State().win32.allowedForeground[i].process, 4242u);
      // The first right comes before any command and the second after one, so each command has its
      // own. Two rights given together ahead of both commands would fail.
      EXPECT_EQ(fake::State().win32.allowedForeground[i].executesBefore, i);
    }
    EXPECT_EQ(fake::State().win32.foregroundSet,
              c.givenBack ? std::vector<std::uintptr_t>{0x500}
                          : std::vector<std::uintptr_t>{});
    // 0x500 is the window that had the keyboard before the run, and 0x600 the one in front after a
    // start without -g. A running Acrobat leaves 0x500 in front even without -g, which is the case
    // its "Focus:" line speaks of.
    EXPECT_EQ(fake::State().win32.foregroundWindow, c.background ? 0x500u
                                                    : c.running  ? 0x500u
                                                                 : 0x600u);
  }
}

}  // namespace
