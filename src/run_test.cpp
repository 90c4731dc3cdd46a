#include "run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "viewers_win32.h"

namespace {

const char kUsage[] =
    "usage:\tpdfjump [options] [drive:]<pdfpath>\n"
    "options:\n"
    "\t-d destination (go to named dest. Surround in quotes if spaces "
    "embedded)\n"
    "\t-p page : (go to page)\n";
const char kSumatra[] = "C:\\Tools\\SumatraPDF\\SumatraPDF.exe";
const char kFoxit[] = "C:\\Foxit\\Foxit Reader.exe";

class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    // No SumatraPDF is running: each document is started.
    fake::State().ddeServerAnswers = false;
    auto& associations = fake::State().associations;
    associations["a.pdf"] = kSumatra;
    associations["b.pdf"] = kSumatra;
    associations["c.pdf"] = kSumatra;
    associations["notes.txt"] = "C:\\windows\\notepad.exe";
    associations["f.pdf"] = kFoxit;
  }

  // The parameters of every launch, in order.
  static std::vector<std::string> Launches() {
    std::vector<std::string> launches;
    for (const std::string& call : fake::State().calls) {
      const std::string prefix = "StartViewer ";
      if (call.compare(0, prefix.size(), prefix) == 0) {
        launches.push_back(call.substr(call.find(" | ") + 3));
      }
    }
    return launches;
  }

  static std::vector<std::string> Lookups() {
    std::vector<std::string> lookups;
    for (const std::string& call : fake::State().calls) {
      const std::string prefix = "FindAssociatedExecutable ";
      if (call.compare(0, prefix.size(), prefix) == 0) {
        lookups.push_back(call.substr(prefix.size()));
      }
    }
    return lookups;
  }
};

struct RunCase {
  std::vector<std::string> arguments;  // after the program's name
  std::string output;
  int status;
  std::vector<std::string> launches;  // parameters of each viewer started
};

TEST_F(RunLoopTest, OptionsPathsAndWaysOut) {
  const std::string notFound3 =
      "'3' not found or Adobe Acrobat or Reader not installed.\n";
  const RunCase cases[] = {
      {{}, kUsage, 0, {}},
      {{"a.pdf"}, "", 0, {"-reuse-instance  \"a.pdf\""}},
      {{"-p", "12abc", "a.pdf"},
       "Page: 12\n",
       0,
       {"-reuse-instance -page 12abc \"a.pdf\""}},
      {{"-p", "007", "a.pdf"},
       "Page: 7\n",
       0,
       {"-reuse-instance -page 007 \"a.pdf\""}},
      {{"-p", "3.5"}, "Page: 3\n", 0, {}},
      {{"-p", "5", "-p", "0", "a.pdf"},
       "Page: 5\nPage: 0\n",
       0,
       {"-reuse-instance  \"a.pdf\""}},
      {{"-p", "5", "-p", "x", "a.pdf"},
       "Page: 5\nInvalid Page: x\n",
       0,
       {"-reuse-instance -page 5 \"a.pdf\""}},
      {{"-p", "-3", "-p", " 4", "-p", "", "-p", "+2", "-p", "\xb2", "a.pdf"},
       "Invalid Page: -3\nInvalid Page:  4\nInvalid Page: \nInvalid Page: "
       "+2\nInvalid Page: \xb2\n",
       0,
       {"-reuse-instance  \"a.pdf\""}},
      {{"-p", "2147483648", "a.pdf"},
       "Page: -2147483648\n",
       0,
       {"-reuse-instance  \"a.pdf\""}},
      {{"-d", "x", "-d", "", "a.pdf"},
       "Dest: x\nDest: \n",
       0,
       {"-reuse-instance  \"a.pdf\""}},
      {{"-d", "-p", "3"}, "Dest: -p\n" + notFound3, 0, {}},
      {{"-dest", "intro", "-page", "4", "a.pdf"},
       "Dest: intro\nPage: 4\n",
       0,
       {"-reuse-instance -page 4 \"a.pdf\""}},
      {{"-dest", "intro", "a.pdf"},
       "Dest: intro\n",
       0,
       {"-reuse-instance -nameddest intro \"a.pdf\""}},
      {{"-P", "4", "-D", "x", "--", "y"}, "", 0, {}},
      {{"-x", "a.pdf"}, "", 0, {}},
      {{"-", "a.pdf"}, "", 0, {}},
      {{"-p5", "a.pdf"}, "Invalid Page: a.pdf\n", 0, {}},
      {{"a.pdf", "-d"}, kUsage, 0, {"-reuse-instance  \"a.pdf\""}},
      {{"a.pdf", "-"}, kUsage, 0, {"-reuse-instance  \"a.pdf\""}},
      {{"a.pdf", "-p", "3", "b.pdf", "-p", "9"},
       "Page: 3\nPage: 9\n",
       0,
       {"-reuse-instance  \"a.pdf\"", "-reuse-instance -page 3 \"b.pdf\""}},
      {{"", "a.pdf"},
       "'' not found or Adobe Acrobat or Reader not installed.\n",
       0,
       {"-reuse-instance  \"a.pdf\""}},
      {{"missing.pdf", "a.pdf"},
       "'missing.pdf' not found or Adobe Acrobat or Reader not installed.\n",
       0,
       {"-reuse-instance  \"a.pdf\""}},
      {{"a.pdf", "notes.txt", "b.pdf"},
       "Not a PDF file: 'notes.txt'\n",
       1,
       {"-reuse-instance  \"a.pdf\""}},
      // A refusal at the third of five: the first two are started, the last
      // two never looked at.
      {{"-d", "intro", "a.pdf", "b.pdf", "f.pdf", "c.pdf", "notes.txt"},
       "Dest: intro\nJump to destination not supported by Foxit Reader\n",
       1,
       {"-reuse-instance -nameddest intro \"a.pdf\"",
        "-reuse-instance -nameddest intro \"b.pdf\""}},
  };
  for (const RunCase& c : cases) {
    std::vector<std::string> arguments = {"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    std::string trace;
    for (const std::string& a : arguments) trace += "[" + a + "] ";
    SCOPED_TRACE(trace);
    SetUp();
    const fake::RunResult result = fake::Run(win32::kHost, arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(Launches(), c.launches);
  }
}

TEST_F(RunLoopTest, UsageNamesTheProgramAsInvoked) {
  const fake::RunResult result =
      fake::Run(win32::kHost, {"C:\\bin\\PDFJUMP.EXE"});
  EXPECT_EQ(result.output.substr(0, result.output.find('\n')),
            "usage:\tC:\\bin\\PDFJUMP.EXE [options] [drive:]<pdfpath>");
  EXPECT_EQ(result.status, 0);
}

// `unit` `count` times.
std::string Repeated(const std::string& unit, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text;
}

// The limits count characters, whatever their UTF-8 length.
const char* const kCharacters[] = {"d", "\xc3\xa9", "\xe4\xb8\xad",
                                   "\xf0\x9f\x93\x84"};

TEST_F(RunLoopTest, DestinationLongerThanTheLimitEndsTheRun) {
  for (const char* unit : kCharacters) {
    SCOPED_TRACE(unit);
    SetUp();
    const std::string longest = Repeated(unit, 259);
    fake::Run(win32::kHost, {"pdfjump", "-d", longest, "a.pdf"});
    EXPECT_EQ(Launches(),
              std::vector<std::string>{"-reuse-instance -nameddest " + longest +
                                       " \"a.pdf\""});

    SetUp();
    const fake::RunResult result = fake::Run(
        win32::kHost, {"pdfjump", "a.pdf", "-d", longest + unit, "b.pdf"});
    EXPECT_EQ(result.output,
              "Destination longer than 259 characters: refused\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Lookups(), std::vector<std::string>{"a.pdf"});
  }
}

TEST_F(RunLoopTest, PathOfTheLimitIsLookedUpAndLongerIsSkipped) {
  for (const char* unit : kCharacters) {
    SCOPED_TRACE(unit);
    SetUp();
    const std::string longest = Repeated(unit, 255) + ".pdf";
    const std::string tooLong = unit + longest;
    fake::State().associations[longest] = kSumatra;
    fake::State().associations[tooLong] = kSumatra;
    const fake::RunResult result =
        fake::Run(win32::kHost, {"pdfjump", tooLong, longest, "a.pdf"});
    EXPECT_EQ(result.output,
              "Path longer than 259 characters, skipped: '" + tooLong + "'\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Lookups(), (std::vector<std::string>{longest, "a.pdf"}));
  }
}

TEST_F(RunLoopTest, CloseValueIsLookedUpAsAPathArgument) {
  const std::string tooLong = std::string(256, 'p') + ".pdf";
  struct LookupCase {
    std::vector<std::string> arguments;  // after the program's name
    std::string output;
    int status;
    std::vector<std::string> lookups;
  };
  const LookupCase cases[] = {
      {{"-c", "missing.pdf", "-c", "a.pdf"},
       "'missing.pdf' not found or Adobe Acrobat or Reader not installed.\n"
       "SumatraPDF does not lock documents: nothing to close for 'a.pdf'\n",
       0,
       {"missing.pdf", "a.pdf"}},
      {{"-c", tooLong, "-c", "a.pdf"},
       "Path longer than 259 characters, skipped: '" + tooLong +
           "'\nSumatraPDF does not lock documents: nothing to close for "
           "'a.pdf'\n",
       0,
       {"a.pdf"}},
      {{"-c", "notes.txt", "-c", "a.pdf"},
       "Not a PDF file: 'notes.txt'\n",
       1,
       {"notes.txt"}},
      // Without its value, -c is an option at the end: the usage.
      {{"-c", "a.pdf", "-c"},
       std::string("SumatraPDF does not lock documents: nothing to close for "
                   "'a.pdf'\n") +
           kUsage,
       0,
       {"a.pdf"}},
      // Its value is taken whatever it looks like, as for -d and -p.
      {{"-c", "-p", "3"},
       "'-p' not found or Adobe Acrobat or Reader not installed.\n"
       "'3' not found or Adobe Acrobat or Reader not installed.\n",
       0,
       {"-p", "3"}},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    SetUp();
    fake::State().associations[tooLong] = kSumatra;
    std::vector<std::string> arguments = {"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const fake::RunResult result = fake::Run(win32::kHost, arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(Lookups(), c.lookups);
    EXPECT_EQ(Launches(), std::vector<std::string>{});
  }
}

TEST(AssociationLookup, LooksUpBeforeTestingTheExtension) {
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
    fake::State().associations["notes.txt"] = "C:\\windows\\notepad.exe";
    fake::State().associations["A.PDF"] = "C:\\Foxit\\Foxit Reader.exe";
    fake::State().associations["b.pdf"] = "C:\\Acro\\Acrobat.exe";
    fake::State().ddeServerAnswers = false;
    std::vector<std::string> arguments = {"pdfjump"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const fake::RunResult result = fake::Run(win32::kHost, arguments);
    EXPECT_EQ(result.status, c.status);
    std::vector<std::string> launches;
    for (const std::string& call : fake::State().calls) {
      if (call.rfind("StartViewer", 0) == 0) launches.push_back(call);
    }
    EXPECT_EQ(launches, c.launches);
    EXPECT_EQ(result.output, c.output);
  }
}

}  // namespace

namespace {

class SourceLineRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pdfjump-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    document_ = folder_ + "/thesis.pdf";
    Write(document_, "%PDF-1.4\n");
    Write(folder_ + "/thesis.synctex",
          "SyncTeX Version:1\nInput:1:" + folder_ +
              "/./main.tex\nOutput:pdf\nMagnification:1000\nUnit:1\n"
              "X Offset:0\nY Offset:0\nContent:\n"
              "!100\n{1\n[1,1:0,0:10,10,0\nx1,1:0,0\n]\n}1\n"
              "{2\n[1,4:0,0:10,10,0\nx1,5:0,0\n]\n}2\n"
              "{3\n[1,8:0,0:10,10,0\nx1,9:0,0\n]\n}3\n"
              "!12\nPostamble:\nCount:6\n!8\nPost scriptum:\n");
    Arrange();
  }
  // No SumatraPDF is running: each document is started.
  void Arrange() {
    fake::Reset();
    fake::State().associations[document_] = kSumatraPath;
    fake::State().ddeServerAnswers = false;
  }
  void TearDown() override {
    std::remove((folder_ + "/thesis.synctex").c_str());
    std::remove((folder_ + "/thesis.synctex(busy)").c_str());
    std::remove(document_.c_str());
    rmdir(folder_.c_str());
  }
  static void Write(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  // The parameters of every launch, in order.
  static std::vector<std::string> Launches() {
    std::vector<std::string> launches;
    for (const fake::Platform::Launch& launch : fake::State().launches) {
      launches.push_back(launch.parameters);
    }
    return launches;
  }
  static constexpr const char* kSumatraPath = "C:\\Sumatra\\SumatraPDF.exe";
  std::string folder_;
  std::string document_;
};

TEST_F(SourceLineRunTest, TheLaterOfPageAndSourceLineCounts) {
  const std::string quoted = " \"" + document_ + "\"";
  struct Case {
    std::vector<std::string> options;
    std::string output;
    std::vector<std::string> launches;
  } cases[] = {
      {{"-s", "5:main.tex"},
       "Source line: main.tex:5\nSyncTeX: main.tex:5 -> page 2\n",
       {"-reuse-instance -page 2" + quoted}},
      // The nearest line with a record, in the order 7, 8, 6, 9, 5.
      {{"-s", "7:3:main.tex"},
       "Source line: main.tex:7\nSyncTeX: main.tex:7 -> page 3\n",
       {"-reuse-instance -page 3" + quoted}},
      {{"-p", "3", "-s", "9:main.tex"},
       "Page: 3\nSource line: main.tex:9\nSyncTeX: main.tex:9 -> page 3\n",
       {"-reuse-instance -page 3" + quoted}},
      {{"-s", "9:main.tex", "-p", "1"},
       "Source line: main.tex:9\nPage: 1\n",
       {"-reuse-instance -page 1" + quoted}},
      // A page found wins over a destination, as -p does.
      {{"-d", "intro", "-s", "5:main.tex"},
       "Dest: intro\nSource line: main.tex:5\nSyncTeX: main.tex:5 -> page 2\n",
       {"-reuse-instance -page 2" + quoted}},
      {{"-s", "5", "-s", "x:main.tex"},
       "Invalid source line (LINE:FILE expected): 5\n"
       "Invalid source line (LINE:FILE expected): x:main.tex\n",
       {"-reuse-instance " + quoted}},
      {{"-d", "intro", "-s", "5:other.tex"},
       "Dest: intro\nSource line: other.tex:5\nSyncTeX: other.tex:5: source "
       "not in the SyncTeX file (" +
           folder_ +
           "/thesis.synctex: \"other.tex\" is not among the inputs); opening "
           "'" +
           document_ + "' without a page\n",
       {"-reuse-instance -nameddest intro" + quoted}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    Arrange();
    std::vector<std::string> arguments = {"pdfjump"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(document_);
    const fake::RunResult result = fake::Run(win32::kHost, arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(Launches(), c.launches);
  }
}

TEST_F(SourceLineRunTest, ARunningSumatraIsSentThePageFound) {
  fake::State().ddeServerAnswers = true;
  const fake::RunResult result =
      fake::Run(win32::kHost, {"pdfjump", "-s", "5:main.tex", document_});
  EXPECT_EQ(result.output,
            "Source line: main.tex:5\nSyncTeX: main.tex:5 -> page 2\n");
  const std::string path = "\"" + document_ + "\"";
  EXPECT_EQ(fake::State().executed,
            std::vector<std::string>{"[Open(" + path + ",0,1,0)][GotoPage(" +
                                     path + ",2)]" + '\0'});
  EXPECT_TRUE(Launches().empty());
}

TEST_F(SourceLineRunTest, WithoutAnAnswerTheDocumentOpensWithoutAPage) {
  Write(folder_ + "/thesis.synctex(busy)", "");
  const fake::RunResult busy =
      fake::Run(win32::kHost, {"pdfjump", "-s", "5:main.tex", document_});
  EXPECT_EQ(busy.status, 0);
  EXPECT_NE(busy.output.find("SyncTeX file still being written"),
            std::string::npos)
      << busy.output;
  std::remove((folder_ + "/thesis.synctex(busy)").c_str());
  std::remove((folder_ + "/thesis.synctex").c_str());
  const fake::RunResult none =
      fake::Run(win32::kHost, {"pdfjump", "-s", "5:main.tex", document_});
  EXPECT_NE(none.output.find("no SyncTeX file"), std::string::npos)
      << none.output;
  EXPECT_EQ(Launches(), (std::vector<std::string>{
                            "-reuse-instance  \"" + document_ + "\"",
                            "-reuse-instance  \"" + document_ + "\""}));
}

}  // namespace
