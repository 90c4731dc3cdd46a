// Every family of the program's tables is named wherever DEVELOPERS.md's
// "Adding a viewer family" says a new one goes: the fuzz model, the unit
// tests' tables, the README's viewer table and the manual page. And the
// guide names each of those files, so that it stays true.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "viewer_abilities.h"
#include "viewers_posix.h"
#include "viewers_win32.h"

namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(PDFJUMP_SOURCE_DIR) + "/" + relative,
                   std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << relative;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool IsNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' ||
         c == '_';
}

// `name` as a whole name in `text`: not part of a longer one such as
// "mupdf-gl" for "mupdf" or "xpdf.real" for "xpdf" (a '.' ending a
// sentence does not continue it).
bool NamesWhole(const std::string& text, const std::string& name) {
  for (std::size_t at = text.find(name); at != std::string::npos;
       at = text.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    const bool before =
        at > 0 && (IsNameCharacter(text[at - 1]) || text[at - 1] == '.');
    const bool after =
        end < text.size() && (IsNameCharacter(text[end]) ||
                              (text[end] == '.' && end + 1 < text.size() &&
                               IsNameCharacter(text[end + 1])));
    if (!before && !after) return true;
  }
  return false;
}

// The contents of the string literals of C++ `source`, one a line, without
// its comments: a name counts in a table or a case, not in a remark.
std::string StringLiterals(const std::string& source) {
  std::string literals;
  std::size_t i = 0;
  while (i < source.size()) {
    const char c = source[i];
    if (source.compare(i, 2, "//") == 0) {
      i = source.find('\n', i);
      if (i == std::string::npos) break;
    } else if (source.compare(i, 2, "/*") == 0) {
      i = source.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (c == '"' || c == '\'') {
      for (++i; i < source.size() && source[i] != c; ++i) {
        if (source[i] == '\\' && i + 1 < source.size()) {
          if (c == '"') literals += source[i];
          ++i;
        }
        if (c == '"') literals += source[i];
      }
      ++i;
      if (c == '"') literals += '\n';
    } else {
      ++i;
    }
  }
  return literals;
}

// The C++ block that `opener` begins (a function's or a test's body): from
// the first '{' after it to the brace that closes it, comments and literals
// skipped while counting. Empty when the source has no such opener.
std::string Block(const std::string& source, const std::string& opener) {
  const std::size_t at = source.find(opener);
  EXPECT_NE(at, std::string::npos) << "no '" << opener << "'";
  if (at == std::string::npos) return std::string();
  std::size_t i = source.find('{', at + opener.size());
  const std::size_t begin = i;
  int depth = 0;
  while (i < source.size()) {
    const char c = source[i];
    if (source.compare(i, 2, "//") == 0) {
      i = source.find('\n', i);
    } else if (source.compare(i, 2, "/*") == 0) {
      i = source.find("*/", i + 2) + 1;
    } else if (c == '"' || c == '\'') {
      for (++i; i < source.size() && source[i] != c; ++i) {
        if (source[i] == '\\') ++i;
      }
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      return source.substr(begin, i + 1 - begin);
    }
    if (i == std::string::npos) break;
    ++i;
  }
  return std::string();
}

// The first cell of each row of the Markdown table that follows the line
// `heading` (the family's names), one a line.
std::string FirstColumnAfter(const std::string& markdown,
                             const std::string& heading) {
  std::istringstream lines(markdown);
  std::string line;
  bool under = false;
  bool inTable = false;
  int row = 0;
  std::string cells;
  while (std::getline(lines, line)) {
    if (!under) {
      under = line == heading;
      continue;
    }
    if (line.compare(0, 1, "|") != 0) {
      if (inTable) break;
      continue;
    }
    inTable = true;
    if (row++ < 2) continue;  // the column names and the rule below them
    cells += line.substr(1, line.find('|', 1) - 1) + "\n";
  }
  EXPECT_FALSE(cells.empty()) << "no table under '" << heading << "'";
  return cells;
}

// The manual page's text as it reads: the escapes that stand for a
// character replaced by it (or a blank), font changes dropped, every run of
// white space one blank, so that a name broken over two lines still counts.
std::string ManualText(const std::string& roff) {
  std::string text;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    char c = roff[i];
    if (c == '\\' && i + 1 < roff.size()) {
      const char escape = roff[++i];
      if (escape == '(') {
        i += 2;  // a named character: \(lq, \(aq ...
        c = ' ';
      } else if (escape == 'f' || escape == '*') {
        ++i;  // \fB, \fR ...
        continue;
      } else if (escape == '&' || escape == '|' || escape == 'c' ||
                 escape == '^') {
        continue;
      } else {
        c = escape == 'e' ? '\\' : escape;  // \- is the hyphen
      }
    }
    if (std::isspace(static_cast<unsigned char>(c)) != 0) c = ' ';
    if (c != ' ' || text.empty() || text.back() != ' ') text += c;
  }
  return text;
}

// Where a family has to be named, and in what form the file is read: the
// part of it that holds the family's row, and nothing else.
struct Place {
  const char* file;
  std::string (*read)(const std::string& file);
  const char* what;  // the part of the file, for the message
};

std::string ModelFamilies(const std::string& file) {
  return StringLiterals(Block(ReadSource(file), "Families() {"));
}
std::string ModelViewers(const std::string& file) {
  return StringLiterals(Block(ReadSource(file), "Viewers() {"));
}
std::string PosixClassifyTable(const std::string& file) {
  return StringLiterals(
      Block(ReadSource(file), "TEST(ClassifyViewer, GoesByTheBaseNameOnly)"));
}
// A row's own case, or a browser's after the others.
std::string WindowsClassifyTables(const std::string& file) {
  const std::string source = ReadSource(file);
  return StringLiterals(
      Block(source, "TEST(ClassifyViewer, FirstMatchingRowOfEachRelease)") +
      Block(source,
            "TEST(ClassifyViewer, BrowsersByTheirFileNameAfterTheOtherRows)"));
}
std::string LinuxViewerTable(const std::string& file) {
  return FirstColumnAfter(ReadSource(file), "### Linux");
}
std::string WindowsViewerTable(const std::string& file) {
  return FirstColumnAfter(ReadSource(file), "## How it works");
}
// The part of `text` from `from` up to `to` (to its end for none): where
// one platform's viewers are listed, so that a name the other platform
// shares does not stand in for it.
std::string Between(const std::string& text, const std::string& from,
                    const char* to) {
  const std::size_t begin = text.find(from);
  EXPECT_NE(begin, std::string::npos) << "no '" << from << "'";
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, to == nullptr
                                ? std::string::npos
                                : text.find(to, begin + from.size()) - begin);
}
// The sentences of the manual page's DESCRIPTION on each platform's viewers.
std::string ManualLinuxViewers(const std::string& file) {
  return ManualText(Between(ReadSource(file), "On Linux the viewer is known",
                            "\nOn Windows,"));
}
std::string ManualWindowsViewers(const std::string& file) {
  return ManualText(Between(ReadSource(file), "\nOn Windows,", "\n.PP"));
}

// Each POSIX program name, as a whole name.
const Place kPosixPlaces[] = {
    {"tests/fuzz/model_posix.cpp", ModelFamilies, "the rows of Families()"},
    {"src/posix/viewers_posix_test.cpp", PosixClassifyTable,
     "the cases of ClassifyViewer.GoesByTheBaseNameOnly"},
    {"README.md", LinuxViewerTable,
     "the first column of the table under \"Linux\""},
    {"doc/pdfjump.1.in", ManualLinuxViewers,
     "its DESCRIPTION's sentences on Linux viewers"},
};
// Each Windows row by a path of the place's that the program classifies as
// that row: its match text in it, in any letter case (as Windows names
// files; the model's FIREFOX.EXE is a firefox.exe), and the row's name.
const Place kWindowsMatchPlaces[] = {
    {"tests/fuzz/model_win32.cpp", ModelViewers, "the rows of Viewers()"},
    {"src/win32/viewers_win32_test.cpp", WindowsClassifyTables,
     "the cases of ClassifyViewer.FirstMatchingRowOfEachRelease or "
     "ClassifyViewer.BrowsersByTheirFileNameAfterTheOtherRows"},
};
// Each Windows row's name, as the lines give it, as a whole name.
const Place kWindowsNamePlaces[] = {
    {"README.md", WindowsViewerTable,
     "the first column of the table under \"How it works\""},
    {"doc/pdfjump.1.in", ManualWindowsViewers,
     "its DESCRIPTION's sentence on Windows viewers"},
};

// Where each family has to be named by one of its names (a program's base
// name on POSIX, a row's name on Windows), in any letter case: the lists
// that name families rather than programs.
// The README's opening, before its first section: Windows's viewers, then
// from "On Linux" the Linux ones.
std::string ReadmeOpening(const std::string& file) {
  const std::string readme = ReadSource(file);
  return readme.substr(0, readme.find("\n## "));
}
std::string ReadmeOpeningWindows(const std::string& file) {
  const std::string opening = ReadmeOpening(file);
  return opening.substr(0, opening.find("On Linux"));
}
std::string ReadmeOpeningLinux(const std::string& file) {
  return Between(ReadmeOpening(file), "On Linux", nullptr);
}
std::string DebianDescription(const std::string& file) {
  const std::string cmake = ReadSource(file);
  const std::size_t begin = cmake.find("CPACK_PACKAGE_DESCRIPTION\n");
  EXPECT_NE(begin, std::string::npos) << "no description in " << file;
  if (begin == std::string::npos) return std::string();
  return StringLiterals(cmake.substr(begin, cmake.find("\")", begin) - begin));
}
// The double-quoted texts of the Python in `source` from the line that
// begins with `opener` to the next line that begins with `closer`, one a
// line.
std::string PythonTexts(const std::string& source, const std::string& opener,
                        const std::string& closer) {
  const std::size_t begin = source.find("\n" + opener);
  EXPECT_NE(begin, std::string::npos) << "no '" << opener << "'";
  if (begin == std::string::npos) return std::string();
  const std::string part =
      source.substr(begin, source.find("\n" + closer, begin + 1) - begin);
  // Each text between a pair of double quotes on one line.
  std::string texts;
  for (std::size_t open = part.find('"'); open != std::string::npos;) {
    const std::size_t close = part.find_first_of("\"\n", open + 1);
    if (close == std::string::npos) break;
    if (part[close] == '"') {
      texts += part.substr(open + 1, close - open - 1) + "\n";
      open = part.find('"', close + 1);
    } else {
      open = part.find('"', close);
    }
  }
  return texts;
}
// The rows of the end-to-end tests' table of Linux viewers.
std::string TestTableRows(const std::string& file) {
  return PythonTexts(ReadSource(file), "ROWS = (", "BY_NAME");
}

const Place kPosixFamilyPlaces[] = {
    {"README.md", ReadmeOpeningLinux,
     "its opening's sentences on Linux, before the first section"},
    {"cmake/debian.cmake", DebianDescription, "the package's description"},
    {"tests/posix/viewer_table.py", TestTableRows, "the rows of ROWS"},
};
const Place kWindowsFamilyPlaces[] = {
    {"README.md", ReadmeOpeningWindows, "its opening, before \"On Linux\""},
};

// The program names of each POSIX family, and the row names of each
// Windows one.
std::map<int, std::vector<std::string>> PosixFamilies() {
  std::map<int, std::vector<std::string>> families;
  for (const std::string& name : posix::TableProgramNames()) {
    families[posix::ClassifyViewer(name)].push_back(name);
  }
  return families;
}
std::map<int, std::vector<std::string>> WindowsFamilies() {
  std::map<int, std::vector<std::string>> families;
  for (const win32::TableRowNames& row : win32::TableRows()) {
    families[win32::ClassifyViewer(row.match, win32::ReleaseCurrent).family]
        .push_back(row.name);
  }
  return families;
}

bool NamesOneOf(const std::string& text,
                const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (NamesWhole(AsciiLower(text), AsciiLower(name))) return true;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    joined += (joined.empty() ? "" : ", ") + name;
  }
  return joined;
}

// Whether one of `literals` (one a line) is a path of the row's.
bool HasPathOfRow(const std::string& literals,
                  const win32::TableRowNames& row) {
  std::istringstream lines(literals);
  std::string line;
  while (std::getline(lines, line)) {
    if (AsciiLower(line).find(AsciiLower(row.match)) != std::string::npos &&
        win32::ClassifyViewer(line, win32::ReleaseCurrent).name == row.name) {
      return true;
    }
  }
  return false;
}

TEST(FamilyGuide, EveryPosixProgramIsInTheModelTestsAndDocuments) {
  const std::vector<std::string> names = posix::TableProgramNames();
  ASSERT_FALSE(names.empty());
  for (const Place& place : kPosixPlaces) {
    const std::string text = place.read(place.file);
    for (const std::string& name : names) {
      EXPECT_TRUE(NamesWhole(text, name))
          << "POSIX family '" << name << "' is missing from " << place.file
          << " (" << place.what << ")";
    }
  }
}

TEST(FamilyGuide, EveryWindowsRowIsInTheModelTestsAndDocuments) {
  const std::vector<win32::TableRowNames> rows = win32::TableRows();
  ASSERT_FALSE(rows.empty());
  for (const Place& place : kWindowsMatchPlaces) {
    const std::string text = place.read(place.file);
    for (const win32::TableRowNames& row : rows) {
      EXPECT_TRUE(HasPathOfRow(text, row))
          << "Windows row '" << row.match << "' is missing from " << place.file
          << " (" << place.what << ")";
    }
  }
  for (const Place& place : kWindowsNamePlaces) {
    const std::string text = place.read(place.file);
    for (const win32::TableRowNames& row : rows) {
      EXPECT_TRUE(NamesWhole(text, row.name))
          << "Windows family '" << row.name << "' (row '" << row.match
          << "') is missing from " << place.file << " (" << place.what << ")";
    }
  }
}

TEST(FamilyGuide, EveryFamilyIsInTheListsOfViewers) {
  const auto posixFamilies = PosixFamilies();
  for (const Place& place : kPosixFamilyPlaces) {
    const std::string text = place.read(place.file);
    for (const auto& [family, names] : posixFamilies) {
      EXPECT_TRUE(NamesOneOf(text, names))
          << "POSIX family of " << Joined(names) << " is missing from "
          << place.file << " (" << place.what << ")";
    }
  }
  const auto windowsFamilies = WindowsFamilies();
  for (const Place& place : kWindowsFamilyPlaces) {
    const std::string text = place.read(place.file);
    for (const auto& [family, names] : windowsFamilies) {
      EXPECT_TRUE(NamesOneOf(text, names))
          << "Windows family of " << Joined(names) << " is missing from "
          << place.file << " (" << place.what << ")";
    }
  }
  // The Wine tests install each family's viewer by its path.
  const std::string paths =
      PythonTexts(ReadSource("tests/support/texts.py"), "INSTALLS = {", "}");
  for (const auto& [family, names] : windowsFamilies) {
    bool installed = false;
    for (const win32::TableRowNames& row : win32::TableRows()) {
      if (win32::ClassifyViewer(row.match, win32::ReleaseCurrent).family ==
              family &&
          HasPathOfRow(paths, row)) {
        installed = true;
      }
    }
    EXPECT_TRUE(installed) << "Windows family of " << Joined(names)
                           << " has no install path in INSTALLS of "
                              "tests/support/texts.py";
  }
}

// Each platform's list in the guide names every file checked for that
// platform, so that the list is the whole walk.
TEST(FamilyGuide, EachPlatformsListNamesEveryFileChecked) {
  const std::string guide = ReadSource("DEVELOPERS.md");
  const std::string heading = "### Adding a viewer family\n";
  const std::size_t begin = guide.find(heading);
  ASSERT_NE(begin, std::string::npos) << "no '" << heading << "' in the guide";
  const std::size_t end = guide.find("\n#", begin + heading.size());
  const std::string section = guide.substr(begin, end - begin);
  const std::size_t linuxList = section.find("\n**Linux**");
  const std::size_t windowsList = section.find("\n**Windows**");
  ASSERT_NE(linuxList, std::string::npos) << "no Linux list in the guide";
  ASSERT_NE(windowsList, std::string::npos) << "no Windows list in the guide";
  ASSERT_LT(linuxList, windowsList);
  std::set<std::string> posix = {"tests/posix/viewer_table.py"};
  for (const Place& place : kPosixPlaces) posix.insert(place.file);
  for (const Place& place : kPosixFamilyPlaces) posix.insert(place.file);
  std::set<std::string> win = {"tests/support/texts.py"};
  for (const Place& place : kWindowsMatchPlaces) win.insert(place.file);
  for (const Place& place : kWindowsNamePlaces) win.insert(place.file);
  for (const Place& place : kWindowsFamilyPlaces) win.insert(place.file);
  const struct {
    const char* platform;
    std::string list;
    const std::set<std::string>& files;
  } lists[] = {
      {"Linux", section.substr(linuxList, windowsList - linuxList), posix},
      {"Windows", section.substr(windowsList), win}};
  for (const auto& list : lists) {
    for (const std::string& file : list.files) {
      EXPECT_NE(list.list.find("`" + file + "`"), std::string::npos)
          << "DEVELOPERS.md's " << list.platform
          << " list for a new family does not name `" << file << "`";
    }
  }
  EXPECT_NE(section.find("`tests/family_guide_test.cpp`"), std::string::npos);
}

// The reading itself: whole names, a block by its braces, literals without
// comments, the table's first column only, the manual page's escapes.
TEST(FamilyGuide, ReadsNamesAsTheDocumentsWriteThem) {
  EXPECT_TRUE(NamesWhole("mupdf, mupdf-gl", "mupdf-gl"));
  EXPECT_TRUE(NamesWhole("as qpdfview.", "qpdfview"));
  EXPECT_FALSE(NamesWhole("mupdf-gl and mupdf-x11", "mupdf"));
  EXPECT_FALSE(NamesWhole("xpdf.real", "xpdf"));
  EXPECT_FALSE(NamesWhole("/usr/bin/okular5", "okular"));
  EXPECT_TRUE(NamesWhole("/usr/bin/okular\n", "okular"));
  EXPECT_EQ(Block("g() {} f() { \"}\" '{' // }\n { } } tail", "f()"),
            "{ \"}\" '{' // }\n { } }");
  EXPECT_EQ(
      StringLiterals("// \"gone\"\n{\"a\\\"b\", '\"', /* \"x\" */ \"c\"}"),
      "a\\\"b\nc\n");
  EXPECT_EQ(FirstColumnAfter("## A\n| x | y |\n|---|---|\n| a | b |\n\n"
                             "## B\n| z | w |\n|---|---|\n| c | d |\n",
                             "## B"),
            " c \n");
  EXPECT_EQ(
      ManualText(".B mupdf\\-gl\nand \\(lqAcrobat\n  or Reader\\(rq\\fR."),
      ".B mupdf-gl and Acrobat or Reader .");
}

// ---- What a jump does in each viewer: --viewers, the README, the manual.

using Rows = std::vector<std::vector<std::string>>;

std::string Trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(' ') + 1 - begin);
}

// The rows of the Markdown table after the line `marker`, header first, the
// rule below it left out; each cell trimmed and without backticks.
Rows MarkdownTableAfter(const std::string& markdown,
                        const std::string& marker) {
  Rows rows;
  std::istringstream lines(markdown.substr(markdown.find(marker) + 1));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.compare(0, 1, "|") != 0) {
      if (!rows.empty()) break;
      continue;
    }
    if (line.compare(0, 4, "|---") == 0) continue;
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 1; i < line.size(); ++i) {
      if (line[i] == '|') {
        cells.push_back(Trimmed(cell));
        cell.clear();
      } else if (line[i] != '`') {
        cell += line[i];
      }
    }
    rows.push_back(cells);
  }
  EXPECT_FALSE(rows.empty()) << "no table after '" << marker << "'";
  return rows;
}

// The lines of the manual page's example block after `marker`, as --viewers
// aligns them: cells two blanks or more apart, \- the hyphen.
Rows ManualBlockAfter(const std::string& roff, const std::string& marker) {
  Rows rows;
  const std::size_t at = roff.find(marker);
  EXPECT_NE(at, std::string::npos) << "no '" << marker << "'";
  if (at == std::string::npos) return rows;
  const std::size_t begin = roff.find(".EX\n", at) + 4;
  std::istringstream lines(roff.substr(begin, roff.find(".EE", begin) - begin));
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line.compare(i, 2, "\\-") == 0) {
        cell += '-';
        ++i;
      } else if (line.compare(i, 2, "  ") == 0) {
        if (!cell.empty()) cells.push_back(cell);
        cell.clear();
        ++i;
      } else if (line[i] != ' ' || !cell.empty()) {
        cell += line[i];
      }
    }
    if (!cell.empty()) cells.push_back(Trimmed(cell));
    rows.push_back(cells);
  }
  return rows;
}

// What the program holds: the column names, then each known viewer's name
// and the facts of its family's row.
template <typename Viewer, typename Abilities>
Rows ProgramRows(const std::vector<Viewer>& viewers, Abilities abilitiesOf) {
  Rows rows = {{"viewer"}};
  rows[0].insert(rows[0].end(), kJumpFactNames.begin(), kJumpFactNames.end());
  for (const Viewer& viewer : viewers) {
    const JumpFacts facts = JumpFactsOf(abilitiesOf(viewer.family));
    rows.push_back({viewer.name});
    rows.back().insert(rows.back().end(), facts.begin(), facts.end());
  }
  return rows;
}

TEST(ViewerFacts, ReadmeAndManualSayWhatTheRowsSay) {
  const Rows posixRows = ProgramRows(posix::KnownViewers(), posix::AbilitiesOf);
  const Rows windowsRows =
      ProgramRows(win32::KnownViewers(), win32::AbilitiesOf);
  const std::string readme = ReadSource("README.md");
  const std::string readmeSection =
      readme.substr(readme.find("\n### What each viewer can do\n"));
  EXPECT_EQ(MarkdownTableAfter(readmeSection, "\nOn Windows:"), windowsRows);
  EXPECT_EQ(MarkdownTableAfter(readmeSection, "\nOn Linux"), posixRows);
  const std::string manual = ReadSource("doc/pdfjump.1.in");
  const std::string manualSection = manual.substr(manual.find(".SH VIEWERS"));
  EXPECT_EQ(ManualBlockAfter(manualSection, "\nOn Windows:"), windowsRows);
  EXPECT_EQ(ManualBlockAfter(manualSection, "\nOn Linux"), posixRows);
}

// The completions offer after -a the Linux names, in the table's order.
TEST(ViewerFacts, CompletionsOfferEveryLinuxName) {
  std::string names;
  for (const posix::KnownViewer& viewer : posix::KnownViewers()) {
    names += (names.empty() ? "" : " ") + viewer.name;
  }
  for (const char* file : {"completions/pdfjump.bash", "completions/_pdfjump",
                           "completions/pdfjump.fish"}) {
    EXPECT_TRUE(NamesWhole(ReadSource(file), names))
        << file << " does not list after -a: " << names;
  }
}

// A name is one viewer's, and every program of the table is some viewer's.
TEST(ViewerFacts, EachNameIsOneViewerOfItsPrograms) {
  std::set<std::string> names;
  std::size_t programs = 0;
  for (const posix::KnownViewer& viewer : posix::KnownViewers()) {
    EXPECT_TRUE(names.insert(viewer.name).second) << viewer.name;
    for (const std::string& program : viewer.programs) {
      EXPECT_EQ(posix::ClassifyViewer("/usr/bin/" + program), viewer.family)
          << program;
    }
    programs += viewer.programs.size();
  }
  EXPECT_EQ(programs, posix::TableProgramNames().size());
  names.clear();
  for (const win32::KnownViewer& viewer : win32::KnownViewers()) {
    EXPECT_TRUE(names.insert(viewer.name).second) << viewer.name;
    for (const std::string& folder : viewer.folders) {
      for (const char* base :
           {"C:\\Program Files\\", "C:\\Users\\ana\\AppData\\Local\\"}) {
        EXPECT_EQ(
            win32::ClassifyViewer(base + folder, win32::ReleaseCurrent).family,
            viewer.family)
            << folder;
      }
    }
  }
}

// The rows' page and destination facts are what the starts do: a family
// that goes to a destination starts with it, every other one refuses it.
TEST(ViewerFacts, PageAndDestinationAreWhatTheStartsDo) {
  fake::Reset();
  // mupdf takes a destination only with its companion beside it.
  fake::State().posix.executables.insert("/usr/bin/mupdf-gl");
  const OpenRequest page = fake::Request(3, "");
  const OpenRequest destination = fake::Request(0, "intro");
  for (const posix::KnownViewer& viewer : posix::KnownViewers()) {
    SCOPED_TRACE(viewer.name);
    const std::string program = "/usr/bin/" + viewer.programs[0];
    const ViewerAbilities can = posix::AbilitiesOf(viewer.family);
    EXPECT_EQ(posix::BuildViewerArguments(viewer.family, page, "a.pdf", program)
                  .refusal.has_value(),
              !Can(can, GoesToPage));
    EXPECT_EQ(posix::BuildViewerArguments(viewer.family, destination, "a.pdf",
                                          program)
                  .refusal.has_value(),
              !Can(can, GoesToDestination));
  }
  EXPECT_EQ(posix::AbilitiesOf(posix::ViewerOther), kNoAbilities);
  fake::State().workingDirectory = "C:\\docs\\";
  for (const win32::KnownViewer& viewer : win32::KnownViewers()) {
    SCOPED_TRACE(viewer.name);
    const ViewerAbilities can = win32::AbilitiesOf(viewer.family);
    EXPECT_EQ(win32::BuildViewerParameters(viewer.family, page, "C:\\a.pdf")
                  .refusal.has_value(),
              !Can(can, GoesToPage));
    EXPECT_EQ(
        win32::BuildViewerParameters(viewer.family, destination, "C:\\a.pdf")
            .refusal.has_value(),
        !Can(can, GoesToDestination));
  }
}

}  // namespace
