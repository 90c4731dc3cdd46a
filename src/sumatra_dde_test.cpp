/*
 * Checks the DDE command text built for SumatraPDF and the calls made when a document is handed to
 * a running viewer or a new viewer is started. The first tests call SumatraCommandText directly;
 * the others run the program through fake::Run and read what it left in fake::State(). Expected
 * call logs are put together by Join from Handover, kConnect, kEnd and Launch, and where a log is
 * compared whole, an extra, missing or reordered call fails the test. The fake's state is shared,
 * so Arrange has to come before the associations and failures are set, and those before the run.
 */
#include "sumatra_dde.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "viewers_win32.h"

namespace {

using namespace win32;
using fake::Request;

const char kSumatra[] = "C:\\Tools\\SumatraPDF\\SumatraPDF.exe";

// One call of SumatraCommandText and the text it should give. A page below 1 counts as no page, so
// -5 with "intro" yields GotoNamedDest, and INT32_MIN without a destination yields Open alone.
struct TextCase {
  const char* path;
  std::int32_t page;
  std::string destination;
  std::string text;  // empty: cannot be sent
};

TEST(SumatraCommandText, OpensThenGoesToThePageOrDestination) {
  // The first command is the same in each case on this path; only what follows it depends on the
  // page and destination.
  const std::string open = "[Open(\"C:\\d\\a.pdf\",0,1,0)]";
  const TextCase cases[] = {
      {"C:\\d\\a.pdf", 0, "", open},
      {"C:\\d\\a.pdf", 3, "", open + "[GotoPage(\"C:\\d\\a.pdf\",3)]"},
      {"C:\\d\\a.pdf", 2147483647, "",
       open + "[GotoPage(\"C:\\d\\a.pdf\",2147483647)]"},
      {"C:\\d\\a.pdf", 0, "Chapter 5",
       open + "[GotoNamedDest(\"C:\\d\\a.pdf\",\"Chapter 5\")]"},
      // A page wins; a destination goes only when no page is asked for.
      {"C:\\d\\a.pdf", 4, "intro", open + "[GotoPage(\"C:\\d\\a.pdf\",4)]"},
      {"C:\\d\\a.pdf", 4, "x\"y", open + "[GotoPage(\"C:\\d\\a.pdf\",4)]"},
      {"C:\\d\\a.pdf", -5, "intro",
       open + "[GotoNamedDest(\"C:\\d\\a.pdf\",\"intro\")]"},
      {"C:\\d\\a.pdf", INT32_MIN, "", open},
      // What the syntax reads inside quotes passes unchanged.
      {"C:\\my docs\\b (2).pdf", 0, "a)][Close(),\\%s\n",
       "[Open(\"C:\\my docs\\b (2).pdf\",0,1,0)][GotoNamedDest(\"C:\\my "
       "docs\\b (2).pdf\",\"a)][Close(),\\%s\n\")]"},
      {"C:\\D\xfcrer\\\xe9t\xe9.pdf", 1, "",
       "[Open(\"C:\\D\xfcrer\\\xe9t\xe9.pdf\",0,1,0)][GotoPage(\"C:\\D\xfcrer"
       "\\\xe9t\xe9.pdf\",1)]"},
      // A quote would end the value and run the rest as commands.
      {"C:\\d\\a.pdf", 0, "x\")][Close(\"C:\\d\\a.pdf", ""},
      {"C:\\d\\a\".pdf", 0, "", ""},
      {"C:\\d\\a\".pdf", 3, "", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.page) + " " +
                 c.destination);
    // An empty expected text stands for std::nullopt, so a refused command is told apart from one
    // that was built.
    EXPECT_EQ(SumatraCommandText(c.path, Request(c.page, c.destination)),
              fake::Optional(c.text));
  }
}

TEST(SumatraCommandText, NeverLongerThan519Characters) {
  // Open and GotoNamedDest: the path twice and 38 characters besides.
  const std::string path = "C:\\" + std::string(110, 'p') + ".pdf";
  // The path has 3 + 110 + 4 = 117 characters, so the text has 2 * 117 + 38 + 247 = 519, the
  // longest allowed; one more character in the destination makes 520 and is refused.
  EXPECT_EQ(SumatraCommandText(path, Request(0, std::string(247, 'd')))->size(),
            519u);
  EXPECT_EQ(SumatraCommandText(path, Request(0, std::string(248, 'd'))),
            std::nullopt);
  // Open and GotoPage: the path twice, the number and 31 besides.
  const std::string longer = "C:\\" + std::string(232, 'p') + ".pdf";
  // Here the path has 239 characters: 2 * 239 + 31 + 10 digits = 519.
  EXPECT_EQ(SumatraCommandText(longer, Request(1234567890, ""))->size(), 519u);
  // A longer path counts twice and the dropped digit once, so this is 2 * 240 + 31 + 9 = 520, just
  // over the limit.
  EXPECT_EQ(SumatraCommandText(longer + "x", Request(123456789, "")),
            std::nullopt);
}

// The calls that end a run in which the viewer is started: start, wait, then close the process
// handle. They are the same whatever made the handover fail.
std::vector<std::string> Launch(const std::string& parameters) {
  return {"StartViewer " + std::string(kSumatra) + " | " + parameters,
          "WaitForProcess 100 3000", "CloseProcess 100"};
}

// The calls of one run on a.pdf, from the lookup on.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> calls = {"FindAssociatedExecutable a.pdf"};
  for (const std::vector<std::string>& part : parts) {
    calls.insert(calls.end(), part.begin(), part.end());
  }
  return calls;
}

// The exchange with SumatraPDF's server after the path is made absolute;
// `data` empty: no server answered.
std::vector<std::string> Handover(const std::string& data) {
  fake::DdeExchange exchange;
  exchange.service = "SUMATRA";
  exchange.unicode = true;
  exchange.data = data;
  std::vector<std::string> calls = fake::DdeCalls(exchange);
  // The path is made absolute before DDE is touched, so this call goes ahead of those the fake
  // lists for the exchange.
  calls.insert(calls.begin(), "AbsolutePath a.pdf");
  return calls;
}

// The exchange up to an open conversation, spelled out for the case that breaks off after
// connecting, which Handover does not describe. Both name strings are freed as soon as the
// connection is made.
const std::vector<std::string> kConnect = {
    "AbsolutePath a.pdf",           "DdeInitializeUnicode 0",
    "DdeCreateString 7 SUMATRA",    "DdeCreateString 7 control",
    "DdeConnect 7 SUMATRA control", "DdeFreeString 7 SUMATRA",
    "DdeFreeString 7 control"};
// The conversation is closed before the DDE instance it belongs to is released; this is expected
// even when no command could be sent.
const std::vector<std::string> kEnd = {"DdeDisconnect 55", "DdeUninitialize 7"};

// A fresh fake that makes relative paths absolute in C:\work.
void Arrange() {
  fake::Reset();
  // The trailing backslash matters to the expected texts: a.pdf becomes C:\work\a.pdf.
  fake::State().workingDirectory = "C:\\work\\";
}

TEST(HandOverToSumatra, ARunningViewerTakesTheDocumentAndNothingStarts) {
  Arrange();
  fake::State().associations["a.pdf"] = kSumatra;
  const fake::RunResult result =
      fake::Run(win32::kHost, {"pdfjump", "-p", "3", "a.pdf"});
  EXPECT_EQ(result.output, "Page: 3\n");
  EXPECT_EQ(result.status, 0);
  const std::string text =
      "[Open(\"C:\\work\\a.pdf\",0,1,0)][GotoPage(\"C:\\work\\a.pdf\",3)]";
  // Join adds nothing after the handover, so a StartViewer call here would fail the comparison.
  EXPECT_EQ(fake::State().calls, Join({Handover(text)}));
  // The data sent includes the terminating null character, which the log of calls does not show.
  EXPECT_EQ(fake::State().executed, std::vector<std::string>{text + '\0'});
  EXPECT_EQ(fake::State().executedUnicode, std::vector<bool>{true});
}

// One reason for the handover to fail. `arrange` changes the fresh fake just before the run, and
// `untilLaunch` shows how far the exchange got; the launch calls are added by the test.
struct FallBackCase {
  const char* what;
  std::vector<std::string> arguments;  // before a.pdf
  void (*arrange)(fake::Platform&);
  std::vector<std::string> untilLaunch;  // the calls after the lookup
  std::string parameters;
};

TEST(HandOverToSumatra, WithoutATakerTheViewerStartsAsBefore) {
  // The command carries the page as a number, 5, while the viewer's parameters keep "05" as it was
  // typed.
  const std::string pageText =
      "[Open(\"C:\\work\\a.pdf\",0,1,0)][GotoPage(\"C:\\work\\a.pdf\",5)]";
  const FallBackCase cases[] = {
      {"no server answers",
       {"-p", "05"},
       [](fake::Platform& p) { p.ddeServerAnswers = false; },
       Join({Handover("")}),
       "-reuse-instance -page 05 \"a.pdf\""},
      {"the server refuses the command",
       {"-p", "05"},
       [](fake::Platform& p) { p.ddeExecuteAccepted = false; },
       Join({Handover(pageText)}),
       "-reuse-instance -page 05 \"a.pdf\""},
      {"the text does not convert",
       {"-p", "05"},
       [](fake::Platform& p) { p.unicodeConversionSucceeds = false; },
       Join({kConnect, {"DdeCreateUnicodeData 7 " + pageText}, kEnd}),
       "-reuse-instance -page 05 \"a.pdf\""},
      {"DDE does not initialise",
       {"-p", "05"},
       [](fake::Platform& p) { p.ddeInitializeSucceeds = false; },
       Join({{"AbsolutePath a.pdf", "DdeInitializeUnicode 0"}}),
       "-reuse-instance -page 05 \"a.pdf\""},
      {"no absolute path",
       {"-p", "05"},
       [](fake::Platform& p) { p.absolutePathSucceeds = false; },
       Join({{"AbsolutePath a.pdf"}}),
       "-reuse-instance -page 05 \"a.pdf\""},
      {"a quote in the destination",
       {"-d", "say \"hi\""},
       [](fake::Platform&) {},
       Join({{"AbsolutePath a.pdf"}}),
       "-reuse-instance -nameddest \"say \\\"hi\\\"\" \"a.pdf\""},
      {"a command over 519 characters",
       {"-d", std::string(259, 'd')},
       [](fake::Platform& p) {
         // The absolute path becomes 108 + 5 = 113 characters, so the command has 2 * 113 + 38 +
         // 259 = 523 and is not sent. The viewer's own parameters hold only the short name and
         // stay under the limit, so the viewer can still start.
         p.workingDirectory = "C:\\work" + std::string(100, 'w') + "\\";
       },
       Join({{"AbsolutePath a.pdf"}}),
       "-reuse-instance -nameddest " + std::string(259, 'd') + " \"a.pdf\""},
  };
  for (const FallBackCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Resets the fake for each case, so a failure set by one does not carry over to the next.
    Arrange();
    fake::State().associations["a.pdf"] = kSumatra;
    c.arrange(fake::State());
    std::vector<std::string> arguments = {"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back("a.pdf");
    const fake::RunResult result = fake::Run(win32::kHost, arguments);
    std::vector<std::string> expected = c.untilLaunch;
    const std::vector<std::string> launch = Launch(c.parameters);
    expected.insert(expected.end(), launch.begin(), launch.end());
    EXPECT_EQ(fake::State().calls, expected);
    EXPECT_EQ(result.status, 0);
    // The page or destination is reported once, and the failed handover adds no message of its
    // own.
    EXPECT_EQ(result.output, c.arguments[0] == "-p"
                                 ? "Page: 5\n"
                                 : "Dest: " + c.arguments[1] + "\n");
  }
}

TEST(HandOverToSumatra, ParametersThatCannotStartTheViewerAreRefusedFirst) {
  // Refused whether or not a viewer is running, so nothing is asked of one.
  Arrange();
  fake::State().associations["a.pdf"] = kSumatra;
  // This reads as page 1, whose DDE command would be short enough to send. The parameters keep the
  // text as typed: 22 + 494 + 8 = 524 characters. The refusal therefore shows that they are
  // checked before the handover is tried.
  const std::string page = "1" + std::string(493, 'x');
  const fake::RunResult result =
      fake::Run(win32::kHost, {"pdfjump", "-p", page, "a.pdf"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output,
            "Page: 1\nViewer parameters longer than 519 characters: 'a.pdf' "
            "not opened\n");
  EXPECT_EQ(fake::State().calls,
            std::vector<std::string>{"FindAssociatedExecutable a.pdf"});
}

TEST(HandOverToSumatra, EachDocumentOfARunIsAskedForItself) {
  // Scripted outcomes: a.pdf handed over, b.pdf refused and started, c.pdf
  // without an answer and started.
  Arrange();
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
    fake::State().associations[name] = kSumatra;
  }
  fake::State().associations["f.pdf"] = "C:\\Foxit\\FoxitReader.exe";
  fake::State().outcomes =
      "\x07\x07\x07"
      "\x07\x07\x03\x07"
      "\x07"
      "\x07\x03";
  // An option applies to the documents after it: a.pdf and b.pdf get the destination, f.pdf and
  // c.pdf page 2.
  const fake::RunResult result =
      fake::Run(win32::kHost, {"pdfjump", "-d", "intro", "a.pdf", "b.pdf", "-p",
                               "2", "f.pdf", "c.pdf"});
  EXPECT_EQ(result.output, "Dest: intro\nPage: 2\n");
  const std::vector<std::string> expected = {
      "[Open(\"C:\\work\\a.pdf\",0,1,0)][GotoNamedDest(\"C:\\work\\a.pdf\","
      "\"intro\")]",
      "[Open(\"C:\\work\\b.pdf\",0,1,0)][GotoNamedDest(\"C:\\work\\b.pdf\","
      "\"intro\")]"};
  // Stops the test here if the count differs, since the next lines index both elements. c.pdf adds
  // none because no server answered.
  ASSERT_EQ(fake::State().executed.size(), 2u);
  EXPECT_EQ(fake::State().executed[0], expected[0] + '\0');
  EXPECT_EQ(fake::State().executed[1], expected[1] + '\0');
  EXPECT_EQ(fake::State().executeAccepted, (std::vector<bool>{true, false}));
  std::vector<std::string> started;
  for (const fake::Platform::Launch& launch : fake::State().launches) {
    started.push_back(launch.parameters);
  }
  // Only SumatraPDF is asked: Foxit Reader is started straight away.
  EXPECT_EQ(started,
            (std::vector<std::string>{
                "-reuse-instance -nameddest intro \"b.pdf\"", " \"f.pdf\" -n 2",
                "-reuse-instance -page 2 \"c.pdf\""}));
  std::size_t asked = 0;
  for (const std::string& call : fake::State().calls) {
    // Matching at position 0 counts the calls by name, whatever arguments follow.
    if (call.rfind("DdeInitializeUnicode", 0) == 0) ++asked;
  }
  // One DDE session for each of a.pdf, b.pdf and c.pdf: the refusal of b.pdf does not keep c.pdf
  // from being asked for.
  EXPECT_EQ(asked, 3u);
}

}  // namespace
