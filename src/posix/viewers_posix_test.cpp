/*
 * Checks two steps of a start: a viewer's path decides its family, then family, request and
 * document become an exact argument vector or a refusal. The fake platform holds state shared
 * between cases, such as the executables and the working directory, so the table tests for starts
 * reset it, set up what a row needs and only then call the builder. The inverse search part goes
 * one step further. It parses an editor command, builds a family's form of it, and runs that form
 * through small imitations of zathura and okular, so that what is compared is what the editor
 * would finally be started with.
 */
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

// One path with the answer expected on each platform, so that a row also shows that the two tables
// stay apart: firefox.exe is a browser on Windows and no known viewer here.
struct ClassifyCase {
  const char* viewerPath;
  ViewerFamily posix;
  // Expected for both Windows releases alike. ViewerAcrobat is also what a path of no known
  // program gets there, the empty path included, so in many rows it means no match.
  win32::ViewerFamily windows;
};

// The name must match whole and in its exact case: Firefox, okular5 and evince-previewer are no
// known viewers. A path ending in a slash has no base name left to match. A backslash does not
// separate directories on POSIX, so the sioyek.exe path counts as one long name and ends as
// ViewerOther.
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
    // The path alone must settle the Windows family in these rows. One that turned out differently
    // for the two releases would need an expectation for each.
    for (const win32::ViewerRelease release :
         {win32::ReleaseCurrent, win32::ReleaseEarlier}) {
      EXPECT_EQ(win32::ClassifyViewer(c.viewerPath, release).family, c.windows);
    }
  }
}

// The program, then its arguments.
std::vector<std::string> Started(const ViewerArguments& start) {
  // The program stays the first element even when it is empty, so a refused start gives a vector
  // of one empty string and not an empty vector. Tests of refusals therefore look at the fields
  // themselves.
  std::vector<std::string> got{start.program};
  got.insert(got.end(), start.arguments.begin(), start.arguments.end());
  return got;
}

// A request and the full command it must lead to. Number and text of the page are given apart, so
// that a row can make them differ and show which one reaches the viewer.
struct StartCase {
  ViewerFamily family;
  const char* viewerPath;
  std::int32_t page;
  // The page as it was typed. With 12 and "012abc" evince must be given "12". The text 4294967291
  // is 2^32 - 5, which is -5 in 32 bits, and a page of -5 counts as none.
  const char* pageText;
  const char* destination;
  std::vector<std::string> started;  // the program, then its arguments
};

// The order of the elements is part of what is checked: evince, papers, okular, zathura and sioyek
// take the page as an option before the document, while mupdf and xpdf take a name after it. The
// okular rows with 4abc, 2.0 and a lone dash are the near misses of a page number, which must
// still pass as destinations; the refusals are in the next test.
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
    // Finds the document by its exact text. For evince with page 12 the arguments are -i, 12 and
    // a.pdf, so the index is 2, counted without the program. In okular's "a.pdf#Chapter 5" no
    // element equals a.pdf, and the marker for a joined document must stay. A row whose
    // destination were a.pdf itself would confuse this search.
    for (std::size_t i = 0; i < result.arguments.size(); ++i) {
      if (result.arguments[i] == "a.pdf") alone = i;
    }
    EXPECT_EQ(result.document, alone);
  }
}

// A destination with no page beside it, since a page would win and the destination would not be
// looked at.
struct RefusalCase {
  ViewerFamily family;
  const char* viewerPath;
  const char* destination;
  const char* refusal;
};

TEST(BuildViewerArguments, RefusesWhatTheViewerWouldMisread) {
  // Shared by the okular rows whose destination is a whole number once the sign and the blanks
  // around it are set aside, as in " -2 ". Sent after the '#', such a name would open a page
  // instead of the destination.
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
    // A refusal must not leave a half-built command behind that a caller could start by mistake.
    EXPECT_TRUE(result.arguments.empty());
  }
}

// mupdf takes a name only in its OpenGL build, and Debian's xpdf wrapper
// would split one: both look for the program beside the viewer.
struct CompanionCase {
  ViewerFamily family;
  const char* viewerPath;
  // A full path, because the directory matters: /opt/mupdf-gl is of no use to /usr/bin/mupdf, and
  // that row is refused.
  const char* executable;  // what IsExecutableFile finds
  std::int32_t page;
  const char* destination;
  std::vector<std::string> started;  // empty: refused with `refusal`
  const char* refusal;
};

// The companion is used only when a destination needs it: with page 3 mupdf itself starts,
// although mupdf-gl is there. Going over to mupdf-gl brings its own limit, as it would read "02"
// as a page. xpdf has no such limit, because the plus sign in front marks a name. Without its
// companion xpdf still starts, whereas mupdf refuses.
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
    // Has to follow the reset. The third row expects a refusal because mupdf-gl is not beside
    // mupdf, and it would fail if /usr/bin/mupdf-gl were left over from the two rows before it.
    fake::State().posix.executables.insert(c.executable);
    const ViewerArguments result = BuildViewerArguments(
        c.family, Request(c.page, c.destination), "a.pdf", c.viewerPath);
    EXPECT_EQ(result.refusal, fake::Optional(c.refusal));
    // An empty vector marks a refused row. It cannot be compared with Started, which has at least
    // the program's element, so only the arguments are checked.
    if (c.started.empty()) {
      EXPECT_TRUE(result.arguments.empty());
    } else {
      EXPECT_EQ(Started(result), c.started);
    }
  }
}

// No shell and no quoting: a value is one element, byte for byte.
TEST(BuildViewerArguments, ValuesArriveWhole) {
  // Text that a shell, an option parser or a desktop entry's field codes would act on, and bytes
  // that are not valid UTF-8. A '#' or a plain number has no place here, since okular refuses
  // those and every value must get through each family below.
  const std::string values[] = {
      "two words", "-x",          "--page-index=2", "say \"hi\"", "it's",
      "tab\there", "new\nline",   "$(reboot)",      "*",          "a\\b\\",
      "  ",        "\xe9t\xe9 5", "+intro",         "x;y|z&",     "%U",
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    fake::Reset();
    // Both companions must be there: without mupdf-gl the mupdf start below would be refused, and
    // with xpdf.real a name with blanks goes past the wrapper. Only the arguments are compared,
    // not which program was chosen.
    fake::State().posix.executables = {"/usr/bin/mupdf-gl",
                                       "/usr/bin/xpdf.real"};
    // The value is put into the path as well, so the document's element is tested with the same
    // difficult text as the destination's.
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
    // zathura takes no destination, so the value goes in as the page's text instead. Only the
    // number 8 may reach the command, whatever the text holds.
    EXPECT_EQ(BuildViewerArguments(ViewerZathura, Request(8, value, ""), path,
                                   "/usr/bin/zathura")
                  .arguments,
              (std::vector<std::string>{"-P", "8", path}));
  }
}

// The longest values that a run lets through arrive whole: each is its own
// element, and okular's joined one holds both.
TEST(BuildViewerArguments, LongestValuesAreNeverCut) {
  // One slash, kMaxPathLength - 5 letters and the four characters of ".pdf" add up to exactly
  // kMaxPathLength.
  const std::string path = "/" + std::string(kMaxPathLength - 5, 'p') + ".pdf";
  const std::string destination(kMaxDestinationLength, 'd');
  const OpenRequest request = Request(0, "", destination);
  const ViewerArguments okular =
      BuildViewerArguments(ViewerOkular, request, path, "/usr/bin/okular");
  ASSERT_EQ(okular.refusal, std::nullopt);
  // The longest single element of these families: path, '#' and destination together,
  // kMaxPathLength + 1 + kMaxDestinationLength characters. A buffer or check sized for one value
  // alone would fail here.
  EXPECT_EQ(okular.arguments,
            (std::vector<std::string>{path + "#" + destination}));
  const ViewerArguments evince =
      BuildViewerArguments(ViewerEvince, request, path, "/usr/bin/evince");
  EXPECT_EQ(evince.arguments,
            (std::vector<std::string>{"-n", destination, path}));
}

// The place travels in the URL's fragment, so whatever could end the path or the name early has to
// be percent-encoded. In "100%41" the percent sign becomes %25 and gives "100%2541"; left as it
// is, the browser would decode %41 to the letter A and look for another file. The accented letter
// is encoded byte by byte, as %C3%AD, while the slashes between directories stay.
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
    // With false the lookup itself fails. With true it succeeds, but the empty working directory
    // leaves a.pdf relative, and a file URL cannot be made from that. Both must end in the same
    // refusal.
    fake::State().absolutePathSucceeds = succeeds;
    fake::State().workingDirectory = "";
    const ViewerArguments result = BuildViewerArguments(
        ViewerBrowser, Request(2, ""), "a.pdf", "/usr/bin/firefox");
    EXPECT_EQ(result.refusal, "No absolute path for 'a.pdf': not opened\n");
    EXPECT_TRUE(result.program.empty());
  }
}

namespace inverse_search {

// The source the tests' viewers find: blanks, both quotes, a %, and what a
// shell would expand, and zathura's own name for the line.
const char kSource[] = "/home/me/my docs/it's \"a\" 50% $x `y` %{line}.tex";

// Reads a command as -e would and hands back the parsed form. A parse error is reported with its
// reason but does not stop the test, because googletest's fatal assertions cannot be used in a
// function that returns a value.
EditorCommand Parsed(const std::string& text) {
  EditorCommand command;
  std::string why;
  EXPECT_TRUE(ParseEditorCommand(text, EditorSyntaxPosix, command, why))
      << text << ": " << why;
  return command;
}

std::string Replaced(std::string text, const std::string& name,
                     const std::string& value) {
  // The search goes on behind the inserted value, so a name inside that value is not replaced
  // again and a value that contains its own name cannot keep the loop running. `name` must not be
  // empty, as an empty string is found at every position.
  for (std::size_t at = text.find(name); at != std::string::npos;
       at = text.find(name, at + value.size())) {
    text.replace(at, name.size(), value);
  }
  return text;
}

// zathura: GLib's shell words, then the line, the column and the input put
// into each word in that order.
std::vector<std::string> AsZathuraRunsIt(const std::string& command) {
  // Splitting comes before replacing, so the blanks and quotes in the source's path cannot break a
  // word apart.
  std::vector<std::string> words = SplitShellWords(command);
  for (std::string& word : words) {
    word = Replaced(word, "%{line}", "42");
    word = Replaced(word, "%{column}", "0");
    // The input has to come last. The source's own name contains %{line}, and if it were put in
    // first, the step for the line would turn that part into 42 and name a different file.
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
    // A single quote cannot stand inside single quotes, so each one closes them, adds an escaped
    // quote and opens them again: it's becomes 'it'\''s' once the outer quotes are on.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  quoted += "'";
  for (std::size_t at = 0; at < command.size(); ++at) {
    const char c = command[at];
    // Outside single quotes a backslash and the character after it are copied as a pair, so an
    // escaped quote does not flip `single` and an escaped percent is not expanded. The increment
    // here and the loop's own step together move past both characters.
    if (!single && c == '\\' && at + 1 < command.size()) {
      expanded += command.substr(at++, 2);
      continue;
    }
    if (c == '\'') single = !single;
    // A percent sign at the very end has nothing to combine with and stays as it is.
    if (c != '%' || at + 1 == command.size()) {
      expanded += c;
      continue;
    }
    const char next = command[++at];
    if (next == 'f') {
      // Inside single quotes the outer pair is dropped, because the command's own quotes already
      // surround the place; the inner '\'' sequences still work there. Keeping the pair would
      // close the command's quotes and leave the path's blanks bare.
      expanded += single ? quoted.substr(1, quoted.size() - 2) : quoted;
    } else if (next == 'l') {
      expanded += "42";
    } else {
      // Turns %% into a single percent sign. After any other letter only the percent sign is lost.
      expanded += next;
    }
  }
  // Splitting comes after expanding, the reverse of zathura's order, which is why the path needs
  // quoting here and not there.
  return SplitShellWords(expanded);
}

struct FormCase {
  const char* command;              // as -e gives it
  std::vector<std::string> editor;  // what the editor is started with
};

// Both viewers must end up starting the editor with the same words, although their forms differ.
// The rows cover a place joined to other text, a path inside nested quotes, %% for a plain percent
// sign, an empty argument that must not vanish, and $HOME, which must arrive unexpanded.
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
    // Fatal, since the lines below index both elements.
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

// In a command %% stands for a plain percent sign, so "ed %%{line}" asks for the literal word
// %{line}. zathura would put the line number there, so the command is refused rather than changed.
TEST(InverseSearch, ZathuraRefusesTextItWouldReplace) {
  for (const char* command :
       {"ed %%{line}", "ed '%%{input}'", "ed x%%{column}y %f"}) {
    SCOPED_TRACE(command);
    const EditorArguments zathura =
        BuildEditorArguments(ViewerZathura, Parsed(command));
    // Must be fatal: the next check reads through the optional.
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
  // The line's place is %2 in this form, so a 5 right behind it would run together with it as %25.
  // The command is refused instead of being sent with a different meaning.
  EXPECT_TRUE(
      BuildEditorArguments(ViewerSioyek, Parsed("ed %l5")).refusal.has_value());
}

// Walks the enumerators by number up to kFamilyCount, so a family added below that count is
// checked without a new row. If it takes an editor command, the condition here has to name it too.
TEST(InverseSearch, OnlyZathuraOkularAndSioyekTakeACommand) {
  for (int family = 0; family < kFamilyCount; ++family) {
    const auto f = static_cast<ViewerFamily>(family);
    SCOPED_TRACE(family);
    EXPECT_EQ(Can(AbilitiesOf(f), TakesEditor),
              f == ViewerZathura || f == ViewerOkular || f == ViewerSioyek);
    if (!Can(AbilitiesOf(f), TakesEditor)) {
      // A family without the ability must hand over nothing, even for a command as plain as this
      // one, so a caller that skips the ability check adds no stray arguments.
      EXPECT_TRUE(BuildEditorArguments(f, Parsed("ed %f")).arguments.empty());
    }
  }
}

}  // namespace inverse_search

}  // namespace
