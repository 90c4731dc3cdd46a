#include "options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct ExtensionCase {
  const char* path;
  bool pdf;
};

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
    if (c.passes) {
      EXPECT_EQ(parsed.line, c.line);
      EXPECT_EQ(parsed.source, c.source);
    }
  }
}

// A document with a SyncTeX file of its own in a fresh folder: line 5 of
// main.tex is on page 2, line 9 on page 3.

}  // namespace
