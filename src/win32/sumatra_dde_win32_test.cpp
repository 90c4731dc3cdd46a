#include "sumatra_dde_win32.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "fake_win32.h"
#include "opening_win32.h"
#include "text.h"
#include "viewers_win32.h"

namespace {

using namespace win32;
using fake::Request;

const char kSumatra[] = "C:\\Tools\\SumatraPDF\\SumatraPDF.exe";

struct TextCase {
  const char* path;
  std::int32_t page;
  std::string destination;
  std::string text;  // empty: cannot be sent
};

TEST(SumatraCommandText, OpensThenGoesToThePageOrDestination) {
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
    EXPECT_EQ(SumatraCommandText(c.path, Request(c.page, c.destination)),
              fake::Optional(c.text));
  }
}

TEST(SumatraCommandText, NeverLongerThan519Characters) {
  // Open and GotoNamedDest: the path twice and 38 characters besides.
  const std::string path = "C:\\" + std::string(110, 'p') + ".pdf";
  EXPECT_EQ(SumatraCommandText(path, Request(0, std::string(247, 'd')))->size(),
            519u);
  EXPECT_EQ(SumatraCommandText(path, Request(0, std::string(248, 'd'))),
            std::nullopt);
  // Open and GotoPage: the path twice, the number and 31 besides.
  const std::string longer = "C:\\" + std::string(232, 'p') + ".pdf";
  EXPECT_EQ(SumatraCommandText(longer, Request(1234567890, ""))->size(), 519u);
  EXPECT_EQ(SumatraCommandText(longer + "x", Request(123456789, "")),
            std::nullopt);
}

TEST(SumatraSourcePath, TheRecordedNameAbsoluteAgainstTheDocumentsFolder) {
  const struct {
    const char* absolutePath;
    std::string input;
    std::string source;  // empty: the viewer cannot be given it
  } cases[] = {
      // Absolute names go as they are recorded, "/./" and all, so that the
      // viewer's own matching finds them.
      {"C:\\docs\\a.pdf", "C:\\docs\\./main.tex", "C:\\docs\\./main.tex"},
      {"C:\\docs\\a.pdf", "c:/docs/./main.tex", "c:/docs/./main.tex"},
      {"C:\\docs\\a.pdf", "D:\\other\\ch1.tex", "D:\\other\\ch1.tex"},
      {"C:\\docs\\a.pdf", "\\\\server\\share\\ch1.tex",
       "\\\\server\\share\\ch1.tex"},
      {"C:\\docs\\a.pdf", "//server/share/ch1.tex", "//server/share/ch1.tex"},
      // Relative ones, against the document's folder.
      {"C:\\docs\\a.pdf", "main.tex", "C:\\docs\\main.tex"},
      {"C:\\docs\\a.pdf", "./main.tex", "C:\\docs\\./main.tex"},
      {"C:\\docs\\a.pdf", "chapters/intro.tex", "C:\\docs\\chapters/intro.tex"},
      {"C:\\docs\\a.pdf", "../common/x.tex", "C:\\docs\\../common/x.tex"},
      {"C:\\a.pdf", "main.tex", "C:\\main.tex"},
      {"\\\\server\\share\\a.pdf", "main.tex", "\\\\server\\share\\main.tex"},
      {"C:/docs/a.pdf", "main.tex", "C:/docs\\main.tex"},
      {"C:\\D\xC3\xBCrer\\a.pdf", "\xC3\xA9t\xC3\xA9.tex",
       "C:\\D\xC3\xBCrer\\\xC3\xA9t\xC3\xA9.tex"},
      // What the viewer finds in no form: another system's root (TeX under
      // WSL), a drive's own current folder, bytes that are not UTF-8.
      {"C:\\docs\\a.pdf", "/mnt/c/docs/./main.tex", ""},
      {"C:\\docs\\a.pdf", "\\docs\\main.tex", ""},
      {"C:\\docs\\a.pdf", "C:main.tex", ""},
      {"C:\\docs\\a.pdf", "C:\\caf\xE9\\./main.tex", ""},
      {"C:\\docs\\a.pdf", "", ""},
      {"a.pdf", "main.tex", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.absolutePath) + " " + c.input);
    EXPECT_EQ(SumatraSourcePath(c.absolutePath, c.input),
              fake::Optional(c.source));
  }
}

// A request with the page found for a -s line and the record it came from.
OpenRequest Found(std::int32_t page, std::int32_t line,
                  const std::string& input,
                  const std::string& destination = "") {
  OpenRequest request = Request(page, destination);
  request.foundLine = FoundLine{line, input};
  return request;
}

TEST(SumatraCommandText, TheFoundLineGoesToTheViewersOwnForwardSearch) {
  const std::string open = "[Open(\"C:\\d\\a.pdf\",0,1,0)]";
  const struct {
    OpenRequest request;
    std::string text;  // empty: cannot be sent
  } cases[] = {
      {Found(3, 12, "C:\\d\\./main.tex"),
       open +
           "[ForwardSearch(\"C:\\d\\a.pdf\",\"C:\\d\\./main.tex\",12,0,0,1)]"},
      {Found(3, 2147483647, "ch 1/a.tex"),
       open +
           "[ForwardSearch(\"C:\\d\\a.pdf\",\"C:\\d\\ch 1/a.tex\",2147483647,0,"
           "0,1)]"},
      // The found line wins over the page and a destination, which a
      // quote would keep from being sent.
      {Found(3, 12, "main.tex", "x\"y"),
       open + "[ForwardSearch(\"C:\\d\\a.pdf\",\"C:\\d\\main.tex\",12,0,0,1)]"},
      // Inside quotes the syntax reads everything but a quote as it is.
      {Found(3, 12, "a)][Close(),%s.tex"),
       open +
           "[ForwardSearch(\"C:\\d\\a.pdf\",\"C:\\d\\a)][Close(),%s.tex\",12,"
           "0,0,1)]"},
      // No line: the page, as ever.
      {Found(3, 0, "main.tex"), open + "[GotoPage(\"C:\\d\\a.pdf\",3)]"},
      // A quote would end the name and run the rest as commands; a source
      // the viewer cannot be given is not sent either.
      {Found(3, 12, "say \"hi\".tex"), ""},
      {Found(3, 12, "x\")][Close(\"C:\\d\\a.pdf"), ""},
      {Found(3, 12, "/mnt/c/d/./main.tex"), ""},
      {Found(3, 12, "main\xE9.tex"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.foundLine.input);
    EXPECT_EQ(SumatraCommandText("C:\\d\\a.pdf", c.request),
              fake::Optional(c.text));
  }
  EXPECT_EQ(SumatraCommandText("C:\\d\\a\".pdf", Found(3, 12, "main.tex")),
            std::nullopt);
}

// The focus flag of Open and ForwardSearch brings the window forward, or
// with -g leaves it where it is; GotoPage and GotoNamedDest have none.
TEST(SumatraCommandText,
     TheFocusFlagsAskForTheForegroundUnlessInTheBackground) {
  const std::string path = "\"C:\\d\\a.pdf\"";
  const struct {
    OpenRequest request;
    std::string forward;
    std::string background;
  } cases[] = {
      {Request(0, ""), "[Open(" + path + ",0,1,0)]",
       "[Open(" + path + ",0,0,0)]"},
      {Request(3, ""), "[Open(" + path + ",0,1,0)][GotoPage(" + path + ",3)]",
       "[Open(" + path + ",0,0,0)][GotoPage(" + path + ",3)]"},
      {Request(0, "intro"),
       "[Open(" + path + ",0,1,0)][GotoNamedDest(" + path + ",\"intro\")]",
       "[Open(" + path + ",0,0,0)][GotoNamedDest(" + path + ",\"intro\")]"},
      {Found(3, 12, "main.tex"),
       "[Open(" + path + ",0,1,0)][ForwardSearch(" + path +
           ",\"C:\\d\\main.tex\",12,0,0,1)]",
       "[Open(" + path + ",0,0,0)][ForwardSearch(" + path +
           ",\"C:\\d\\main.tex\",12,0,0,0)]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forward);
    OpenRequest background = c.request;
    background.background = true;
    EXPECT_EQ(SumatraCommandText("C:\\d\\a.pdf", c.request), c.forward);
    EXPECT_EQ(SumatraCommandText("C:\\d\\a.pdf", background), c.background);
  }
}

TEST(SumatraCommandText, AForwardSearchIsNeverLongerThan519Characters) {
  // Open and ForwardSearch: the path twice, the source, the line and 45
  // characters besides.
  const std::string path = "C:\\" + std::string(100, 'p') + ".pdf";
  const std::string source = "C:\\" + std::string(253, 's');
  EXPECT_EQ(SumatraCommandText(path, Found(1, 1234, source))->size(), 519u);
  EXPECT_EQ(SumatraCommandText(path, Found(1, 12345, source)), std::nullopt);
  // Counted in characters: the same with a two-byte letter in the source.
  const std::string wide = "C:\\\xC3\xA9" + std::string(252, 's');
  EXPECT_EQ(CountCharacters(*SumatraCommandText(path, Found(1, 1234, wide))),
            519u);
}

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
  calls.insert(calls.begin(), "AbsolutePath a.pdf");
  return calls;
}

const std::vector<std::string> kConnect = {
    "AbsolutePath a.pdf",           "DdeInitializeUnicode 0",
    "DdeCreateString 7 SUMATRA",    "DdeCreateString 7 control",
    "DdeConnect 7 SUMATRA control", "DdeFreeString 7 SUMATRA",
    "DdeFreeString 7 control"};
const std::vector<std::string> kEnd = {"DdeDisconnect 55", "DdeUninitialize 7"};

// A fresh fake that makes relative paths absolute in C:\work.
void Arrange() {
  fake::Reset();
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
  EXPECT_EQ(fake::State().calls, Join({Handover(text)}));
  EXPECT_EQ(fake::State().win32.executed,
            std::vector<std::string>{text + '\0'});
  EXPECT_EQ(fake::State().win32.executedUnicode, std::vector<bool>{true});
}

struct FallBackCase {
  const char* what;
  std::vector<std::string> arguments;  // before a.pdf
  void (*arrange)(fake::Platform&);
  std::vector<std::string> untilLaunch;  // the calls after the lookup
  std::string parameters;
};

TEST(HandOverToSumatra, WithoutATakerTheViewerStartsAsBefore) {
  const std::string pageText =
      "[Open(\"C:\\work\\a.pdf\",0,1,0)][GotoPage(\"C:\\work\\a.pdf\",5)]";
  const FallBackCase cases[] = {
      {"no server answers",
       {"-p", "05"},
       [](fake::Platform& p) { p.win32.ddeServerAnswers = false; },
       Join({Handover("")}),
       "-reuse-instance -page 05 \"a.pdf\""},
      {"the server refuses the command",
       {"-p", "05"},
       [](fake::Platform& p) { p.win32.ddeExecuteAccepted = false; },
       Join({Handover(pageText)}),
       "-reuse-instance -page 05 \"a.pdf\""},
      {"the text does not convert",
       {"-p", "05"},
       [](fake::Platform& p) { p.win32.unicodeConversionSucceeds = false; },
       Join({kConnect, {"DdeCreateUnicodeData 7 " + pageText}, kEnd}),
       "-reuse-instance -page 05 \"a.pdf\""},
      {"DDE does not initialise",
       {"-p", "05"},
       [](fake::Platform& p) { p.win32.ddeInitializeSucceeds = false; },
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
         p.workingDirectory = "C:\\work" + std::string(100, 'w') + "\\";
       },
       Join({{"AbsolutePath a.pdf"}}),
       "-reuse-instance -nameddest " + std::string(259, 'd') + " \"a.pdf\""},
  };
  for (const FallBackCase& c : cases) {
    SCOPED_TRACE(c.what);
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
    EXPECT_EQ(result.output, c.arguments[0] == "-p"
                                 ? "Page: 5\n"
                                 : "Dest: " + c.arguments[1] + "\n");
  }
}

TEST(HandOverToSumatra, ParametersThatCannotStartTheViewerAreRefusedFirst) {
  // Refused whether or not a viewer is running, so nothing is asked of one.
  Arrange();
  fake::State().associations["a.pdf"] = kSumatra;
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
  const fake::RunResult result =
      fake::Run(win32::kHost, {"pdfjump", "-d", "intro", "a.pdf", "b.pdf", "-p",
                               "2", "f.pdf", "c.pdf"});
  EXPECT_EQ(result.output, "Dest: intro\nPage: 2\n");
  const std::vector<std::string> expected = {
      "[Open(\"C:\\work\\a.pdf\",0,1,0)][GotoNamedDest(\"C:\\work\\a.pdf\","
      "\"intro\")]",
      "[Open(\"C:\\work\\b.pdf\",0,1,0)][GotoNamedDest(\"C:\\work\\b.pdf\","
      "\"intro\")]"};
  ASSERT_EQ(fake::State().win32.executed.size(), 2u);
  EXPECT_EQ(fake::State().win32.executed[0], expected[0] + '\0');
  EXPECT_EQ(fake::State().win32.executed[1], expected[1] + '\0');
  EXPECT_EQ(fake::State().win32.executeAccepted,
            (std::vector<bool>{true, false}));
  std::vector<std::string> started;
  for (const fake::Win32State::Launch& launch : fake::State().win32.launches) {
    started.push_back(launch.parameters);
  }
  // Only SumatraPDF is asked: Foxit Reader is started straight away.
  EXPECT_EQ(started,
            (std::vector<std::string>{
                "-reuse-instance -nameddest intro \"b.pdf\"", " \"f.pdf\" -n 2",
                "-reuse-instance -page 2 \"c.pdf\""}));
  std::size_t asked = 0;
  for (const std::string& call : fake::State().calls) {
    if (call.rfind("DdeInitializeUnicode", 0) == 0) ++asked;
  }
  EXPECT_EQ(asked, 3u);
}

// Where the keyboard goes, through the whole run: a running viewer is given
// the right to the foreground before the execute and asked for it by the
// focus flag; with -g neither, and a viewer that a start brings forward
// gives the keyboard back to the window that had it.
TEST(HandOverToSumatra, TheViewerComesForwardOrTheKeyboardStaysWhereItWas) {
  const std::string forward =
      "[Open(\"C:\\work\\a.pdf\",0,1,0)][GotoPage(\"C:\\work\\a.pdf\",3)]";
  const std::string background =
      "[Open(\"C:\\work\\a.pdf\",0,0,0)][GotoPage(\"C:\\work\\a.pdf\",3)]";
  const std::vector<std::string> start =
      Launch("-reuse-instance -page 3 \"a.pdf\"");
  fake::DdeExchange kept;
  kept.service = "SUMATRA";
  kept.unicode = true;
  kept.data = background;
  kept.givesForeground = false;
  std::vector<std::string> keptCalls = fake::DdeCalls(kept);
  keptCalls.insert(keptCalls.begin(), "AbsolutePath a.pdf");
  const std::vector<std::string> before = {"ForegroundWindow"};
  const std::string kBack = "SetForeground " + std::to_string(0x500);
  const struct {
    const char* what;
    bool background;
    bool running;
    std::uint32_t serverProcess;  // 0: the conversation does not tell
    bool setForegroundSucceeds;
    std::vector<std::string> calls;  // after the lookup
    std::string output;              // after "Page: 3"
  } cases[] = {
      {"running", false, true, 4242, true, Handover(forward), ""},
      // Without the server's process, every process may take it.
      {"running, its process unknown", false, true, 0, true,
       [&] {
         fake::DdeExchange any;
         any.service = "SUMATRA";
         any.unicode = true;
         any.data = forward;
         any.serverProcess = 0;
         std::vector<std::string> calls = fake::DdeCalls(any);
         calls.insert(calls.begin(), "AbsolutePath a.pdf");
         return calls;
       }(),
       ""},
      // A start takes the foreground as Windows lets it; nothing is asked.
      {"started", false, false, 4242, true,
       [&] {
         std::vector<std::string> calls = Handover("");
         calls.insert(calls.end(), start.begin(), start.end());
         return calls;
       }(),
       ""},
      // -g: the running viewer is left where it is, and keeps the keyboard
      // where it was without being given it back.
      {"running, -g", true, true, 4242, true,
       [&] {
         std::vector<std::string> calls = before;
         calls.insert(calls.end(), keptCalls.begin(), keptCalls.end());
         calls.push_back("ForegroundWindow");
         return calls;
       }(),
       ""},
      // -g: a started viewer took it and is made to give it back.
      {"started, -g", true, false, 4242, true,
       [&] {
         std::vector<std::string> calls = before;
         std::vector<std::string> handover = Handover("");
         calls.insert(calls.end(), handover.begin(), handover.end());
         calls.insert(calls.end(), start.begin(), start.end());
         calls.insert(calls.end(),
                      {"ForegroundWindow", kBack, "ForegroundWindow"});
         return calls;
       }(),
       ""},
      // The user typed meanwhile: Windows refuses, and the run says so.
      {"started, -g, refused", true, false, 4242, false,
       [&] {
         std::vector<std::string> calls = before;
         std::vector<std::string> handover = Handover("");
         calls.insert(calls.end(), handover.begin(), handover.end());
         calls.insert(calls.end(), start.begin(), start.end());
         calls.insert(calls.end(), {"ForegroundWindow", kBack});
         return calls;
       }(),
       "Focus: SumatraPDF cannot be kept back; it may take the keyboard "
       "(-g)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Arrange();
    fake::State().associations["a.pdf"] = kSumatra;
    fake::State().win32.ddeServerAnswers = c.running;
    fake::State().win32.ddeServerProcess = c.serverProcess;
    fake::State().win32.setForegroundSucceeds = c.setForegroundSucceeds;
    std::vector<std::string> arguments = {"pdfjump", "-p", "3", "a.pdf"};
    if (c.background) arguments.insert(arguments.begin() + 1, "-g");
    const fake::RunResult result = fake::Run(win32::kHost, arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output,
              std::string(c.background ? "Background: on\n" : "") +
                  "Page: 3\n" + c.output);
    std::vector<std::string> expected = {"FindAssociatedExecutable a.pdf"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(fake::State().calls, expected);
    // The right is given before the text is executed, and only without -g.
    const std::vector<fake::Win32State::Allowance>& allowed =
        fake::State().win32.allowedForeground;
    ASSERT_EQ(allowed.size(), c.running && !c.background ? 1u : 0u);
    if (!allowed.empty()) {
      EXPECT_EQ(allowed[0].process, c.serverProcess);
      EXPECT_EQ(allowed[0].executesBefore, 0u);
      EXPECT_EQ(fake::State().win32.executed.size(), 1u);
    }
  }
}

// -s through the whole run, with a SyncTeX file beside the document that
// records its source under the name a case gives.
class ForwardSearchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fake::MakeTestFolder("sumatra");
    ASSERT_FALSE(folder_.empty());
    document_ = folder_ + "/thesis.pdf";
    ASSERT_TRUE(fake::WriteFile(document_, "%PDF-1.4\n"));
  }
  void TearDown() override { fake::RemoveTestFolder(folder_); }
  // Lines 1, 5 and 9 on pages 1, 2 and 3.
  void WriteSyncTex(const std::string& input) {
    ASSERT_TRUE(fake::WriteFile(
        folder_ + "/thesis.synctex",
        fake::SyncTexText(input,
                          "!100\n{1\n[1,1:0,0:10,10,0\nx1,1:0,0\n]\n}1\n"
                          "{2\n[1,4:0,0:10,10,0\nx1,5:0,0\n]\n}2\n"
                          "{3\n[1,8:0,0:10,10,0\nx1,9:0,0\n]\n}3\n",
                          6)));
  }
  std::string folder_;
  std::string document_;
};

TEST_F(ForwardSearchRunTest, SumatraMarksTheFoundLineWhereBothWaysCarryIt) {
  const std::string doc = "\"" + document_ + "\"";
  const std::string open = "[Open(" + doc + ",0,1,0)]";
  const std::string page2 = open + "[GotoPage(" + doc + ",2)]";
  const std::string longName = std::string(480, 'x') + ".tex";
  const struct {
    const char* what;
    std::string input;   // as the SyncTeX file records it
    std::string source;  // as -s names it, line 6
    bool running;        // a SumatraPDF answers by DDE
    bool marked;
    std::string executed;  // empty: nothing
    std::string started;   // empty: nothing
  } cases[] = {
      // The line found (6 has no record, 5 has) with the name recorded.
      {"running", "C:\\docs\\./main.tex", "main.tex", true, true,
       open + "[ForwardSearch(" + doc + ",\"C:\\docs\\./main.tex\",5,0,0,1)]",
       ""},
      {"started", "C:\\docs\\./main.tex", "main.tex", false, true, "",
       "-reuse-instance -forward-search C:\\docs\\./main.tex 5 " + doc},
      {"started, a blank in the name", "C:\\my docs\\./main.tex", "main.tex",
       false, true, "",
       "-reuse-instance -forward-search \"C:\\my docs\\./main.tex\" 5 " + doc},
      {"a relative name", "chapters/a.tex", "chapters/a.tex", true, true,
       open + "[ForwardSearch(" + doc + ",\"" + folder_ +
           "\\chapters/a.tex\",5,0,0,1)]",
       ""},
      // The page, both when running and when started.
      {"a quote in the name", "C:\\docs\\./say \"hi\".tex", "say \"hi\".tex",
       true, false, page2, ""},
      {"a quote in the name, started", "C:\\docs\\./say \"hi\".tex",
       "say \"hi\".tex", false, false, "", "-reuse-instance -page 2 " + doc},
      {"recorded under WSL", "/mnt/c/docs/./main.tex", "main.tex", true, false,
       page2, ""},
      {"not UTF-8", "C:\\caf\xE9\\./main.tex", "main.tex", true, false, page2,
       ""},
      // Whichever way would take it: the hand-over over 519 characters
      // gives the page to the start too.
      {"a name too long to hand over", "C:\\docs\\./" + longName, longName,
       true, false, page2, ""},
      {"a name too long to hand over, started", "C:\\docs\\./" + longName,
       longName, false, false, "", "-reuse-instance -page 2 " + doc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake::Reset();
    fake::State().associations[document_] = kSumatra;
    fake::State().win32.ddeServerAnswers = c.running;
    WriteSyncTex(c.input);
    const fake::RunResult result =
        fake::Run(kHost, {"pdfjump", "-s", "6:" + c.source, document_});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "Source line: " + c.source +
                                 ":6\nSyncTeX: " + c.source + ":6 -> page 2" +
                                 (c.marked ? ", marked by the viewer" : "") +
                                 "\n");
    std::vector<std::string> accepted;
    for (std::size_t i = 0; i < fake::State().win32.executed.size(); ++i) {
      if (fake::State().win32.executeAccepted[i]) {
        accepted.push_back(fake::State().win32.executed[i]);
      }
    }
    EXPECT_EQ(accepted, c.executed.empty()
                            ? std::vector<std::string>{}
                            : std::vector<std::string>{c.executed + '\0'});
    std::vector<std::string> started;
    for (const fake::Win32State::Launch& launch :
         fake::State().win32.launches) {
      started.push_back(launch.parameters);
    }
    EXPECT_EQ(started, c.started.empty() ? std::vector<std::string>{}
                                         : std::vector<std::string>{c.started});
  }
}

TEST_F(ForwardSearchRunTest, ViewersWithoutASearchAreNotToldThatTheyMark) {
  // The line keeps its place among the others: before Acrobat's commands.
  WriteSyncTex("C:\\docs\\./main.tex");
  const struct {
    const char* viewer;
    std::vector<std::string> started;
  } cases[] = {
      {"C:\\Foxit\\FoxitReader.exe", {" \"" + document_ + "\" -n 2"}},
      {"C:\\Adobe\\Acrobat.exe", {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewer);
    fake::Reset();
    fake::State().associations[document_] = c.viewer;
    const fake::RunResult result =
        fake::Run(kHost, {"pdfjump", "-s", "6:main.tex", document_});
    EXPECT_EQ(result.status, 0);
    const std::string line =
        "Source line: main.tex:6\nSyncTeX: main.tex:6 -> page 2\n";
    EXPECT_EQ(result.output.substr(0, line.size()), line);
    EXPECT_EQ(result.output.find("marked"), std::string::npos);
    std::vector<std::string> started;
    for (const fake::Win32State::Launch& launch :
         fake::State().win32.launches) {
      started.push_back(launch.parameters);
    }
    EXPECT_EQ(started, c.started);
  }
  // And a request that does not come from a found line never says it.
  EXPECT_FALSE(kHost.marksFoundLine(document_, kSumatra, Request(2, "")));
}

}  // namespace
