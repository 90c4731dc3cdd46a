/*
 * Checks the option parsers against tables of inputs, one row a case, for the PDF extension, page
 * values, source lines and editor commands. Each test runs its rows in one loop, with the input in
 * a trace so that a failure names its row. In the page and editor tests the output starts with a
 * marker value, which must still be there after a refusal. Written turns a parsed word into a
 * string, so editor results compare as plain lists.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct ExtensionCase {
  const char* path;
  bool pdf;
};

// The rows with a backslash show that path separators get no special treatment: in C:\my.docs\file
// the last dot begins .docs\file, which is not .pdf. The bare name .pdf passes, as nothing need
// come before the dot.
TEST(HasPdfExtension, OnlyAFinalDotPdfInAnyAsciiCase) {
  const ExtensionCase cases[] = {
      {"a.pdf", true},
      {"A.PDF", true},
      {"a.Pdf", true},
      {"C:\\dir.x\\a.pDf", true},
      {".pdf", true},
      {"a.txt", false},
      {"a", false},
      {"dir.pdf\\file", false},
      {"C:\\my.docs\\file", false},
      {"a.", false},
      {"a.pdf.bak", false},
      {"a.pdf ", false},
      {"a.pd", false},
      {"a.pdfx", false},
      {"a.pdf\\", false},
      {"", false},
  };
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(HasPdfExtension(c.path), c.pdf);
  }
}

struct PageCase {
  const char* value;
  bool passes;
  std::int32_t page;
};

// The values around 2147483648 and 4294967296 pin both edges of the wrap: one past INT32_MAX is
// INT32_MIN, and a full turn is 0 again. The last row is a byte above 127, which must not pass as
// a digit whether char is signed or not.
TEST(PageRule, DigitsAtTheStartWrapIn32Bits) {
  const PageCase cases[] = {
      {"0", true, 0},
      {"1", true, 1},
      {"12abc", true, 12},
      {"007", true, 7},
      {"3.5", true, 3},
      {"5 6", true, 5},
      {"2147483647", true, 2147483647},
      {"2147483648", true, INT32_MIN},
      {"4294967295", true, -1},
      {"4294967296", true, 0},
      {"4294967297", true, 1},
      {"12345678901234567890", true, -350287150},
      {"", false, 0},
      {" 1", false, 0},
      {"-3", false, 0},
      {"+3", false, 0},
      {"x1", false, 0},
      {"\xb3", false, 0},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.value);
    // No row expects 4242, so finding it after a refusal shows that page was not written.
    std::int32_t page = 4242;
    EXPECT_EQ(ParsePageValue(c.value, page), c.passes);
    EXPECT_EQ(page, c.passes ? c.page : 4242);
  }
}

struct SourceLineCase {
  const char* value;
  bool passes;
  std::int32_t line;
  const char* source;
};

// The rows at 2147483647 and 2147483648 fix the largest line, 0 is just below the smallest, and
// 42:7: leaves nothing after its column. Signs and leading blanks are refused, since the value has
// to begin with a digit.
TEST(SourceLineRule, LineThenAnOptionalColumnThenTheSource) {
  const SourceLineCase cases[] = {
      {"42:ch2.tex", true, 42, "ch2.tex"},
      {"42:7:ch2.tex", true, 42, "ch2.tex"},
      {"42:C:\\thesis\\ch2.tex", true, 42, "C:\\thesis\\ch2.tex"},
      {"42:7:C:\\thesis\\ch2.tex", true, 42, "C:\\thesis\\ch2.tex"},
      {"1:chapters/my ch2.tex", true, 1, "chapters/my ch2.tex"},
      // Digits without a colon after them are the source.
      {"42:7", true, 42, "7"},
      {"42:7:", false, 0, ""},
      {"2147483647:a.tex", true, INT32_MAX, "a.tex"},
      {"2147483648:a.tex", false, 0, ""},
      {"0:a.tex", false, 0, ""},
      {"42", false, 0, ""},
      {"42:", false, 0, ""},
      {":a.tex", false, 0, ""},
      {"x:a.tex", false, 0, ""},
      {"-3:a.tex", false, 0, ""},
      {" 4:a.tex", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const SourceLineCase& c : cases) {
    SCOPED_TRACE(c.value);
    SourceLine parsed;
    EXPECT_EQ(ParseSourceLine(c.value, parsed), c.passes);
    // For a refused value only the returned false is checked; the line and source in such rows are
    // fillers.
    if (c.passes) {
      EXPECT_EQ(parsed.line, c.line);
      EXPECT_EQ(parsed.source, c.source);
    }
  }
}

// A word written back for the table: text as it is, the placeholders as
// {f} and {l}, pieces joined by '|'.
std::string Written(const EditorWord& word) {
  std::string text;
  for (const EditorPiece& piece : word) {
    // The bar goes between pieces, so +%l is written +|{l} and can be told from a single piece of
    // text.
    if (!text.empty()) text += "|";
    text += piece.kind == EditorSourcePath   ? "{f}"
            : piece.kind == EditorSourceLine ? "{l}"
                                             : piece.text;
  }
  return text;
}

struct EditorCase {
  const char* value;
  EditorSyntax syntax;
  std::vector<std::string> words;  // empty: refused with `why`
  const char* why;
};

// An unquoted | or $ is refused under POSIX but is a plain argument under Windows, where no shell
// characters are looked for. In the mixed POSIX row, \y keeps its backslash inside double quotes
// and '' survives as an empty word.
TEST(ParseEditorCommand, WordsPlaceholdersAndRefusals) {
  const EditorSyntax posix = EditorSyntaxPosix;
  const EditorSyntax windows = EditorSyntaxWindows;
  const EditorCase cases[] = {
      {"emacsclient +%l %f", posix, {"emacsclient", "+|{l}", "{f}"}, ""},
      {"nvim --headless -c \"VimtexInverseSearch %l '%f'\"",
       posix,
       {"nvim", "--headless", "-c", "VimtexInverseSearch |{l}| '|{f}|'"},
       ""},
      {"'/my ed/ed' a\\ b \"x\\\"\\$\\\\\\y\" '' 100%% %%f",
       posix,
       {"/my ed/ed", "a b", "x\"$\\\\y", "", "100%", "%f"},
       ""},
      {"  ed\t%f%l\n", posix, {"ed", "{f}|{l}"}, ""},
      {"ed a#b x~", posix, {"ed", "a#b", "x~"}, ""},
      {"ed 'a", posix, {}, "an unclosed single quote"},
      {"ed \"a", posix, {}, "an unclosed double quote"},
      {"ed a\\", posix, {}, "a backslash at the end"},
      {"ed %f | tee", posix, {}, "an unquoted '|', which only a shell reads"},
      {"ed $HOME", posix, {}, "an unquoted '$', which only a shell reads"},
      {"ed *.tex", posix, {}, "an unquoted '*', which only a shell reads"},
      {"~/bin/ed %f", posix, {}, "an unquoted '~', which only a shell reads"},
      {"ed #x", posix, {}, "an unquoted '#', which only a shell reads"},
      {"ed \"$x\"",
       posix,
       {},
       "'$' inside double quotes, which no shell expands here"},
      {"ed \"`x`\"",
       posix,
       {},
       "'`' inside double quotes, which no shell expands here"},
      {"ed %c", posix, {}, "a '%' not followed by f, l or %"},
      {"ed 50%", posix, {}, "a '%' not followed by f, l or %"},
      {"", posix, {}, "no program"},
      {" \t", posix, {}, "no program"},
      {"'' %f", posix, {}, "no program"},
      // The program's name by its own rule: backslashes as they are.
      {"\"C:\\Program Files\\ed\\ed.exe\" \"%f\" -l %l",
       windows,
       {"C:\\Program Files\\ed\\ed.exe", "{f}", "-l", "{l}"},
       ""},
      {"C:\\ed\\ed.exe a\\\\\\\"b \"c d\\\\\" e\\f | $x",
       windows,
       {"C:\\ed\\ed.exe", "a\\\"b", "c d\\", "e\\f", "|", "$x"},
       ""},
      {"ed \"\"", windows, {"ed", ""}, ""},
      {"\"C:\\my ed.exe", windows, {}, "an unclosed double quote"},
      {"ed \"a", windows, {}, "an unclosed double quote"},
      {"ed \"a\"\"b\"",
       windows,
       {},
       "a doubled quote inside quotes, which runtimes read differently"},
      {"ed %x", windows, {}, "a '%' not followed by f, l or %"},
      {"\"\" %f", windows, {}, "no program"},
  };
  for (const EditorCase& c : cases) {
    SCOPED_TRACE(c.value);
    EditorCommand command;
    command.text = "before";
    std::string why;
    const bool passes = ParseEditorCommand(c.value, c.syntax, command, why);
    // Works because an accepted command has at least its program's name, so an empty list can only
    // mean refusal.
    EXPECT_EQ(passes, !c.words.empty());
    if (!passes) {
      EXPECT_EQ(why, c.why);
      EXPECT_EQ(command.text, "before");  // left as it was
      continue;
    }
    std::vector<std::string> words;
    for (const EditorWord& word : command.words) words.push_back(Written(word));
    EXPECT_EQ(words, c.words);
    // The text is kept as typed, outer blanks and quotes included, unlike the words.
    EXPECT_EQ(command.text, c.value);
  }
}

// A document with a SyncTeX file of its own in a fresh folder: line 5 of
// main.tex is on page 2, line 9 on page 3.

}  // namespace
