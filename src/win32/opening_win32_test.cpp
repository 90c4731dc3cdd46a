/*
 * Runs the whole program against the fake platform and checks its output, its exit status and the
 * calls it made. The tests cover three decisions: a browser gets a URL, a viewer other than
 * Acrobat gets a line instead of a close command, and the lookup of a viewer comes before the
 * check of the extension. Where both releases should behave alike, the test loops over both hosts.
 */
#include "opening_win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fake_platform.h"
#include "fake_win32.h"

namespace {

using namespace win32;
using fake::Request;

// The expected calls are the complete log, so any DDE call would make the comparison fail. The
// relative a.pdf is joined to the working folder first, because a file: URL needs an absolute
// path.
TEST(OpenDocument, BrowserIsStartedWithTheUrlAndNeverSentDde) {
  for (const Host* host : {&win32::kHost, &win32::kEarlierHost}) {
    fake::Reset();
    fake::State().workingDirectory = "C:\\docs\\";
    fake::State().associations["a.pdf"] =
        "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
    const fake::RunResult result =
        fake::Run(*host, {"pdfjump", "-d", "sec2", "a.pdf"});
    EXPECT_EQ(result.output, "Dest: sec2\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(fake::State().calls,
              (std::vector<std::string>{
                  "FindAssociatedExecutable a.pdf", "AbsolutePath a.pdf",
                  "StartViewer C:\\Program Files\\Google\\Chrome\\"
                  "Application\\chrome.exe | "
                  "file:///C:/docs/a.pdf#nameddest=sec2",
                  "WaitForProcess 100 3000", "CloseProcess 100"}));
  }
}

struct ClosingCase {
  const char* viewerPath;
  // The %s is replaced by hand below; the text is never used as a format string.
  const char* line;  // with %s for the document
};

// Only Acrobat is sent anything; every other viewer gets a line of its own
// and the documents after it are opened as ever.
TEST(CloseDocument, EveryOtherViewerSaysWhyNothingIsSent) {
  // FIREFOX.EXE in capitals checks that the program is recognised whatever the case of its file
  // name, while the line still says "Firefox".
  const ClosingCase cases[] = {
      {"C:\\Program Files\\SumatraPDF\\SumatraPDF.exe",
       "SumatraPDF does not lock documents: nothing to close for '%s'\n"},
      {"C:\\Foxit Software\\Foxit Reader\\FoxitReader.exe",
       "Foxit Reader cannot be told to close a document: nothing sent for "
       "'%s'\n"},
      {"C:\\Tracker\\PDFXCview.exe",
       "PDF-XChange Viewer cannot be told to close a document: nothing sent "
       "for '%s'\n"},
      {"C:\\Program Files\\Tracker Software\\PDF Editor\\PDFXEdit.exe",
       "PDF-XChange Editor cannot be told to close a document: nothing sent "
       "for '%s'\n"},
      {"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
       "Microsoft Edge cannot be told to close a document: nothing sent for "
       "'%s'\n"},
      {"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe",
       "Google Chrome cannot be told to close a document: nothing sent for "
       "'%s'\n"},
      {"C:\\Program Files\\Mozilla Firefox\\FIREFOX.EXE",
       "Firefox cannot be told to close a document: nothing sent for '%s'\n"},
      {"C:\\BraveSoftware\\brave.exe",
       "Brave cannot be told to close a document: nothing sent for '%s'\n"},
      {"C:\\Vivaldi\\Application\\vivaldi.exe",
       "Vivaldi cannot be told to close a document: nothing sent for '%s'\n"},
  };
  for (const Host* host : {&win32::kHost, &win32::kEarlierHost}) {
    for (const ClosingCase& c : cases) {
      SCOPED_TRACE(c.viewerPath);
      fake::Reset();
      fake::State().associations["my thesis.pdf"] = c.viewerPath;
      // The second document shows that -c applies to the first one alone and that the run goes on
      // after its line.
      fake::State().associations["b.pdf"] = "C:\\SumatraPDF\\SumatraPDF.exe";
      const fake::RunResult result = fake::Run(
          *host, {"pdfjump", "-p", "2", "-c", "my thesis.pdf", "b.pdf"});
      std::string line = c.line;
      line.replace(line.find("%s"), 2, "my thesis.pdf");
      // Nothing is printed for b.pdf, since a hand-over that succeeds is silent.
      EXPECT_EQ(result.output, "Page: 2\n" + line);
      EXPECT_EQ(result.status, 0);
      // SumatraPDF's GotoPage gets the page as typed, 2 here, whereas Acrobat's DocGoTo counts
      // from 0.
      fake::DdeExchange handover;
      handover.service = "SUMATRA";
      handover.unicode = true;
      handover.data =
          "[Open(\"/home/me/docs/b.pdf\",0,1,0)]"
          "[GotoPage(\"/home/me/docs/b.pdf\",2)]";
      // The first document causes its lookup and nothing more: no absolute path is asked for and
      // no DDE is begun before the next document's lookup.
      std::vector<std::string> expected = {
          "FindAssociatedExecutable my thesis.pdf",
          "FindAssociatedExecutable b.pdf",
          // The fake's SumatraPDF runs and takes the next document.
          "AbsolutePath b.pdf"};
      const std::vector<std::string> exchange = fake::DdeCalls(handover);
      expected.insert(expected.end(), exchange.begin(), exchange.end());
      EXPECT_EQ(fake::State().calls, expected);
    }
  }
}

// The lookup comes first: a document with no viewer is "not found" whatever
// its extension, and one with a viewer must then end in .pdf.
TEST(AssociationLookup, LooksUpBeforeTestingTheExtension) {
  // A missing viewer leaves the status at 0, but a file of another kind ends the run with 1: after
  // notes.txt, A.PDF is not started although it has a viewer. A.PDF also shows that the extension
  // may be in capitals. The two spaces before "A.PDF" in the expected start are the log's
  // separator and a space that begins the parameters themselves.
  struct Case {
    std::vector<std::string> arguments;
    const char* output;
    int status;
    std::vector<std::string> launches;
  } cases[] = {
      {{"nothing.txt"},
       "'nothing.txt' not found or Adobe Acrobat or Reader not installed.\n",
       0,
       {}},
      {{"notes.txt", "A.PDF"}, "Not a PDF file: 'notes.txt'\n", 1, {}},
      // Nothing of one document's viewer carries over to the next.
      {{"A.PDF", "b.pdf"},
       "cmd: [DocOpen(\"b.pdf\")]\n"
       "No answer from DDE service 'acroview': 'b.pdf' not shown\n",
       0,
       {"StartViewer C:\\Foxit\\Foxit Reader.exe |  \"A.PDF\"",
        "StartViewer C:\\Acro\\Acrobat.exe | (none)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    fake::Reset();
    // All the cases share these associations; nothing.txt is left out on purpose, so that its
    // lookup finds no viewer.
    fake::State().associations["notes.txt"] = "C:\\windows\\notepad.exe";
    fake::State().associations["A.PDF"] = "C:\\Foxit\\Foxit Reader.exe";
    fake::State().associations["b.pdf"] = "C:\\Acro\\Acrobat.exe";
    // Without a server to answer, Acrobat has to be started, and its start then appears among the
    // launches next to Foxit Reader's.
    fake::State().win32.ddeServerAnswers = false;
    std::vector<std::string> arguments = {"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const fake::RunResult result = fake::Run(win32::kHost, arguments);
    EXPECT_EQ(result.status, c.status);
    std::vector<std::string> launches;
    // Only the starts are kept, in their order, so the lookups and DDE calls between them do not
    // matter to this test.
    for (const std::string& call : fake::State().calls) {
      if (call.rfind("StartViewer", 0) == 0) launches.push_back(call);
    }
    EXPECT_EQ(launches, c.launches);
    EXPECT_EQ(result.output, c.output);
  }
}
}  // namespace
