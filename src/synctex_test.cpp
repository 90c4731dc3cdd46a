#include "synctex.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fake_platform.h"

namespace {

// The preamble as pdfTeX writes it, with these Input lines.
std::string Header(const std::string& inputs) {
  return "SyncTeX Version:1\n" + inputs +
         "Output:pdf\nMagnification:1000\nUnit:1\nX Offset:0\nY Offset:0\n"
         "Content:\n";
}

const std::string kHeader = Header(
    "Input:1:/home/ann/thesis/./main.tex\n"
    "Input:2:/home/ann/thesis/./chapters/intro.tex\n");
const char kEnd[] = "!12\nPostamble:\nCount:3\n!8\nPost scriptum:\n";

// A SyncTeX text: the header above, then each sheet's records (lines
// separated by blanks) in a vbox of a tag no query names.
std::string Text(const std::vector<std::string>& sheets,
                 const std::string& header = kHeader) {
  std::string text = header;
  int page = 0;
  for (const std::string& sheet : sheets) {
    ++page;
    text += "!100\n{" + std::to_string(page) + "\n[99,1:0,0:10,10,0\n";
    std::string record;
    for (char c : sheet + " ") {
      if (c != ' ') {
        record += c;
      } else if (!record.empty()) {
        text += record + "\n";
        record.clear();
      }
    }
    text += "]\n!50\n}" + std::to_string(page) + "\n";
  }
  return text + kEnd;
}

SyncTexByteSource FromString(const std::string& text, std::size_t chunk) {
  auto offset = std::make_shared<std::size_t>(0);
  return [text, chunk, offset](char* buffer, std::size_t capacity) {
    SyncTexChunk result;
    result.size = std::min({chunk, capacity, text.size() - *offset});
    std::memcpy(buffer, text.data() + *offset, result.size);
    *offset += result.size;
    return result;
  };
}

SyncTexAnswer Ask(const std::string& text, const std::string& source,
                  std::int32_t line, SyncTexNameRules rules = SyncTexNamesPosix,
                  const std::string& folder = "", std::size_t chunk = 4096) {
  return FindSyncTexPage(FromString(text, chunk), folder, source, line, rules);
}

// The page, or 0 when the answer is anything else.
std::int32_t PageFor(const std::string& text, const std::string& source,
                     std::int32_t line,
                     SyncTexNameRules rules = SyncTexNamesPosix,
                     const std::string& folder = "") {
  const SyncTexAnswer answer = Ask(text, source, line, rules, folder);
  return answer.outcome == SyncTexFound ? answer.page : 0;
}

struct NameCase {
  const char* source;
  const char* folder;
  SyncTexNameRules rules;
  std::int32_t page;  // 0: not found
};

TEST(SyncTexNames, MatchTheRecordedNamesAsTheSynctexToolDoes) {
  // main.tex answers on page 1, chapters/intro.tex on page 2.
  const std::string text = Text({"x1,5:0,0", "x2,5:0,0"});
  const SyncTexNameRules P = SyncTexNamesPosix;
  const SyncTexNameRules W = SyncTexNamesWindows;
  const NameCase cases[] = {
      {"/home/ann/thesis/./chapters/intro.tex", "", P, 2},
      {"/home/ann/thesis/chapters/intro.tex", "", P, 2},
      {"/home/ann/thesis/chapters/./intro.tex", "", P, 2},
      {"chapters/intro.tex", "", P, 2},
      {"./chapters/intro.tex", "", P, 2},
      {".//chapters/intro.tex", "", P, 2},
      {"thesis/chapters/intro.tex", "thesis", P, 2},
      {"thesis/chapters/intro.tex", "", P, 0},
      {"./thesis/chapters/intro.tex", "thesis", P, 0},
      // Another tree: the shortest tail that names an input wins.
      {"/mnt/copy/chapters/intro.tex", "", P, 2},
      {"/mnt/copy/main.tex", "", P, 1},
      {"/mnt/copy/elsewhere/intro.tex", "", P, 0},
      {"/mnt/copy/chapters/../chapters/intro.tex", "", P, 2},
      // A bare name does not reach into a folder; case counts on POSIX.
      {"intro.tex", "", P, 0},
      {"main.tex", "", P, 1},
      {"Chapters/Intro.tex", "", P, 0},
      {"chapters/intro.tex/", "", P, 0},
      {"chapters//intro.tex", "", P, 0},
      {"", "", P, 0},
      // Windows: case and slashes do not count.
      {"Chapters\\Intro.TEX", "", W, 2},
      {"C:\\Users\\ann\\chapters\\intro.tex", "", W, 2},
      {"\\home\\ann\\thesis\\.\\chapters\\intro.tex", "", W, 2},
      {"THESIS\\chapters\\intro.tex", "thesis", W, 2},
      {"intro.tex", "", W, 0},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " in \"" + c.folder + "\"");
    EXPECT_EQ(PageFor(text, c.source, 5, c.rules, c.folder), c.page);
  }
}

TEST(SyncTexNames, TheLastOfTheSameNameCountsAndDifferentNamesAreAmbiguous) {
  const std::string twice =
      Header("Input:1:/run/./a.tex\nInput:3:/run/./a.tex\n");
  EXPECT_EQ(PageFor(Text({"x1,5:0,0", "x3,5:0,0"}, twice), "a.tex", 5), 2);
  // The first inclusion's records are not the file's any more.
  EXPECT_EQ(PageFor(Text({"x1,5:0,0", "x3,9:0,0"}, twice), "a.tex", 5), 2);

  const std::string runs = Header(
      "Input:1:/p/./a.tex\nInput:3:/q/./a.tex\nInput:4:/q/./sub/a.tex\n");
  const std::string text = Text({"x1,5:0,0", "x3,5:0,0", "x4,5:0,0"}, runs);
  const SyncTexAnswer answer = Ask(text, "a.tex", 5);
  EXPECT_EQ(answer.outcome, SyncTexNoSource);
  EXPECT_NE(answer.detail.find("/p/./a.tex and /q/./a.tex"), std::string::npos)
      << answer.detail;
  // A whole name still tells them apart, and so does a longer tail.
  EXPECT_EQ(PageFor(text, "/q/a.tex", 5), 2);
  EXPECT_EQ(PageFor(text, "/z/a.tex", 5), 0);
  EXPECT_EQ(PageFor(text, "/z/sub/a.tex", 5), 3);
}

TEST(SyncTexNames, InputLinesCountBetweenSheetsUntilThePostamble) {
  const std::string header = Header("Input:1:/run/./main.tex\n");
  // Read between the sheets, the name holds from there on.
  std::string text = Text({"x1,5:0,0", "x2,5:0,0"}, header);
  text.insert(text.find("!100\n{2"), "Input:2:/run/./late.tex\n");
  EXPECT_EQ(PageFor(text, "late.tex", 5), 2);
  // Inside a sheet an Input line is not one; after the postamble neither.
  std::string inside = Text({"x2,5:0,0 Input:2:/run/./late.tex"}, header);
  EXPECT_EQ(Ask(inside, "late.tex", 5).outcome, SyncTexNoSource);
  std::string after = Text({"x2,5:0,0"}, header) + "Input:2:/run/./late.tex\n";
  EXPECT_EQ(Ask(after, "late.tex", 5).outcome, SyncTexNoSource);
  // Blanks and bytes beyond ASCII are part of the name; a name that holds
  // ".." is found by that name only.
  const std::string odd = Header(
      "Input:1:/r/./sub dir/caf\xc3\xa9.tex\n"
      "Input:2:/r/../shared/notes.tex\n");
  const std::string both = Text({"x1,5:0,0", "x2,5:0,0"}, odd);
  EXPECT_EQ(PageFor(both, "sub dir/caf\xc3\xa9.tex", 5), 1);
  EXPECT_EQ(PageFor(both, "/r/../shared/notes.tex", 5), 2);
  EXPECT_EQ(PageFor(both, "../shared/notes.tex", 5), 0);
  EXPECT_EQ(PageFor(both, "/shared/notes.tex", 5), 0);
}

TEST(SyncTexNames, NamesRecordedElsewhereAreFoundByTheWindowsRules) {
  // TeX under WSL, and names with "..", one of them a second name of the
  // file that tag 3 records.
  const std::string elsewhere = Header(
      "Input:1:/mnt/c/Users/ana/thesis/ch1.tex\n"
      "Input:2:/home/ann/./main/../chapters/a.tex\n"
      "Input:3:/home/ann/./chapters/b.tex\n"
      "Input:4:/home/ann/./main/../chapters/b.tex\n"
      "Input:5:/home/ann/./x/../../shared/n.tex\n");
  const std::string text = Text(
      {"x1,5:0,0", "x2,5:0,0", "x3,5:0,0", "x4,5:0,0", "x5,5:0,0"}, elsewhere);
  const SyncTexNameRules P = SyncTexNamesPosix;
  const SyncTexNameRules W = SyncTexNamesWindows;
  const NameCase cases[] = {
      {"C:\\Users\\ana\\thesis\\ch1.tex", "", W, 1},
      {"c:/users/ana/thesis/ch1.tex", "", W, 1},
      {"/mnt/c/Users/ana/thesis/ch1.tex", "", W, 1},
      {"D:\\Users\\ana\\thesis\\ch1.tex", "", W, 0},
      {"C:\\Users\\ana\\thesis\\ch1.tex", "", P, 0},
      {"/mnt/c/Users/ana/thesis/ch1.tex", "", P, 1},
      {"chapters\\a.tex", "", W, 2},
      {"main\\..\\chapters\\a.tex", "", W, 2},
      {"\\home\\ann\\chapters\\a.tex", "", W, 2},
      {"D:\\copy\\chapters\\a.tex", "", W, 2},
      {"chapters/a.tex", "", P, 0},
      {"main/../chapters/a.tex", "", P, 2},
      // Two names of one file are no ambiguity: the last counts.
      {"chapters\\b.tex", "", W, 4},
      {"chapters/b.tex", "", P, 3},
      {"\\home\\shared\\n.tex", "", W, 5},
      {"/shared/n.tex", "", W, 0},
      {"../shared/n.tex", "", W, 5},
      {"x/../../shared/n.tex", "", W, 5},
      {"n.tex", "", W, 0},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string(c.source) + (c.rules == W ? " (Windows)" : ""));
    EXPECT_EQ(PageFor(text, c.source, 5, c.rules, c.folder), c.page);
  }
  // Other files under names with "..": still two files.
  const std::string two = Header(
      "Input:1:/home/ann/./chapters/a.tex\n"
      "Input:2:/srv/./old/../chapters/a.tex\n");
  const SyncTexAnswer answer =
      Ask(Text({"x1,5:0,0", "x2,5:0,0"}, two), "chapters\\a.tex", 5, W);
  EXPECT_EQ(answer.outcome, SyncTexNoSource) << answer.detail;
}

struct RecordOfCase {
  const char* what;
  std::string text;
  const char* source;
  SyncTexNameRules rules;
  std::int32_t line;
  const char* input;  // as the file records it
  std::int32_t recordLine;
};

TEST(SyncTexAnswers, GiveTheRecordedNameAndTheLineThatAnswered) {
  const std::string lines = Text({"x1,300:0,0", "x1,302:0,0", "x1,1000:0,0"});
  std::string crlf;
  for (char c : Text({"x1,5:0,0"}, Header("Input:1:C:\\Docs\\.\\Main.tex\n"))) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const RecordOfCase cases[] = {
      {"the line", lines, "main.tex", SyncTexNamesPosix, 300,
       "/home/ann/thesis/./main.tex", 300},
      {"the next line first", lines, "main.tex", SyncTexNamesPosix, 301,
       "/home/ann/thesis/./main.tex", 302},
      {"the line before", lines, "main.tex", SyncTexNamesPosix, 299,
       "/home/ann/thesis/./main.tex", 300},
      {"past the last line", lines, "/home/ann/thesis/main.tex",
       SyncTexNamesPosix, 4000, "/home/ann/thesis/./main.tex", 1000},
      {"the last of one name",
       Text({"x1,5:0,0", "x3,6:0,0"},
            Header("Input:1:/run/./a.tex\nInput:3:/run/a.tex\n")),
       "/run/a.tex", SyncTexNamesPosix, 5, "/run/a.tex", 6},
      {"Windows: as recorded, without the line end", crlf, "c:/docs/main.tex",
       SyncTexNamesWindows, 5, "C:\\Docs\\.\\Main.tex", 5},
      {"under WSL",
       Text({"x1,5:0,0"}, Header("Input:1:/mnt/c/Users/ana/./ch1.tex\n")),
       "C:\\Users\\ana\\ch1.tex", SyncTexNamesWindows, 5,
       "/mnt/c/Users/ana/./ch1.tex", 5},
  };
  for (const RecordOfCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SyncTexAnswer answer = Ask(c.text, c.source, c.line, c.rules);
    ASSERT_EQ(answer.outcome, SyncTexFound) << answer.detail;
    EXPECT_EQ(answer.input, c.input);
    EXPECT_EQ(answer.line, c.recordLine);
  }
  const SyncTexAnswer none = Ask(lines, "main.tex", 100);
  EXPECT_EQ(none.outcome, SyncTexNoRecord);
  EXPECT_EQ(none.input, "");
  EXPECT_EQ(none.line, 0);
}

TEST(SyncTexNames, AnInputAfterTheLinesRecordStillCounts) {
  // The exact line is on page 1, but what follows decides, as with the
  // synctex tool: no sheet can be the last one read before the end.
  const std::string header = Header("Input:1:/run/./a.tex\n");
  const auto after = [&](const std::string& between, const char* records) {
    std::string text = Text({"x1,5:0,0", records}, header);
    text.insert(text.find("!100\n{2"), between);
    return text;
  };
  // Read again: the later inclusion is the file's, even without the line.
  EXPECT_EQ(PageFor(after("Input:3:/run/./a.tex\n", "x3,5:0,0"), "a.tex", 5),
            2);
  EXPECT_EQ(PageFor(after("Input:3:/run/./a.tex\n", "x3,9:0,0"), "a.tex", 5),
            2);
  EXPECT_EQ(
      Ask(after("Input:3:/run/./a.tex\n", "x1,5:0,0"), "a.tex", 5).outcome,
      SyncTexNoRecord);
  // Another file of that name: the name is ambiguous from there on.
  EXPECT_EQ(Ask(after("Input:3:/elsewhere/./a.tex\n", "x3,5:0,0"), "a.tex", 5)
                .outcome,
            SyncTexNoSource);
  // The whole name, found later, wins over the name as found.
  EXPECT_EQ(PageFor(after("Input:3:a.tex\n", "x3,5:0,0"), "a.tex", 5), 2);
}

struct LineCase {
  std::int32_t line;
  std::int32_t page;  // 0: no record near enough
};

void ExpectPages(const std::string& text, const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line));
    const SyncTexAnswer answer = Ask(text, "main.tex", c.line);
    if (c.page == 0) {
      EXPECT_EQ(answer.outcome, SyncTexNoRecord) << answer.page;
      EXPECT_FALSE(answer.detail.empty());
    } else {
      EXPECT_EQ(answer.outcome, SyncTexFound) << answer.detail;
      EXPECT_EQ(answer.page, c.page);
    }
  }
}

TEST(SyncTexLines, TheNearestLineWithRecordsInTheToolsOrder) {
  // Lines 300 and 302 on pages 1 and 2, 350 and 250 on 3 and 4, and the
  // file's last line, 1000, on page 5.
  const std::string text = Text(
      {"x1,300:0,0", "x1,302:0,0", "x1,350:0,0", "x1,250:0,0", "x1,1000:0,0"});
  ExpectPages(text, {
                        {300, 1},
                        {301, 2},  // 302 is tried before 300
                        {299, 1},
                        {303, 2},
                        {326, 3},  // 350 is 24 after, 302 is 24 before
                        {320, 2},  // 302 is 18 before, 350 30 after
                        {200, 4},  // +50 is the last line tried
                        {199, 0},
                        {399, 3},  // 350 is the last line tried below
                        {400, 0},
                        {950, 5},
                        {949, 0},
                        {1000, 5},
                        {1001, 5},  // past the last line: moved back to it
                        {2147483647, 5},
                        {0, 0},
                        {-3, 0},
                    });
  // Line 0, TeX's for material of no line, is a last line like any other:
  // `synctex view` gives its page for a line past it too.
  ExpectPages(Text({"x1,0:0,0"}), {{5, 1}, {1, 1}});
  // Near the start the lines not below 1 are tried instead: 100 of them.
  ExpectPages(Text({"x1,100:0,0", "x1,2000:0,0"}), {{5, 1}, {1, 1}});
  ExpectPages(Text({"x1,101:0,0", "x1,2000:0,0"}), {{5, 0}, {50, 0}, {51, 1}});
}

TEST(SyncTexLines, TheSearchStopsAtTheLastLineOfTheFile) {
  // A void box ends the file's lines at 8 without answering for it.
  ExpectPages(Text({"x1,4:0,0", "h1,8:0,0:1,1,1"}), {
                                                        {6, 1},
                                                        {7, 0},  // 9 > 8
                                                        {8, 0},
                                                        {20, 0},
                                                    });
  const SyncTexAnswer none = Ask(Text({"x2,4:0,0"}), "main.tex", 4);
  EXPECT_EQ(none.outcome, SyncTexNoRecord);
  EXPECT_NE(none.detail.find("no line"), std::string::npos) << none.detail;
}

TEST(SyncTexLines, TheLowestPageOfALineIsTheAnswer) {
  std::string text = Text({"x1,7:0,0", "x1,5:0,0", "k1,5:0,0:1"});
  EXPECT_EQ(PageFor(text, "main.tex", 5), 2);
  // Sheets written out of order: still the lowest page.
  text.replace(text.find("{2\n"), 3, "{9\n");
  EXPECT_EQ(PageFor(text, "main.tex", 5), 3);
  // An empty vbox answers only where nothing else does.
  EXPECT_EQ(PageFor(Text({"[1,5:0,0:1,1,1 ]", "x1,5:0,0"}), "main.tex", 5), 2);
  EXPECT_EQ(
      PageFor(Text({"[1,5:0,0:1,1,1 ]", "[1,5:0,0:1,1,1 ]"}), "main.tex", 5),
      1);
  EXPECT_EQ(PageFor(Text({"(1,5:0,0:1,1,1 )", "x1,5:0,0"}), "main.tex", 5), 1);
}

// The preamble's units, and where synctex view 1.21 then puts the box of
// "(1,5:65536,3932160:9830400,655360,0": its h:, v: and H: output.
struct UnitCase {
  const char* unit;
  const char* magnification;
  const char* xOffset;
  const char* yOffset;
  double h;
  double v;
  double height;
};

// Within the tool's single precision.
void ExpectPlace(const SyncTexAnswer& answer, double h, double v,
                 double height) {
  ASSERT_EQ(answer.outcome, SyncTexFound) << answer.detail;
  ASSERT_TRUE(answer.placed);
  for (const auto& [got, want] :
       {std::pair{answer.h, h}, {answer.v, v}, {answer.height, height}}) {
    EXPECT_NEAR(got, want, 1e-4 + std::abs(want) * 1e-6);
  }
}

TEST(SyncTexPlaces, TheBoxInPointsAsTheSynctexToolGivesIt) {
  const UnitCase cases[] = {
      {"1", "1000", "0", "0", 0.996264, 59.775841, 9.962640},
      {"2", "1000", "0", "0", 1.992528, 119.551682, 19.925280},
      {"1", "2000", "0", "0", 1.992528, 119.551682, 19.925280},
      // The offsets scale by the unit only.
      {"1", "1000", "65536", "0", 1.992528, 59.775841, 9.962640},
      {"1", "1000", "0", "65536", 0.996264, 60.772106, 9.962640},
      {"1", "500", "65536", "65536", 1.494396, 30.884184, 4.981320},
      {"2", "500", "65536", "131072", 2.988792, 63.760895, 9.962640},
      {"1", "1000", "-65536", "0", 0, 59.775841, 9.962640},
      // What is not positive is the tool's default, 8192 or 1000.
      {"0", "1000", "0", "0", 8161.394531, 489683.6875, 81613.945312},
      {"-1", "1000", "0", "0", 8161.394531, 489683.6875, 81613.945312},
      {"1", "0", "0", "0", 0.996264, 59.775841, 9.962640},
      // Integers as the tool reads them: blanks and a sign before, the
      // rest ignored.
      {"+2", "1000", "0", "0", 1.992528, 119.551682, 19.925280},
      {" 2", "1000", "0", "0", 1.992528, 119.551682, 19.925280},
      {"1.5", "999.5", "1e5", "0", 0.995283, 59.716061, 9.952677},
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + c.magnification + " " + c.xOffset +
                 " " + c.yOffset);
    const std::string header =
        "SyncTeX Version:1\nInput:1:/home/ann/thesis/./main.tex\n"
        "Output:pdf\nMagnification:" +
        std::string(c.magnification) + "\nUnit:" + c.unit +
        "\nX Offset:" + c.xOffset + "\nY Offset:" + c.yOffset + "\nContent:\n";
    const std::string text = Text(
        {"(1,5:65536,3932160:9830400,655360,0 g1,5:65536,3932160 )"}, header);
    ExpectPlace(Ask(text, "main.tex", 5), c.h, c.v, c.height);
  }
  // The box's depth is below its baseline: pdfTeX's line 30 of the
  // agreement fixture.
  ExpectPlace(Ask(Text({"(1,5:8275230,41069997:23592960,498346,139537 "
                        "x1,5:10101175,41069997 k1,5:10352477,41069997:1 )"}),
                  "main.tex", 5),
              125.798241, 626.458313, 9.696959);
}

TEST(SyncTexPlaces, TheTypesetLineThatHoldsTheFirstRecordOnTheLowestPage) {
  // What an hbox inside a line holds is placed by the line.
  ExpectPlace(
      Ask(Text({"(1,4:65536,655360:10,655360,0 (1,5:131072,655360:10,1,0 "
                "g1,5:0,0 ) )"}),
          "main.tex", 5),
      0.996264, 9.962640, 9.962640);
  // A source line typeset over two lines: the first of them.
  const std::string twoLines =
      "(1,4:0,655360:10,655360,0 g1,5:0,0 ) "
      "(1,5:0,1310720:10,655360,0 g1,5:0,0 )";
  ExpectPlace(Ask(Text({twoLines}), "main.tex", 5), 0, 9.962640, 9.962640);
  // On the lowest page, wherever it comes in the file.
  std::string text = Text({"x1,7:0,0", twoLines, "(1,5:0,0:10,10,0 )"});
  text.replace(text.find("{2\n"), 3, "{9\n");
  const SyncTexAnswer answer = Ask(text, "main.tex", 5);
  EXPECT_EQ(answer.page, 3);
  ExpectPlace(answer, 0, 0, 0.000152);
  // Records in a vbox are placed by it.
  ExpectPlace(
      Ask(Text({"[1,4:0,655360:10,655360,0 g1,5:0,0 ]"}), "main.tex", 5), 0,
      9.962640, 9.962640);
}

TEST(SyncTexPlaces, WithoutTheUnitsOrTheBoxsNumbersThePageAlone) {
  const std::string line = "(1,5:65536,3932160:9830400,655360,0 g1,5:0,0 )";
  const std::string without[] = {"Unit:1\n", "Magnification:1000\n",
                                 "X Offset:0\n", "Y Offset:0\n"};
  for (const std::string& part : without) {
    SCOPED_TRACE(part);
    std::string header = kHeader;
    header.erase(header.find(part), part.size());
    const SyncTexAnswer answer = Ask(Text({line}, header), "main.tex", 5);
    EXPECT_EQ(answer.page, 1);
    EXPECT_FALSE(answer.placed);
    header = kHeader;
    header.replace(header.find(part) + part.find(':') + 1, 1, "abc");
    EXPECT_FALSE(Ask(Text({line}, header), "main.tex", 5).placed);
  }
  const char* const boxes[] = {
      "(1,5:65536,x:9830400,655360,0 g1,5:0,0 )",
      "(1,5:65536,3932160:9830400,655360 g1,5:0,0 )",
      "(1,5:65536,3932160:9830400,655360,99999999999 g1,5:0,0 )",
      "(1,5:65536;3932160:9830400,655360,0 g1,5:0,0 )",
  };
  for (const char* box : boxes) {
    SCOPED_TRACE(box);
    const SyncTexAnswer answer = Ask(Text({box}), "main.tex", 5);
    EXPECT_EQ(answer.page, 1);
    EXPECT_FALSE(answer.placed);
  }
  // A record outside every box has no box to be placed by.
  std::string bare = Text({"g1,5:0,0"});
  bare.erase(bare.find("[99,1:0,0:10,10,0\n"), 18);
  bare.erase(bare.find("]\n"), 2);
  const SyncTexAnswer answer = Ask(bare, "main.tex", 5);
  EXPECT_EQ(answer.page, 1);
  EXPECT_FALSE(answer.placed);
}

struct RecordCase {
  const char* records;    // one sheet, page 1
  const char* answering;  // the lines among 100, 200, ... 700 that answer
};

TEST(SyncTexRecords, WhichRecordsAnswerForTheirLine) {
  // Lines far apart, so that each is asked alone; line 9000 on page 2 keeps
  // the search from stopping at the file's last line.
  const RecordCase cases[] = {
      {"x1,100:0,0 k1,200:0,0:1 g1,300:0,0 $1,400:0,0 r1,500:0,0:1,1,1",
       "100 200 300 400 500"},
      {"h1,100:0,0:1,1,1 v1,200:0,0:1,1,1", ""},
      {"(1,100:0,0:1,1,1 ) [1,200:0,0:1,1,1 ]", "100 200"},
      // An hbox answers by its first child's line, of any tag; a full
      // vbox never.
      {"(1,100:0,0:1,1,1 g2,100:0,0 )", "100"},
      {"(1,100:0,0:1,1,1 h2,100:0,0:1,1,1 )", "100"},
      {"(1,100:0,0:1,1,1 g2,300:0,0 g2,100:0,0 )", ""},
      {"[1,100:0,0:1,1,1 g2,100:0,0 ]", ""},
      {"(1,100:0,0:1,1,1 (2,300:0,0:1,1,1 g1,100:0,0 ) )", "100"},
      // Leading current records give way to what follows them, which then
      // answers whatever it is.
      {"(1,100:0,0:1,1,1 x1,200:0,0 x1,300:0,0 )", "200 300"},
      {"(1,100:0,0:1,1,1 x1,200:0,0 x1,300:0,0 v1,400:0,0:1,1,1 )", "400"},
      {"(1,100:0,0:1,1,1 x1,200:0,0 (1,300:0,0:1,1,1 k1,400:0,0:1 ) )",
       "300 400"},
      {"(1,100:0,0:1,1,1 x1,200:0,0 g2,100:0,0 )", "100"},
      {"(1,100:0,0:1,1,1 $1,200:0,0 x1,300:0,0 v1,400:0,0:1,1,1 )", "200 300"},
      {"[1,100:0,0:1,1,1 x1,200:0,0 v1,300:0,0:1,1,1 ]", "200"},
      // A kern followed by glue only, to the end of an hbox, does not
      // answer, nor the last glue, unless the kern came first.
      {"(1,100:0,0:1,1,1 $1,200:0,0 k1,300:0,0:1 g1,400:0,0 g1,500:0,0 )",
       "200 400"},
      {"(1,100:0,0:1,1,1 k1,200:0,0:1 g1,300:0,0 )", "200"},
      {"(1,100:0,0:1,1,1 x1,200:0,0 k1,300:0,0:1 g1,400:0,0 )", "300"},
      {"(1,100:0,0:1,1,1 $1,200:0,0 k1,300:0,0:1 g1,400:0,0 $1,500:0,0 )",
       "200 300 400 500"},
      {"(1,100:0,0:1,1,1 $1,200:0,0 k1,300:0,0:1 )", "200 300"},
      {"[1,100:0,0:1,1,1 $1,200:0,0 k1,300:0,0:1 g1,400:0,0 ]", "200 300 400"},
      // Form contents are not where the form is placed.
      {"<1 x1,100:0,0 > f1:0,0", ""},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.records);
    const std::string text = Text({c.records, "x1,9000:0,0"});
    std::string answering;
    for (int line = 100; line <= 700; line += 100) {
      const SyncTexAnswer answer = Ask(text, "main.tex", line);
      if (answer.outcome == SyncTexFound && answer.page == 1) {
        answering += (answering.empty() ? "" : " ") + std::to_string(line);
      }
    }
    EXPECT_EQ(answering, c.answering);
  }
}

TEST(SyncTexStream, TheAnswerDoesNotDependOnHowTheBytesArrive) {
  const std::string text =
      Text({"(1,100:0,0:1,1,1 x1,20:0,0 k1,21:0,0:1 g1,22:0,0 )",
            "x1,20:0,0 (2,3:0,0:1,1,1 g1,22:0,0 )", "x1,9000:0,0"});
  for (std::int32_t line : {20, 21, 22, 60, 9500}) {
    const SyncTexAnswer whole = Ask(text, "main.tex", line);
    for (std::size_t chunk = 1; chunk <= 70; ++chunk) {
      SCOPED_TRACE("line " + std::to_string(line) + ", chunks of " +
                   std::to_string(chunk));
      const SyncTexAnswer piecewise =
          Ask(text, "main.tex", line, SyncTexNamesPosix, "", chunk);
      EXPECT_EQ(piecewise.outcome, whole.outcome);
      EXPECT_EQ(piecewise.page, whole.page);
    }
  }
  // Without a line feed at the very end the postamble still counts.
  const std::string good = Text({"x1,5:0,0"});
  const std::string unterminated =
      good.substr(0, good.find("Postamble:") + std::strlen("Postamble:"));
  EXPECT_EQ(PageFor(unterminated, "main.tex", 5), 1);
  // Windows line ends are read the same.
  std::string crlf;
  for (char c : Text({"x2,5:0,0"})) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  EXPECT_EQ(PageFor(crlf, "chapters/intro.tex", 5, SyncTexNamesWindows), 1);
}

struct DamageCase {
  const char* what;
  std::string text;
  const char* detail;  // part of the detail
};

TEST(SyncTexDamage, EachDamageIsReportedWithWhereAndWhat) {
  const std::string good = Text({"x1,5:0,0"});
  const DamageCase cases[] = {
      {"empty", "", "empty"},
      {"garbage", "\x1f\x8b\x08 not text\n", "SyncTeX Version:"},
      {"cut short", good.substr(0, good.find("Postamble")), "postamble"},
      {"cut in a line", good.substr(0, good.find("x1,5") + 3), "postamble"},
      {"tag", Text({"xA,5:0,0"}), "line 13: a record"},
      {"line too big", Text({"x1,2147483648:0,0"}), "line 13: a record"},
      {"tag too big", Text({"x99999999999,5:0,0"}), "a record"},
      {"no link end", Text({"x1,5"}), "a record"},
      {"negative line", Text({"x1,-5:0,0"}), "a record"},
      {"page 0", kHeader + "{0\n" + kEnd, "page number"},
      {"page too big", kHeader + "{2147483648\n" + kEnd, "page number"},
      {"page garbage", kHeader + "{1x\n" + kEnd, "page number"},
      {"input tag", "SyncTeX Version:1\nInput:x:/a.tex\n", "Input line"},
      {"long line",
       kHeader + std::string(kSyncTexMaxLineBytes + 1, 'Z') + "\n" + kEnd,
       "longer than"},
      {"deep boxes",
       kHeader + "{1\n" +
           [] {
             std::string boxes;
             for (std::size_t i = 0; i <= kSyncTexMaxBoxDepth; ++i) {
               boxes += "(1,5:0,0:1,1,1\n";
             }
             return boxes;
           }() +
           kEnd,
       "nested deeper"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SyncTexAnswer answer = Ask(c.text, "main.tex", 5);
    EXPECT_EQ(answer.outcome, SyncTexDamaged) << answer.detail;
    EXPECT_NE(answer.detail.find(c.detail), std::string::npos) << answer.detail;
    EXPECT_EQ(answer.page, 0);
  }
  // A line just within the limit is no damage.
  const std::string longest = kHeader + "Z" +
                              std::string(kSyncTexMaxLineBytes - 1, 'Z') +
                              "\n{1\nx1,5:0,0\n}1\n" + kEnd;
  EXPECT_EQ(Ask(longest, "main.tex", 5).outcome, SyncTexFound);
}

TEST(SyncTexDamage, TheSourcesFailureAndOverrunAreDamage) {
  const std::string good = Text({"x1,5:0,0"});
  bool first = true;
  const SyncTexAnswer failed = FindSyncTexPage(
      [&](char* buffer, std::size_t capacity) {
        SyncTexChunk chunk;
        if (first) {
          first = false;
          chunk.size = std::min(capacity, good.size() / 2);
          std::memcpy(buffer, good.data(), chunk.size);
        } else {
          chunk.failed = true;
          chunk.reason = "the disk went away";
        }
        return chunk;
      },
      "", "main.tex", 5, SyncTexNamesPosix);
  EXPECT_EQ(failed.outcome, SyncTexDamaged);
  EXPECT_EQ(failed.detail, "the disk went away");

  const SyncTexAnswer overrun = FindSyncTexPage(
      [](char*, std::size_t capacity) {
        SyncTexChunk chunk;
        chunk.size = capacity + 1;
        return chunk;
      },
      "", "main.tex", 5, SyncTexNamesPosix);
  EXPECT_EQ(overrun.outcome, SyncTexDamaged);
}

TEST(SyncTexLimits, ReadingStopsAtTheLimitsInsteadOfGoingOn) {
  // Endless lines of an unknown kind: the reader gives up at the byte
  // limit, having asked for no more than that.
  std::uint64_t given = 0;
  bool header = true;
  const SyncTexAnswer endless = FindSyncTexPage(
      [&](char* buffer, std::size_t capacity) {
        SyncTexChunk chunk;
        if (header) {
          header = false;
          chunk.size = kHeader.size();
          std::memcpy(buffer, kHeader.data(), chunk.size);
        } else {
          chunk.size = capacity;
          std::memset(buffer, 'Z', capacity);
          for (std::size_t i = 1000; i < capacity; i += 1000) buffer[i] = '\n';
        }
        given += chunk.size;
        return chunk;
      },
      "", "main.tex", 5, SyncTexNamesPosix);
  EXPECT_EQ(endless.outcome, SyncTexDamaged);
  EXPECT_NE(endless.detail.find("more than"), std::string::npos)
      << endless.detail;
  EXPECT_LE(given, kSyncTexMaxTotalBytes + 2 * kSyncTexMaxLineBytes);

  std::string inputs = "SyncTeX Version:1\n";
  for (std::size_t i = 0; i <= kSyncTexMaxInputs; ++i) {
    inputs += "Input:" + std::to_string(i) + ":/r/./f.tex\n";
  }
  const SyncTexAnswer many =
      Ask(inputs + kEnd, "f.tex", 5, SyncTexNamesPosix, "", 1 << 16);
  EXPECT_EQ(many.outcome, SyncTexDamaged);
  EXPECT_NE(many.detail.find("Input lines"), std::string::npos) << many.detail;
}

TEST(SyncTexFolder, IsWhatComesBeforeTheLastSeparator) {
  EXPECT_EQ(SyncTexFolderOf("a/b/c.pdf", SyncTexNamesPosix), "a/b");
  EXPECT_EQ(SyncTexFolderOf("c.pdf", SyncTexNamesPosix), "");
  EXPECT_EQ(SyncTexFolderOf("a\\b\\c.pdf", SyncTexNamesPosix), "");
  EXPECT_EQ(SyncTexFolderOf("a\\b/c\\d.pdf", SyncTexNamesWindows), "a\\b/c");
}

// A folder of its own for the file-level tests, removed afterwards.
class SyncTexFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fake::MakeTestFolder("synctex");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { fake::RemoveTestFolder(folder_); }
  std::string Path(const std::string& name) { return folder_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(fake::WriteFile(Path(name), bytes));
  }
  std::string Gzipped(const std::string& text) {
    const std::string scratch = folder_ + "/scratch.gz";
    gzFile file = gzopen(scratch.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(gzwrite(file, text.data(), static_cast<unsigned>(text.size())),
              static_cast<int>(text.size()));
    gzclose(file);
    std::string bytes;
    std::FILE* in = std::fopen(scratch.c_str(), "rb");
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
      bytes += static_cast<char>(c);
    }
    std::fclose(in);
    std::remove(scratch.c_str());
    return bytes;
  }
  SyncTexAnswer Find(const std::string& pdf, std::int32_t line = 5) {
    return FindPageForLine(folder_ + "/" + pdf, "main.tex", line,
                           SyncTexNamesPosix);
  }

  std::string folder_;
};

TEST_F(SyncTexFiles, TheGzippedFileFirstThenThePlainOne) {
  const SyncTexAnswer none = Find("doc.pdf");
  EXPECT_EQ(none.outcome, SyncTexNoFile);
  EXPECT_NE(none.detail.find(folder_ + "/doc.synctex.gz"), std::string::npos)
      << none.detail;

  Write("doc.synctex", Text({"x1,5:0,0"}));
  EXPECT_EQ(Find("doc.pdf").page, 1);
  Write("doc.synctex.gz", Gzipped(Text({"x1,9:0,0", "x1,5:0,0"})));
  EXPECT_EQ(Find("doc.pdf").page, 2);
  // The name without its extension, whatever the extension.
  EXPECT_EQ(Find("doc.PDF").page, 2);
  EXPECT_EQ(Find("doc").page, 2);

  const SyncTexAnswer missing =
      FindPageForLine(folder_ + "/doc.pdf", "other.tex", 5, SyncTexNamesPosix);
  EXPECT_EQ(missing.outcome, SyncTexNoSource);
  EXPECT_EQ(missing.detail.rfind(folder_ + "/doc.synctex.gz: ", 0), 0u)
      << missing.detail;
  EXPECT_EQ(FindPageForLine(folder_ + "/doc.pdf", "chapters/intro.tex", 5,
                            SyncTexNamesPosix)
                .outcome,
            SyncTexNoRecord);
}

TEST_F(SyncTexFiles, AFileStillBeingWrittenIsNotRead) {
  Write("doc.synctex.gz", Gzipped(Text({"x1,5:0,0"})));
  Write("doc.synctex(busy)", "");
  const SyncTexAnswer busy = Find("doc.pdf");
  EXPECT_EQ(busy.outcome, SyncTexBusy);
  EXPECT_NE(busy.detail.find("doc.synctex(busy)"), std::string::npos)
      << busy.detail;
}

TEST_F(SyncTexFiles, DamagedCompressedFilesAreReported) {
  const std::string gz = Gzipped(Text({"x1,5:0,0"}));
  Write("cut.synctex.gz", gz.substr(0, gz.size() / 2));
  const SyncTexAnswer cut = Find("cut.pdf");
  EXPECT_EQ(cut.outcome, SyncTexDamaged);
  EXPECT_NE(cut.detail.find("ends early"), std::string::npos) << cut.detail;

  std::string flipped = gz;
  for (std::size_t i = 12; i < flipped.size() - 8; i += 3) flipped[i] ^= 0x5a;
  Write("flipped.synctex.gz", flipped);
  EXPECT_EQ(Find("flipped.pdf").outcome, SyncTexDamaged);

  // Not gzip at all: read as it is, and it is no SyncTeX file.
  Write("text.synctex.gz", "hello\n");
  const SyncTexAnswer text = Find("text.pdf");
  EXPECT_EQ(text.outcome, SyncTexDamaged);
  EXPECT_NE(text.detail.find("SyncTeX Version:"), std::string::npos)
      << text.detail;
}

}  // namespace
