#include "acrobat_dde.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "windows_viewers.h"

namespace {

using fake::Request;

// What one exchange with an answering server looks like to the platform.
std::vector<std::string> Exchange(const std::string& service,
                                  std::size_t textLength) {
  return {"DdeInitialize 0",
          "DdeCreateString 7 " + service,
          "DdeCreateString 7 control",
          "DdeConnect 7 " + service + " control",
          "DdeFreeString 7 " + service,
          "DdeFreeString 7 control",
          "DdeCreateData 7 " + std::to_string(textLength + 1),
          "DdeExecute 55 88 10000",
          "DdeDisconnect 55",
          "DdeUninitialize 7"};
}

struct CommandCase {
  const char* path;
  std::int32_t page;
  const char* destination;
  std::vector<std::string> commands;
};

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
      {"C:\\D\xfcrer\\\xe9t\xe9.pdf",
       0,
       "",
       {"[DocOpen(\"C:\\D\xfcrer\\\xe9t\xe9.pdf\")]"}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.page) + " " +
                 c.destination);
    fake::Reset();
    std::FILE* out = std::tmpfile();
    SendAcrobatCommands(c.path, Request(c.page, c.destination), "acroviewR11",
                        out);
    std::string expectedOutput;
    std::vector<std::string> expectedCalls;
    std::vector<std::string> expectedBytes;
    for (const std::string& command : c.commands) {
      expectedOutput += "cmd: " + command + "\n";
      const std::vector<std::string> exchange =
          Exchange("acroviewR11", command.size());
      expectedCalls.insert(expectedCalls.end(), exchange.begin(),
                           exchange.end());
      expectedBytes.push_back(command + '\0');
    }
    std::rewind(out);
    char printed[1200] = {};
    const std::size_t got = std::fread(printed, 1, sizeof printed - 1, out);
    std::fclose(out);
    EXPECT_EQ(std::string(printed, got), expectedOutput);
    EXPECT_EQ(fake::State().calls, expectedCalls);
    EXPECT_EQ(fake::State().executed, expectedBytes);
  }
}

TEST(SendAcrobatCommands, EchoPrecedesItsExchange) {
  fake::Reset();
  fake::State().associations["a.pdf"] = "C:\\Adobe\\Reader 11.0\\AcroRd32.exe";
  const fake::RunResult result =
      fake::Run(kWindowsHost, {"pdfjump", "-p", "3", "a.pdf"});
  EXPECT_EQ(
      result.output,
      "Page: 3\ncmd: [DocOpen(\"a.pdf\")]\ncmd: [DocGoTo(\"a.pdf\",2)]\n");
  EXPECT_EQ(
      fake::State().outputAtDdeInitialize,
      (std::vector<std::string>{"Page: 3\ncmd: [DocOpen(\"a.pdf\")]\n",
                                "Page: 3\ncmd: [DocOpen(\"a.pdf\")]\ncmd: "
                                "[DocGoTo(\"a.pdf\",2)]\n"}));
}

TEST(SendDdeExecute, ReleasesWhatItTookWhenNoServerAnswers) {
  fake::Reset();
  fake::State().ddeServerAnswers = false;
  SendDdeExecute("[DocOpen(\"a.pdf\")]", "acroview");
  EXPECT_EQ(fake::State().calls,
            (std::vector<std::string>{
                "DdeInitialize 0", "DdeCreateString 7 acroview",
                "DdeCreateString 7 control", "DdeConnect 7 acroview control",
                "DdeFreeString 7 acroview", "DdeFreeString 7 control",
                "DdeUninitialize 7"}));

  fake::Reset();
  fake::State().ddeInitializeSucceeds = false;
  SendDdeExecute("[DocOpen(\"a.pdf\")]", "acroview");
  EXPECT_EQ(fake::State().calls, std::vector<std::string>{"DdeInitialize 0"});
}

TEST(SendAcrobatCommands, RunWithoutServerPrintsOnlyTheEchoes) {
  fake::Reset();
  fake::State().ddeServerAnswers = false;
  fake::State().associations["a.pdf"] = "C:\\Acro\\Acrobat.exe";
  fake::State().associations["b.pdf"] = "C:\\Acro\\Acrobat.exe";
  fake::State().associations["s.pdf"] = "C:\\SumatraPDF\\SumatraPDF.exe";
  const fake::RunResult result = fake::Run(
      kWindowsHost, {"pdfjump", "-p", "5", "a.pdf", "s.pdf", "b.pdf"});
  EXPECT_EQ(result.output,
            "Page: 5\n"
            "cmd: [DocOpen(\"a.pdf\")]\ncmd: [DocGoTo(\"a.pdf\",4)]\n"
            "cmd: [DocOpen(\"b.pdf\")]\ncmd: [DocGoTo(\"b.pdf\",4)]\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(fake::State().outputAtDdeInitialize.size(), 4u);
}

TEST(SendAcrobatCommands, EarlierReleaseAddressesReader11AsAcroview) {
  for (const bool earlier : {false, true}) {
    fake::Reset();
    fake::State().associations["a.pdf"] =
        "C:\\Adobe\\Reader 11.0\\Reader\\AcroRd32.exe";
    fake::Run(earlier ? kEarlierWindowsHost : kWindowsHost,
              {"pdfjump", "a.pdf"});
    const std::vector<std::string>& calls = fake::State().calls;
    const std::string connect = earlier ? "DdeConnect 7 acroview control"
                                        : "DdeConnect 7 acroviewR11 control";
    EXPECT_NE(std::find(calls.begin(), calls.end(), connect), calls.end());
  }
}

struct RefusalCase {
  const char* path;
  std::int32_t page;
  std::string destination;
  const char* refusal;  // empty: the document is opened
};

// Refused before the viewer is started, so nothing of it is ever sent.
TEST(SendAcrobatCommands, RefusesWhatCannotBeSentSafelyOrWhole) {
  const std::string path245 = std::string(241, 'p') + ".pdf";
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
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.destination);
    fake::Reset();
    fake::State().associations[c.path] = "C:\\Acro\\Acrobat.exe";
    const fake::RunResult result =
        fake::Run(kWindowsHost, {"pdfjump", "-p", std::to_string(c.page), "-d",
                                 c.destination, c.path, "b.pdf"});
    std::string refusal = c.refusal;
    const std::size_t placeholder = refusal.find("%s");
    if (placeholder != std::string::npos)
      refusal.replace(placeholder, 2, c.path);
    const std::string echoes =
        "Page: " + std::to_string(c.page) + "\nDest: " + c.destination + "\n";
    if (refusal.empty()) {
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.output.substr(0, echoes.size()), echoes);
      ASSERT_FALSE(fake::State().executed.empty());
      for (const std::string& bytes : fake::State().executed) {
        EXPECT_LE(bytes.size(), 520u);
      }
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.output, echoes + refusal);
      EXPECT_TRUE(fake::State().executed.empty());
      for (const std::string& call : fake::State().calls) {
        EXPECT_NE(call.rfind("StartViewer", 0), 0u) << call;
      }
    }
  }
}

TEST(SendAcrobatCommands, NamedDestinationOfExactly519Characters) {
  fake::Reset();
  const std::string path = std::string(241, 'p') + ".pdf";
  const std::string destination(250, 'd');
  std::FILE* out = std::tmpfile();
  SendAcrobatCommands(path, Request(0, destination), "acroview", out);
  std::fclose(out);
  ASSERT_EQ(fake::State().executed.size(), 2u);
  EXPECT_EQ(fake::State().executed[1].size(), 520u);
  EXPECT_EQ(fake::State().executed[1], "[DocGoToNameDest(\"" + path + "\",\"" +
                                           destination + "\")]" + '\0');
}

}  // namespace
