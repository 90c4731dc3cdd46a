/*
 * Checks the DDE commands that open a document in Acrobat or Reader, take it to a page or
 * destination, or close it, by running them against a fake platform. Some tests call the sending
 * functions directly; the others run the whole program with an argument list. Each test resets the
 * shared fake state first, sets the associations, registry, server and process behaviour it needs,
 * runs, and then compares the printed output, the recorded platform calls and the bytes that
 * reached the server. Set-up therefore has to come after the reset and before the run. The opening
 * tests come first, the closing ones after them, and both end at the 519-character limit of a
 * command.
 */
#include "acrobat_dde_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "fake_win32.h"
#include "opening_win32.h"
#include "viewers_win32.h"

namespace {

using namespace win32;
using fake::Request;

// What one exchange with an answering server looks like to the platform.
// The calls of one answered exchange; the server is given the foreground
// before the execute unless `givesForeground` is false.
std::vector<std::string> Exchange(const std::string& service,
                                  std::size_t textLength,
                                  bool givesForeground = true) {
  fake::DdeExchange exchange;
  exchange.service = service;
  // The data handed over includes the terminating NUL, hence one more than the text:
  // "[DocOpen("a.pdf")]" has 18 characters, so the exchange is expected to carry 19 bytes. The
  // length is that of the bytes sent, not of the UTF-8 echo.
  exchange.data = std::to_string(textLength + 1);
  exchange.givesForeground = givesForeground;
  return fake::DdeCalls(exchange);
}

// Expected at the end of the output when a server that was already running took the commands. The
// cases that start the viewer, and those that close a document, expect no such line.
const char kNotForward[] =
    "Focus: Acrobat or Reader cannot be brought forward; its window may stay "
    "behind\n";

// The calls of one exchange whose server never answers, with `retries`
// further connects after the first, each after a look at the viewer and a
// pause; `lastLook` when a look at the viewer ended the tries.
std::vector<std::string> UnansweredExchange(const std::string& service,
                                            std::size_t retries,
                                            bool lastLook) {
  // The data size stays unset, since no text is handed over when no connect succeeds. With
  // `retries` 0 and `lastLook` false this is a single connect that fails, which is what any
  // command after the first is expected to do.
  fake::DdeExchange exchange;
  exchange.service = service;
  exchange.retries = retries;
  exchange.lastLook = lastLook;
  return fake::DdeCalls(exchange);
}

// One request and the commands it must turn into, in order. A page of zero or less counts as no
// page, and only then is a non-empty destination used.
struct CommandCase {
  const char* path;
  std::int32_t page;
  const char* destination;
  std::vector<std::string> commands;  // as echoed, in UTF-8
  // As sent, in the ANSI code page (the fake's is Latin-1); empty: the same.
  std::vector<std::string> bytes = {};
};

// DocOpen goes first in each row, then at most one command for the place. The page is counted from
// 0 in DocGoTo, so page 1 is sent as 0 and 2147483647 as 2147483646. Page 3 with "intro" gives
// DocGoTo, because a page wins over a destination. INT32_MIN takes the destination path, so the
// subtraction of 1 is not reached for a value where it would overflow.
TEST(SendAcrobatCommands, OpensThenGoesToThePageOrDestination) {
  const CommandCase cases[] = {
      {"a.pdf", 0, "", {"[DocOpen(\"a.pdf\")]"}},
      {"a.pdf", 1, "", {"[DocOpen(\"a.pdf\")]", "[DocGoTo(\"a.pdf\",0)]"}},
      {"a.pdf", 3, "intro", {"[DocOpen(\"a.pdf\")]", "[DocGoTo(\"a.pdf\",2)]"}},
      {"a.pdf",
       2147483647,
       "",
       {"[DocOpen(\"a.pdf\")]", "[DocGoTo(\"a.pdf\",2147483646)]"}},
      {"a.pdf",
       0,
       "intro",
       {"[DocOpen(\"a.pdf\")]", "[DocGoToNameDest(\"a.pdf\",\"intro\")]"}},
      {"a.pdf",
       INT32_MIN,
       "intro",
       {"[DocOpen(\"a.pdf\")]", "[DocGoToNameDest(\"a.pdf\",\"intro\")]"}},
      {"a.pdf", -1, "", {"[DocOpen(\"a.pdf\")]"}},
      {"..\\docs\\manual.pdf",
       0,
       "50% (final), x",
       {"[DocOpen(\"..\\docs\\manual.pdf\")]",
        "[DocGoToNameDest(\"..\\docs\\manual.pdf\",\"50% (final), x\")]"}},
      {"C:\\D\xc3\xbcrer\\\xc3\xa9t\xc3\xa9.pdf",
       0,
       "\xc2\xa7 2",
       {"[DocOpen(\"C:\\D\xc3\xbcrer\\\xc3\xa9t\xc3\xa9.pdf\")]",
        "[DocGoToNameDest(\"C:\\D\xc3\xbcrer\\\xc3\xa9t\xc3\xa9.pdf\","
        "\"\xc2\xa7 "
        "2\")]"},
       {"[DocOpen(\"C:\\D\xfcrer\\\xe9t\xe9.pdf\")]",
        "[DocGoToNameDest(\"C:\\D\xfcrer\\\xe9t\xe9.pdf\",\"\xa7 2\")]"}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.page) + " " +
                 c.destination);
    fake::Reset();
    std::FILE* out = std::tmpfile();
    // The default StartedViewer stands for no launch at all, so each command is expected to
    // connect once, with no wait or pause among the calls compared below.
    SendAcrobatCommands(c.path, Request(c.page, c.destination),
                        {"acroviewR11", "control"}, StartedViewer{}, out);
    std::string expectedOutput;
    std::vector<std::string> expectedCalls;
    std::vector<std::string> expectedBytes;
    for (std::size_t i = 0; i < c.commands.size(); ++i) {
      expectedOutput += "cmd: " + c.commands[i] + "\n";
      // The echo is UTF-8 and the data is in the ANSI code page, so a row with accents has two
      // spellings of each command. In "D\xc3\xbcrer" the u-umlaut is two bytes in the echo and the
      // single byte \xfc as sent, which also makes the expected data size smaller.
      const std::string& bytes = c.bytes.empty() ? c.commands[i] : c.bytes[i];
      const std::vector<std::string> exchange =
          Exchange("acroviewR11", bytes.size());
      expectedCalls.insert(expectedCalls.end(), exchange.begin(),
                           exchange.end());
      // Appended as a character, so the NUL becomes part of the string. The literal "\0" would
      // read as an empty C string and add nothing.
      expectedBytes.push_back(bytes + '\0');
    }
    // The same stream was just written to, and C asks for a repositioning before it is read.
    // Without this, the text read back could not be relied on.
    std::rewind(out);
    char printed[1200] = {};
    const std::size_t got = std::fread(printed, 1, sizeof printed - 1, out);
    std::fclose(out);
    EXPECT_EQ(std::string(printed, got), expectedOutput);
    EXPECT_EQ(fake::State().calls, expectedCalls);
    EXPECT_EQ(fake::State().win32.executed, expectedBytes);
  }
}

// The two server times take the two ways through the program. At 0 the running server answers the
// first try, and DocOpen is echoed from inside that exchange, once the connect succeeds. At 2000
// the first try finds nobody and prints nothing, the viewer is started, and the ordinary path
// echoes before it sends. Apart from the focus line the output must be the same, with no second
// DocOpen echo.
TEST(SendAcrobatCommands, EchoPrecedesItsExchange) {
  // Reader's own server: already running, or up only after the start.
  for (const std::uint64_t serverUpAfterMs : {0u, 2000u}) {
    SCOPED_TRACE(serverUpAfterMs);
    fake::Reset();
    fake::State().win32.serverUpAfterMs = serverUpAfterMs;
    fake::State().associations["a.pdf"] =
        "C:\\Adobe\\Reader 11.0\\AcroRd32.exe";
    const fake::RunResult result =
        fake::Run(win32::kHost, {"pdfjump", "-p", "3", "a.pdf"});
    // A running viewer's commands cannot bring it forward; a start does.
    EXPECT_EQ(
        result.output,
        "Page: 3\ncmd: [DocOpen(\"a.pdf\")]\ncmd: [DocGoTo(\"a.pdf\",2)]\n" +
            std::string(serverUpAfterMs == 0 ? kNotForward : ""));
    // What had been printed by the time of each execute. The first entry must already hold the
    // DocOpen line but not the DocGoTo line, which shows that the echoes are not collected and
    // written at the end.
    EXPECT_EQ(
        fake::State().win32.outputAtDdeExecute,
        (std::vector<std::string>{"Page: 3\ncmd: [DocOpen(\"a.pdf\")]\n",
                                  "Page: 3\ncmd: [DocOpen(\"a.pdf\")]\ncmd: "
                                  "[DocGoTo(\"a.pdf\",2)]\n"}));
    EXPECT_EQ(fake::State().win32.launches.size(),
              serverUpAfterMs == 0 ? 0u : 1u);
  }
}

// Two depths of failure. With DDE up but no server, the whole single-connect exchange is expected,
// including what releases it. When DDE does not initialise, the failed call must be the only one,
// because there is nothing yet to connect with or to release. Both give DdeNoServer, so callers
// need not tell them apart.
TEST(SendDdeExecute, ReleasesWhatItTookWhenNoServerAnswers) {
  fake::Reset();
  fake::State().win32.ddeServerAnswers = false;
  EXPECT_EQ(SendDdeExecute("[DocOpen(\"a.pdf\")]", {"acroview", "control"},
                           StartedViewer{}, DdeTextAnsi, DdeGivesForeground),
            DdeNoServer);
  EXPECT_EQ(fake::State().calls, UnansweredExchange("acroview", 0, false));

  fake::Reset();
  fake::State().win32.ddeInitializeSucceeds = false;
  EXPECT_EQ(SendDdeExecute("[DocOpen(\"a.pdf\")]", {"acroview", "control"},
                           StartedViewer{}, DdeTextAnsi, DdeGivesForeground),
            DdeNoServer);
  EXPECT_EQ(fake::State().calls, std::vector<std::string>{"DdeInitialize 0"});
}

// One "No answer" line closes each Acrobat document's commands, not each command, and it names the
// place that was asked for. The failures do not end the run: the documents after them are still
// handled and the status stays 0. The SumatraPDF document in the middle adds no line to this
// output.
TEST(SendAcrobatCommands, RunWithoutServerSaysSoAfterEachDocument) {
  fake::Reset();
  fake::State().win32.ddeServerAnswers = false;
  fake::State().associations["a.pdf"] = "C:\\Acro\\Acrobat.exe";
  fake::State().associations["b.pdf"] = "C:\\Acro\\Acrobat.exe";
  fake::State().associations["s.pdf"] = "C:\\SumatraPDF\\SumatraPDF.exe";
  const fake::RunResult result = fake::Run(
      win32::kHost, {"pdfjump", "-p", "5", "a.pdf", "s.pdf", "b.pdf"});
  EXPECT_EQ(result.output,
            "Page: 5\n"
            "cmd: [DocOpen(\"a.pdf\")]\ncmd: [DocGoTo(\"a.pdf\",4)]\n"
            "No answer from DDE service 'acroview': 'a.pdf' not shown at the "
            "page\n"
            "cmd: [DocOpen(\"b.pdf\")]\ncmd: [DocGoTo(\"b.pdf\",4)]\n"
            "No answer from DDE service 'acroview': 'b.pdf' not shown at the "
            "page\n");
  EXPECT_EQ(result.status, 0);
  // Two Acrobat documents with two commands each make 4. DocGoTo is tried even though DocOpen
  // found no server, because the sending code puts the call to the left of `&& answered`; the
  // other way round, the short circuit would skip it and leave 2.
  EXPECT_EQ(fake::State().win32.outputAtDdeInitialize.size(), 4u);
}

// The call list is compared whole, so a step added to the launch, the wait or the exchange has to
// be added here too. The viewer is named by Acrobat.exe alone and no service is registered, so the
// shared "acroview" is used, and no connect comes before the start.
TEST(SendAcrobatCommands, FirstConnectWaitsWhileTheViewerRuns) {
  // The viewer runs 4 s: the first connect comes after the 3 s wait and is
  // tried again until it has ended; the second command gets one try; the
  // process is closed only when both are through.
  fake::Reset();
  fake::State().win32.ddeServerAnswers = false;
  fake::State().processLifeMs = 4000;
  fake::State().associations["a.pdf"] = "C:\\Acro\\Acrobat.exe";
  const fake::RunResult result =
      fake::Run(win32::kHost, {"pdfjump", "-p", "2", "a.pdf"});
  std::vector<std::string> expected = {
      "FindAssociatedExecutable a.pdf",
      "ReadRegistryText HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\"
      "Explorer\\FileExts\\.pdf\\UserChoice|ProgId",
      "ReadRegistryText HKCR\\.pdf|",
      "StartViewer C:\\Acro\\Acrobat.exe | (none)", "WaitForProcess 100 3000"};
  // At 3000, 3150, ... 3900 ms after the launch the viewer still runs; at
  // 4050 it has ended.
  const std::vector<std::string> first =
      UnansweredExchange("acroview", 7, true);
  // The second command is sent with an empty StartedViewer, so it has no process to look at and no
  // launch time to measure from. That is why it fails after one connect instead of going through
  // the cold start again.
  const std::vector<std::string> second =
      UnansweredExchange("acroview", 0, false);
  expected.insert(expected.end(), first.begin(), first.end());
  expected.insert(expected.end(), second.begin(), second.end());
  expected.push_back("CloseProcess 100");
  EXPECT_EQ(fake::State().calls, expected);
  EXPECT_EQ(result.output,
            "Page: 2\ncmd: [DocOpen(\"a.pdf\")]\ncmd: [DocGoTo(\"a.pdf\",1)]\n"
            "No answer from DDE service 'acroview': 'a.pdf' not shown at the "
            "page\n");
  EXPECT_EQ(result.status, 0);
}

// One timing of a launch and the tries it must lead to. Times are in milliseconds of the fake
// clock, counted from the launch.
struct ColdStartCase {
  const char* name;
  bool process;                 // the launch gives a process
  std::int64_t lifeMs;          // how long it runs; negative: for good
  std::uint64_t serverUpMs;     // when its server answers; 0: never
  std::size_t firstConnects;    // of the DocOpen exchange
  std::uint64_t lastConnectMs;  // after the launch
  bool answered;
};

// The first connect comes after a wait of up to 3000 ms, and further ones follow 150 ms apart. For
// a server up at 5000 ms, the try at 3000 + 13 * 150 = 4950 is too early and the one at 5100
// succeeds, which makes 15 connects. Three things end the tries: an answer, the viewer's end, or
// 15000 ms. A viewer that ends at 4000 is noticed at 4050, so a server due at 5000 is not reached.
// Without a process there is one connect and no wait.
TEST(SendAcrobatCommands, ColdStartTriesUntilTheServerTheViewerOrTheTimeIsUp) {
  const ColdStartCase cases[] = {
      // Reached at the first try from 5000 ms on: 3000 + 14 * 150.
      {"server after 5 s", true, -1, 5000, 15, 5100, true},
      {"server at once", true, -1, 1, 1, 3000, true},
      // 80 pauses of 150 ms take the 3000 ms after the wait to 15000 ms.
      {"no server, viewer runs on", true, -1, 0, 81, 15000, false},
      {"viewer ends after 4 s", true, 4000, 0, 8, 4050, false},
      {"viewer ended within the wait", true, 1000, 0, 1, 1000, false},
      {"server after the viewer ended", true, 4000, 5000, 8, 4050, false},
      {"no process to wait for", false, -1, 0, 1, 0, false},
  };
  for (const ColdStartCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    fake::Platform& platform = fake::State();
    // A server time of 0 would mean one that is already running, as in the echo test above, so
    // "never answers" is set with the separate flag.
    platform.win32.ddeServerAnswers = c.serverUpMs != 0;
    platform.win32.serverUpAfterMs = c.serverUpMs;
    platform.processLifeMs = c.lifeMs;
    if (!c.process) platform.nextProcess = 0;
    platform.associations["a.pdf"] = "C:\\Acro\\Acrobat.exe";
    // Read before the run, this stands for the moment of the launch, and the difference taken
    // below for the moment of the last connect. A delay added before the launch or after the last
    // command would shift every expected time.
    const std::uint64_t launchedAt = platform.nowMs;
    const fake::RunResult result =
        fake::Run(win32::kHost, {"pdfjump", "-p", "2", "a.pdf"});
    std::size_t connects = 0;
    std::size_t starts = 0;
    for (const std::string& call : platform.calls) {
      if (call.rfind("DdeConnect", 0) == 0) ++connects;
      if (call.rfind("StartViewer", 0) == 0) ++starts;
    }
    // The second command's exchange connects once.
    EXPECT_EQ(connects, c.firstConnects + 1);
    EXPECT_EQ(starts, 1u);
    EXPECT_EQ(platform.nowMs - launchedAt, c.lastConnectMs);
    const std::string echoes =
        "Page: 2\ncmd: [DocOpen(\"a.pdf\")]\ncmd: [DocGoTo(\"a.pdf\",1)]\n";
    EXPECT_EQ(result.output, c.answered
                                 ? echoes
                                 : echoes +
                                       "No answer from DDE service 'acroview': "
                                       "'a.pdf' not shown at the page\n");
    EXPECT_EQ(platform.win32.executed.size(), c.answered ? 2u : 0u);
    EXPECT_EQ(result.status, 0);
  }
}

// The cold start ends 15000 ms after the launch, so with 14900 gone only 100 are left and the
// usual 150 ms pause is cut to that. One retry follows it, two connects in all, and then a last
// look at the viewer with no pause after it.
TEST(SendDdeExecute, LastPauseEndsTheColdStartOnTime) {
  fake::Reset();
  fake::State().win32.ddeServerAnswers = false;
  // Launched 14900 ms ago: one shortened pause, then no more.
  const StartedViewer viewer{100, fake::State().nowMs - 14900};
  EXPECT_EQ(SendDdeExecute("[DocOpen(\"a.pdf\")]", {"AcroViewR15", "control"},
                           viewer, DdeTextAnsi, DdeGivesForeground),
            DdeNoServer);
  fake::DdeExchange expected;
  expected.service = "AcroViewR15";
  expected.retries = 1;
  expected.lastPauseMs = 100;
  expected.lastLook = true;
  EXPECT_EQ(fake::State().calls, fake::DdeCalls(expected));
}

// One request, the way its platform calls go, and the closing line expected. Each byte of
// `outcomes` answers one call, so the string has to follow the order in which the calls are made.
struct NoAnswerCase {
  std::vector<std::string> options;
  // Per platform call that takes one: bit 0 a process, bit 1 DDE starts, bit
  // 2 a server answers or accepts.
  std::string outcomes;
  bool initializes;
  const char* line;  // empty: none
};

// The request picks one of three endings: none, "at the page" or "at the destination". A single
// unanswered command is enough for the line, whichever of the two it is, since both results are
// combined. The strings that contain a NUL byte are built with an explicit length; from the
// literal alone they would be cut at that byte.
TEST(SendAcrobatCommands, NoAnswerLineNamesWhatWasNotShown) {
  const char* page =
      "No answer from DDE service 'acroview': 'a.pdf' not "
      "shown at the page\n";
  const NoAnswerCase cases[] = {
      {{}, "\x07", true, ""},
      {{},
       "\x03",
       true,
       "No answer from DDE service 'acroview': 'a.pdf' not shown\n"},
      {{"-d", "intro"},
       "\x03",
       true,
       "No answer from DDE service 'acroview': 'a.pdf' not shown at the "
       "destination\n"},
      // Launch, DDE, answer, accepted; DDE, no answer: opened, but not at
      // the page.
      {{"-p", "3"}, std::string("\x01\x02\x04\x04\x02\x00", 6), true, page},
      // The opposite, with no process to wait for.
      {{"-p", "3"}, std::string("\x00\x02\x00\x02\x04", 5), true, page},
      {{"-p", "3"}, "\x07", false, page},
  };
  for (const NoAnswerCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options) + " " +
                 testing::PrintToString(c.outcomes));
    fake::Reset();
    fake::State().outcomes = c.outcomes;
    fake::State().win32.ddeInitializeSucceeds = c.initializes;
    // This row is about DDE not starting at all, so the scripted outcomes are dropped and the
    // initialisation flag set above describes the failure.
    if (!c.initializes) fake::State().outcomes.clear();
    // The viewer has ended by the time it is looked at, so a failed first connect is not repeated.
    // Repeated connects would use up further bytes of `outcomes`, and the later bytes would then
    // answer the wrong calls.
    fake::State().processLifeMs = 0;
    fake::State().associations["a.pdf"] = "C:\\Acro\\Acrobat.exe";
    std::vector<std::string> arguments = {"pdfjump"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("a.pdf");
    const fake::RunResult result = fake::Run(win32::kHost, arguments);
    EXPECT_EQ(result.status, 0);
    const std::size_t line = result.output.find("No answer");
    // The comparison takes everything from the line to the end of the output, so anything printed
    // after it fails the test too. The check for npos is needed because substr throws when it
    // starts past the end of the string.
    EXPECT_EQ(
        line == std::string::npos ? std::string() : result.output.substr(line),
        c.line);
  }
}

// The same viewer path leads to different services because the earlier host does not have Reader
// 11 in its table and falls back to the shared name. Only the presence of the connect is checked,
// not its place among the calls.
TEST(SendAcrobatCommands, EarlierReleaseAddressesReader11AsAcroview) {
  for (const bool earlier : {false, true}) {
    fake::Reset();
    fake::State().associations["a.pdf"] =
        "C:\\Adobe\\Reader 11.0\\Reader\\AcroRd32.exe";
    fake::Run(earlier ? win32::kEarlierHost : win32::kHost,
              {"pdfjump", "a.pdf"});
    const std::vector<std::string>& calls = fake::State().calls;
    const std::string connect = earlier ? "DdeConnect 7 acroview control"
                                        : "DdeConnect 7 acroviewR11 control";
    EXPECT_NE(std::find(calls.begin(), calls.end(), connect), calls.end());
  }
}

// One way of finding the service, with the service that must be used and whether a start must come
// first. In each row `started` goes with the shared "acroview", and a service of the viewer's own
// goes with no start.
struct RunningCase {
  const char* name;
  const char* viewerPath;
  bool earlier;
  bool registered;  // the ProgID's ddeexec names AcroViewA24
  const char* service;
  bool started;
};

// A server that answers on the viewer's own service takes the document and
// nothing is started; on the shared "acroview" it may be another program
// than the associated one, which is started first.
TEST(SendAcrobatCommands, RunningViewerIsAskedOnlyOnItsOwnService) {
  const RunningCase cases[] = {
      {"Reader 11", "C:\\Adobe\\Reader 11.0\\Reader\\AcroRd32.exe", false,
       false, "acroviewR11", false},
      {"Reader 10", "C:\\Adobe\\Reader 10.0\\Reader\\AcroRd32.exe", false,
       false, "acroviewR10", false},
      {"Reader 10, earlier release",
       "C:\\Adobe\\Reader 10.0\\Reader\\AcroRd32.exe", true, false,
       "acroviewR10", false},
      {"registered service", "C:\\Acrobat DC\\Acrobat.exe", false, true,
       "AcroViewA24", false},
      {"unknown viewer", "C:\\Acrobat DC\\Acrobat.exe", false, false,
       "acroview", true},
      {"Reader 11, earlier release: not in its table",
       "C:\\Adobe\\Reader 11.0\\Reader\\AcroRd32.exe", true, false, "acroview",
       true},
      {"registered, earlier release: reads no registry",
       "C:\\Acrobat DC\\Acrobat.exe", true, true, "acroview", true},
  };
  for (const RunningCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    fake::State().associations["a.pdf"] = c.viewerPath;
    if (c.registered) {
      // The lookup takes two steps: the extension names a ProgID, and the ProgID's open verb names
      // the DDE application. Both entries are needed to arrive at AcroViewA24. The earlier host
      // gets the same entries in its row and must still use "acroview".
      fake::State().win32.registry = {
          {"HKCR\\.pdf|", "Acrobat.Document.DC"},
          {"HKCR\\Acrobat.Document.DC\\shell\\open\\ddeexec\\application|",
           "AcroViewA24"}};
    }
    const fake::RunResult result =
        fake::Run(c.earlier ? win32::kEarlierHost : win32::kHost,
                  {"pdfjump", "-d", "intro", "a.pdf"});
    EXPECT_EQ(result.output,
              "Dest: intro\ncmd: [DocOpen(\"a.pdf\")]\n"
              "cmd: [DocGoToNameDest(\"a.pdf\",\"intro\")]\n" +
                  std::string(c.started ? "" : kNotForward));
    EXPECT_EQ(fake::State().win32.launches.size(), c.started ? 1u : 0u);
    EXPECT_EQ(
        fake::State().win32.executed,
        (std::vector<std::string>{
            std::string("[DocOpen(\"a.pdf\")]") + '\0',
            std::string("[DocGoToNameDest(\"a.pdf\",\"intro\")]") + '\0'}));
    // Both commands must go to the same service. Otherwise the document could be opened in one
    // program and the destination asked of another.
    EXPECT_EQ(fake::State().win32.executedServices,
              (std::vector<std::string>{c.service, c.service}));
  }
}

// When the viewer's own server does not answer, it is started once and the
// commands go as on any cold start, each echoed once.
TEST(SendAcrobatCommands, SilentOwnServiceMeansAStart) {
  // The program first asks acroviewR11 and finds nobody, then starts Reader and sends both
  // commands by the cold-start path. The server is up at 2000 ms, before the 3000 ms wait is over,
  // so the first connect after the start reaches it. DocOpen is thus tried twice but echoed and
  // executed once.
  fake::Reset();
  fake::State().associations["a.pdf"] =
      "C:\\Adobe\\Reader 11.0\\Reader\\AcroRd32.exe";
  fake::State().win32.serverUpAfterMs = 2000;
  const fake::RunResult result =
      fake::Run(win32::kHost, {"pdfjump", "-p", "2", "a.pdf"});
  EXPECT_EQ(
      result.output,
      "Page: 2\ncmd: [DocOpen(\"a.pdf\")]\ncmd: [DocGoTo(\"a.pdf\",1)]\n");
  const std::vector<std::string>& calls = fake::State().calls;
  const auto start = std::find(calls.begin(), calls.end(),
                               "StartViewer C:\\Adobe\\Reader 11.0\\Reader\\"
                               "AcroRd32.exe | (none)");
  // The counts below cover the calls before the start. If there were no start, the range would run
  // to the end of the list and they would mean something else, so the test stops here.
  ASSERT_NE(start, calls.end());
  // Asked once before the start, with nothing waited for.
  EXPECT_EQ(
      std::count(calls.begin(), start, "DdeConnect 7 acroviewR11 control"), 1);
  EXPECT_EQ(std::count_if(calls.begin(), start,
                          [](const std::string& call) {
                            return call.rfind("Pause", 0) == 0;
                          }),
            0);
  EXPECT_EQ(fake::State().win32.launches.size(), 1u);
  EXPECT_EQ(fake::State().win32.executed.size(), 2u);
}

// A document with its page and destination, and the line that refuses it. A "%s" in the line is
// replaced by the path, which spares the long and accented paths from being written twice.
struct RefusalCase {
  const char* path;
  std::int32_t page;
  std::string destination;
  const char* refusal;  // empty: the document is opened
};

// Refused before the viewer is started, so nothing of it is ever sent.
TEST(SendAcrobatCommands, RefusesWhatCannotBeSentSafelyOrWhole) {
  // 245 characters of path and 250 of destination, with 24 for "[DocGoToNameDest("", the separator
  // between the parameters and the closing part, make exactly 519. One more character of
  // destination gives 520 and is refused.
  const std::string path245 = std::string(241, 'p') + ".pdf";
  // Also 245 characters, but 486 bytes, as each accented letter takes two in UTF-8. The limits at
  // 250 and 251 must come out as for the plain path, which they would not if bytes were counted.
  std::string accented245;
  for (int i = 0; i < 241; ++i) accented245 += "\xc3\xa9";
  accented245 += ".pdf";
  const RefusalCase cases[] = {
      {"a\".pdf", 0, "",
       "Double quote in path cannot be sent to Acrobat: 'a\".pdf' not "
       "opened\n"},
      {"a\".pdf", 3, "",
       "Double quote in path cannot be sent to Acrobat: 'a\".pdf' not "
       "opened\n"},
      {"a.pdf", 0, "x\",\"y\")][DocClose(\"a.pdf",
       "Double quote in destination cannot be sent to Acrobat: 'a.pdf' not "
       "opened\n"},
      // A page wins, so the destination is never sent and may hold anything.
      {"a.pdf", 3, "x\"y", ""},
      {path245.c_str(), 0, std::string(250, 'd'), ""},
      {path245.c_str(), 0, std::string(251, 'd'),
       "Acrobat command longer than 519 characters: '%s' not opened\n"},
      {path245.c_str(), 7, std::string(259, 'd'), ""},
      // CF_TEXT holds the ANSI code page; 519 counts characters.
      {"\xe4\xb8\xad.pdf", 0, "",
       "Character outside the ANSI code page in path cannot be sent to "
       "Acrobat: '%s' not opened\n"},
      {"caf\xc3\xa9.pdf", 0, "\xe4\xb8\xad",
       "Character outside the ANSI code page in destination cannot be sent "
       "to Acrobat: '%s' not opened\n"},
      {"caf\xc3\xa9.pdf", 2, "\xe4\xb8\xad", ""},
      {"caf\xc3\xa9.pdf", 0, "\xc3\xa9t\xc3\xa9", ""},
      {accented245.c_str(), 0, std::string(250, 'd'), ""},
      {accented245.c_str(), 0, std::string(251, 'd'),
       "Acrobat command longer than 519 characters: '%s' not opened\n"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.destination);
    fake::Reset();
    fake::State().associations[c.path] = "C:\\Acro\\Acrobat.exe";
    // A second document follows the one under test. When the first is refused, the output must end
    // with the refusal and the status must be 1, so the run stops before b.pdf.
    const fake::RunResult result =
        fake::Run(win32::kHost, {"pdfjump", "-p", std::to_string(c.page), "-d",
                                 c.destination, c.path, "b.pdf"});
    std::string refusal = c.refusal;
    const std::size_t placeholder = refusal.find("%s");
    if (placeholder != std::string::npos)
      refusal.replace(placeholder, 2, c.path);
    const std::string echoes =
        "Page: " + std::to_string(c.page) + "\nDest: " + c.destination + "\n";
    if (refusal.empty()) {
      EXPECT_EQ(result.status, 0);
      // Only the beginning is compared, since the commands and the handling of b.pdf print more
      // after the option echoes. The refused rows compare the whole output.
      EXPECT_EQ(result.output.substr(0, echoes.size()), echoes);
      // Stops the test when nothing was sent; the loop below would otherwise pass without having
      // checked a single command.
      ASSERT_FALSE(fake::State().win32.executed.empty());
      for (const std::string& bytes : fake::State().win32.executed) {
        // 519 characters and the NUL. Bytes can be held to the same number because the fake's code
        // page is Latin-1, where each character takes one byte.
        EXPECT_LE(bytes.size(), 520u);
      }
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.output, echoes + refusal);
      EXPECT_TRUE(fake::State().win32.executed.empty());
      for (const std::string& call : fake::State().calls) {
        EXPECT_NE(call.rfind("StartViewer", 0), 0u) << call;
      }
    }
  }
}

// Calls the sender directly, past the refusal check, to show that its own length check lets
// exactly 519 characters through. That check drops a longer command before the echo, so a limit
// lower by one would leave only DocOpen in `executed` and fail the count.
TEST(SendAcrobatCommands, NamedDestinationOfExactly519Characters) {
  fake::Reset();
  const std::string path = std::string(241, 'p') + ".pdf";
  const std::string destination(250, 'd');
  std::FILE* out = std::tmpfile();
  SendAcrobatCommands(path, Request(0, destination), {"acroview", "control"},
                      StartedViewer{}, out);
  std::fclose(out);
  ASSERT_EQ(fake::State().win32.executed.size(), 2u);
  EXPECT_EQ(fake::State().win32.executed[1].size(), 520u);
  EXPECT_EQ(
      fake::State().win32.executed[1],
      "[DocGoToNameDest(\"" + path + "\",\"" + destination + "\")]" + '\0');
}

}  // namespace

// Closing talks to a server that is already running: every exchange is one
// connect, nothing is started and nothing waits for a cold start.
struct CloseCase {
  // Names the case in failure messages.
  const char* name;
  std::vector<std::string> arguments;  // after the program's name
  // Per DDE initialisation, connect and execute in turn, cycling: bit 1 DDE
  // starts, bit 2 a server answers (or accepts the execute).
  std::string outcomes;
  std::string output;
  // The commands that a server accepted, without their NUL. `output` can list more, because a
  // command is echoed before it is known whether anyone answers.
  std::vector<std::string> sent;
  std::size_t starts = 0;  // of the viewer, for the documents opened
};

// Runs the case's arguments, each associated with Acrobat, from C:\\docs.
void ExpectClose(const CloseCase& c) {
  SCOPED_TRACE(c.name);
  fake::Reset();
  fake::Platform& platform = fake::State();
  platform.workingDirectory = "C:\\docs\\";
  platform.outcomes = c.outcomes;
  for (const std::string& argument : c.arguments) {
    // Options such as "-c" and "-p" get an entry here as well; this spares the cases from marking
    // which of their arguments are documents.
    platform.associations[argument] = "C:\\Acro\\Acrobat.exe";
  }
  std::vector<std::string> arguments = {"pdfjump"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const fake::RunResult result = fake::Run(win32::kHost, arguments);
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(result.status, 0);
  std::vector<std::string> sent;
  for (const std::string& bytes : platform.win32.executed) {
    // Takes off the terminating NUL so that the cases can be written as plain text. The line after
    // it checks that the byte removed was indeed a NUL.
    sent.push_back(bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(bytes.back(), '\0');
  }
  EXPECT_EQ(sent, c.sent);
  std::size_t starts = 0;
  for (const std::string& call : platform.calls) {
    if (call.rfind("StartViewer", 0) == 0) ++starts;
    // A server that does not answer at once is not waited for.
    EXPECT_NE(call.rfind("Pause", 0), 0u) << call;
    // A look at the viewer or a pause belongs to the retries of a cold start. The rule also holds
    // for the case that opens a document after closing it, so a started viewer in these cases must
    // be answered at its first connect.
    EXPECT_NE(call.rfind("IsProcessRunning", 0), 0u) << call;
  }
  EXPECT_EQ(starts, c.starts);
}

// DocOpen doubles as the question whether a server is there: unanswered, it ends the close with
// the "not open" line and nothing else is sent. Once it is answered, both FileOpen and DocClose
// are sent, and one failure among them gives a single "not closed" line.
TEST(SendAcrobatClose, OpensByDdeThenClosesOnlyWhereAServerAnswers) {
  const std::string open = "[DocOpen(\"C:\\tex\\thesis.pdf\")]";
  const std::string show = "[FileOpen(\"C:\\tex\\thesis.pdf\")]";
  const std::string close = "[DocClose(\"C:\\tex\\thesis.pdf\")]";
  const std::string echoes =
      "cmd: " + open + "\ncmd: " + show + "\ncmd: " + close + "\n";
  const std::string notOpen =
      "cmd: " + open +
      "\n'C:\\tex\\thesis.pdf' is not open in Acrobat or Reader (no answer "
      "from DDE service 'acroview')\n";
  const std::string notClosed =
      "No answer from DDE service 'acroview': 'C:\\tex\\thesis.pdf' not "
      "closed\n";
  // An answered command uses three outcomes (initialise, connect, execute) and an unanswered one
  // two. A server lost after DocOpen is therefore 3 + 2 + 2 = 7 bytes, and one lost before
  // DocClose is 3 + 3 + 2 = 8. With "\x06" repeating, every exchange succeeds; with "\x02", DDE
  // starts but no server answers.
  const CloseCase cases[] = {
      {"a server answers",
       {"-c", "C:\\tex\\thesis.pdf"},
       "\x06",
       echoes,
       {open, show, close}},
      {"no server", {"-c", "C:\\tex\\thesis.pdf"}, "\x02", notOpen, {}},
      {"no DDE at all",
       {"-c", "C:\\tex\\thesis.pdf"},
       std::string("\x00", 1),
       notOpen,
       {}},
      {"the server went away after DocOpen",
       {"-c", "C:\\tex\\thesis.pdf"},
       std::string("\x06\x06\x06\x02\x02\x02\x02", 7),
       echoes + notClosed,
       {open}},
      {"only DocClose went unanswered",
       {"-c", "C:\\tex\\thesis.pdf"},
       std::string("\x06\x06\x06\x06\x06\x06\x02\x02", 8),
       echoes + notClosed,
       {open, show}},
      // The options in effect are neither used nor changed by -c.
      {"between two documents",
       {"-p", "4", "-c", "C:\\tex\\thesis.pdf", "C:\\tex\\thesis.pdf"},
       "\x06",
       "Page: 4\n" + echoes +
           "cmd: [DocOpen(\"C:\\tex\\thesis.pdf\")]\n"
           "cmd: [DocGoTo(\"C:\\tex\\thesis.pdf\",3)]\n",
       {open, show, close, "[DocOpen(\"C:\\tex\\thesis.pdf\")]",
        "[DocGoTo(\"C:\\tex\\thesis.pdf\",3)]"},
       1},
  };
  for (const CloseCase& c : cases) ExpectClose(c);
}

// Named by its full path, whatever folder the viewer runs in; the lines name
// it as typed.
TEST(SendAcrobatClose, NamesTheDocumentByItsFullPath) {
  // The working directory set by the helper is C:\docs\, so "out\a b.pdf" is sent as
  // "C:\docs\out\a b.pdf" while the message keeps the typed form. A UNC path is already full and
  // goes out unchanged.
  const CloseCase cases[] = {
      {"a relative path",
       {"-c", "out\\a b.pdf"},
       "\x02",
       "cmd: [DocOpen(\"C:\\docs\\out\\a b.pdf\")]\n'out\\a b.pdf' is not open "
       "in Acrobat or Reader (no answer from DDE service 'acroview')\n",
       {}},
      {"a relative path, answered",
       {"-c", "out\\a b.pdf"},
       "\x06",
       "cmd: [DocOpen(\"C:\\docs\\out\\a b.pdf\")]\n"
       "cmd: [FileOpen(\"C:\\docs\\out\\a b.pdf\")]\n"
       "cmd: [DocClose(\"C:\\docs\\out\\a b.pdf\")]\n",
       {"[DocOpen(\"C:\\docs\\out\\a b.pdf\")]",
        "[FileOpen(\"C:\\docs\\out\\a b.pdf\")]",
        "[DocClose(\"C:\\docs\\out\\a b.pdf\")]"}},
      {"a UNC path",
       {"-c", "\\\\server\\share\\t.pdf"},
       "\x06",
       "cmd: [DocOpen(\"\\\\server\\share\\t.pdf\")]\n"
       "cmd: [FileOpen(\"\\\\server\\share\\t.pdf\")]\n"
       "cmd: [DocClose(\"\\\\server\\share\\t.pdf\")]\n",
       {"[DocOpen(\"\\\\server\\share\\t.pdf\")]",
        "[FileOpen(\"\\\\server\\share\\t.pdf\")]",
        "[DocClose(\"\\\\server\\share\\t.pdf\")]"}},
  };
  for (const CloseCase& c : cases) ExpectClose(c);
}

TEST(SendAcrobatClose, EachCommandIsOneWholeExchangeAfterItsEcho) {
  fake::Reset();
  fake::State().workingDirectory = "C:\\docs\\";
  fake::State().associations["C:\\a.pdf"] = "C:\\Acro\\Acrobat.exe";
  const fake::RunResult result =
      fake::Run(win32::kHost, {"pdfjump", "-c", "C:\\a.pdf"});
  const std::vector<std::string> commands = {"[DocOpen(\"C:\\a.pdf\")]",
                                             "[FileOpen(\"C:\\a.pdf\")]",
                                             "[DocClose(\"C:\\a.pdf\")]"};
  // The whole list of calls before the first exchange: the viewer, the full path, then the two
  // registry reads that look for a service. No start, wait or process handle appears in it, so a
  // close that launched anything would fail here.
  std::vector<std::string> expected = {
      "FindAssociatedExecutable C:\\a.pdf", "AbsolutePath C:\\a.pdf",
      "ReadRegistryText HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\"
      "Explorer\\FileExts\\.pdf\\UserChoice|ProgId",
      "ReadRegistryText HKCR\\.pdf|"};
  std::string echoes;
  std::vector<std::string> printedBefore;
  for (const std::string& command : commands) {
    // Letting go of a document brings the viewer nothing forward.
    const std::vector<std::string> exchange =
        Exchange("acroview", command.size(), false);
    expected.insert(expected.end(), exchange.begin(), exchange.end());
    echoes += "cmd: " + command + "\n";
    // Grows by one echo per command, so the entry for each initialisation includes the line of the
    // command about to be sent and none of the later ones.
    printedBefore.push_back(echoes);
  }
  EXPECT_EQ(fake::State().calls, expected);
  EXPECT_EQ(fake::State().win32.outputAtDdeInitialize, printedBefore);
  EXPECT_EQ(result.output, echoes);
}

// A registered service comes before the table: Reader 10 is sent to AcroViewR15 by the current
// host, although its table has acroviewR10. The earlier host does not read the registry and keeps
// to its table, or to "acroview" for Reader 11, which that table lacks.
TEST(SendAcrobatClose, GoesToTheRegisteredServiceOrTheTables) {
  struct ServiceCase {
    const Host* host;
    const char* viewer;
    bool registered;
    const char* service;
  };
  const ServiceCase cases[] = {
      {&win32::kHost, "C:\\Adobe\\Reader 11.0\\Reader\\AcroRd32.exe", false,
       "acroviewR11"},
      {&win32::kEarlierHost, "C:\\Adobe\\Reader 11.0\\Reader\\AcroRd32.exe",
       false, "acroview"},
      {&win32::kHost, "C:\\Adobe\\Reader 10.0\\Reader\\AcroRd32.exe", true,
       "AcroViewR15"},
      {&win32::kEarlierHost, "C:\\Adobe\\Reader 10.0\\Reader\\AcroRd32.exe",
       true, "acroviewR10"},
  };
  for (const ServiceCase& c : cases) {
    SCOPED_TRACE(std::string(c.viewer) + (c.registered ? " registered" : ""));
    fake::Reset();
    fake::Platform& platform = fake::State();
    platform.workingDirectory = "C:\\docs\\";
    platform.associations["a.pdf"] = c.viewer;
    if (c.registered) {
      platform.win32.registry["HKCR\\.pdf|"] = "AcroExch.Document.DC";
      platform.win32.registry
          ["HKCR\\AcroExch.Document.DC\\shell\\open\\ddeexec\\application|"] =
          "AcroViewR15";
    }
    // The first run has no server, so the service can be read from the message. The second run, on
    // the same state, has one and shows where the commands really go: three entries, for DocOpen,
    // FileOpen and DocClose.
    platform.win32.ddeServerAnswers = false;
    const fake::RunResult result =
        fake::Run(*c.host, {"pdfjump", "-c", "a.pdf"});
    EXPECT_EQ(result.output,
              "cmd: [DocOpen(\"C:\\docs\\a.pdf\")]\n'a.pdf' is not open in "
              "Acrobat or Reader (no answer from DDE service '" +
                  std::string(c.service) + "')\n");
    platform.win32.ddeServerAnswers = true;
    platform.win32.executedServices.clear();
    fake::Run(*c.host, {"pdfjump", "-c", "a.pdf"});
    EXPECT_EQ(platform.win32.executedServices,
              std::vector<std::string>(3, c.service));
  }
}

// A working directory and a typed path, which together make the full path that is checked, and the
// refusal expected; an empty one means that the document is closed.
struct CloseRefusalCase {
  const char* name;
  std::string workingDirectory;
  std::string path;
  bool absolutePath;  // the platform makes one
  std::string refusal;
};

// Refused before anything is sent, and the run ends; a full path that
// makes the longest command exactly 519 characters goes through.
TEST(SendAcrobatClose, RefusesWhatCannotBeSentSafelyOrWhole) {
  // 3 + 243 + 1 = 247 characters. With the 259 of the name and the 14 around the path, DocClose
  // comes to 520 and is refused; dropping the first character of the name brings it to 519.
  const std::string folder = "C:\\" + std::string(243, 'f') + "\\";
  const std::string name259 = std::string(255, 'n') + ".pdf";
  const CloseRefusalCase cases[] = {
      {"a quote", "C:\\docs\\", "a\".pdf", true,
       "Double quote in path cannot be sent to Acrobat: 'a\".pdf' not "
       "closed\n"},
      {"a quote in the folder", "C:\\d\"x\\", "a.pdf", true,
       "Double quote in path cannot be sent to Acrobat: 'a.pdf' not "
       "closed\n"},
      {"no absolute path", "C:\\docs\\", "a.pdf", false,
       "No absolute path for 'a.pdf': not closed\n"},
      // DocClose and FileOpen: 14 + 247 + 259 characters.
      {"a full path of 506 characters", folder, name259, true,
       "Acrobat command longer than 519 characters: '" + name259 +
           "' not closed\n"},
      {"a full path of 505 characters", folder, name259.substr(1), true, ""},
      {"a character outside the ANSI code page in the folder",
       "C:\\\xd0\x90\xd0\xbd\xd0\xb0\\", "a.pdf", true,
       "Character outside the ANSI code page in path cannot be sent to "
       "Acrobat: 'a.pdf' not closed\n"},
  };
  for (const CloseRefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    fake::Platform& platform = fake::State();
    platform.workingDirectory = c.workingDirectory;
    platform.absolutePathSucceeds = c.absolutePath;
    platform.associations[c.path] = "C:\\Acro\\Acrobat.exe";
    platform.associations["b.pdf"] = "C:\\Acro\\Acrobat.exe";
    const fake::RunResult result =
        fake::Run(win32::kHost, {"pdfjump", "-c", c.path, "b.pdf"});
    if (c.refusal.empty()) {
      EXPECT_EQ(result.status, 0);
      // Three commands for the close and one DocOpen for b.pdf, which shows that the run goes on
      // after a close that went through. Index 2 is thus DocClose, 519 characters and the NUL.
      ASSERT_EQ(platform.win32.executed.size(), 4u);
      EXPECT_EQ(platform.win32.executed[2],
                "[DocClose(\"" + folder + name259.substr(1) + "\")]" + '\0');
      EXPECT_EQ(platform.win32.executed[2].size(), 520u);
      continue;
    }
    EXPECT_EQ(result.output, c.refusal);
    EXPECT_EQ(result.status, 1);
    // Nothing follows the two lookups: no registry read, no DDE and no lookup of b.pdf. The full
    // path has to be made before the refusal is decided, as the quote or the foreign character may
    // be in the folder and not in the name as typed.
    EXPECT_EQ(platform.calls,
              (std::vector<std::string>{"FindAssociatedExecutable " + c.path,
                                        "AbsolutePath " + c.path}));
  }
}
