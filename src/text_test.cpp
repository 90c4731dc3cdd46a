#include "text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell_words.h"

namespace {

TEST(AsciiCase, OnlyAsciiLettersFold) {
  EXPECT_EQ(AsciiLower('A'), 'a');
  EXPECT_EQ(AsciiLower('Z'), 'z');
  EXPECT_EQ(AsciiLower('['), '[');
  EXPECT_EQ(AsciiLower('@'), '@');
  // A UTF-8 byte of "É" is never touched.
  EXPECT_EQ(AsciiLower('\xC3'), '\xC3');
  EXPECT_TRUE(EqualsAsciiCase("SumatraPDF.EXE", "sumatrapdf.exe"));
  EXPECT_FALSE(EqualsAsciiCase("\xC3\x89.pdf", "\xC3\xA9.pdf"));
  EXPECT_FALSE(EqualsAsciiCase("a.pdf", "a.pd"));
  EXPECT_TRUE(EqualsAsciiCase("", ""));
}

TEST(Prefixes, ByteForByteOrInAnyAsciiCase) {
  struct Case {
    const char* text;
    const char* prefix;
    bool exact;
    bool anyCase;
  };
  const Case cases[] = {
      {"--command=evince", "--command=", true, true},
      {"--COMMAND=evince", "--command=", false, true},
      {"-", "--", false, false},
      {"", "", true, true},
      {"abc", "", true, true},
      {"//?/unc/server", "//?/UNC/", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.prefix);
    EXPECT_EQ(StartsWith(c.text, c.prefix), c.exact);
    EXPECT_EQ(StartsWithAsciiCase(c.text, c.prefix), c.anyCase);
  }
}

TEST(ValueChecks, DigitsAloneAndBlankEdges) {
  const struct {
    const char* text;
    bool digits;
    bool blankEdge;
  } cases[] = {
      {"", false, false},         {"0", true, false},
      {"0123", true, false},      {"12a", false, false},
      {"-1", false, false},       {" 3", false, true},
      {"3\t", false, true},       {"a b", false, false},
      {"\xD9\xA3", false, false},  // an Arabic-Indic digit is no ASCII one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AllDigits(c.text), c.digits);
    EXPECT_EQ(HasBlankEdge(c.text), c.blankEdge);
  }
}

// Read back by the shell's rules, the quoted text is the text, whatever it
// holds.
TEST(SingleQuoted, TheShellReadsBackTheText) {
  for (const std::string text :
       {"", "plain", "it's", "''", "a b\tc", "$HOME `x` \"q\" \\n", "%f %l"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(SplitShellWords(SingleQuoted(text)),
              std::vector<std::string>{text});
  }
}

TEST(BaseName, WhatFollowsTheLastSeparator) {
  EXPECT_EQ(BaseName("/usr/bin/evince", "/"), "evince");
  EXPECT_EQ(BaseName("evince", "/"), "evince");
  EXPECT_EQ(BaseName("/usr/bin/", "/"), "");
  EXPECT_EQ(BaseName("C:\\Tools/Sumatra\\SumatraPDF.exe", "\\/"),
            "SumatraPDF.exe");
  // A backslash is a name's character on POSIX.
  EXPECT_EQ(BaseName("/opt/a\\b", "/"), "a\\b");
}

TEST(CountCharacters, CountsUtf8CharactersAndStrayBytesAsOne) {
  EXPECT_EQ(CountCharacters(""), 0u);
  EXPECT_EQ(CountCharacters("a.pdf"), 5u);
  EXPECT_EQ(CountCharacters("\xC3\xA9"), 1u);          // é
  EXPECT_EQ(CountCharacters("\xE4\xB8\xAD.pdf"), 5u);  // 中.pdf
  EXPECT_EQ(CountCharacters("\xF0\x9F\x93\x84"), 1u);  // outside the BMP
  // Bytes that are not UTF-8: each lead or lone byte is one.
  EXPECT_EQ(CountCharacters("\xE9t\xE9"), 3u);
  EXPECT_EQ(CountCharacters("\x80\x80"), 0u);
}

TEST(IsUtf8, WellFormedTextOnly) {
  const struct {
    std::string text;
    bool utf8;
  } cases[] = {
      {"", true},
      {"main.tex", true},
      {"\xC3\xA9", true},              // é
      {"\xE4\xB8\xAD", true},          // 中
      {"\xF0\x9F\x93\x84", true},      // outside the BMP
      {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
      {"\xED\x9F\xBF", true},          // U+D7FF, below the surrogates
      {std::string("a\0b", 3), true},  // NUL is a character
      {"\xE9t\xE9", false},            // Latin-1
      {"\x80", false},                 // a lone continuation byte
      {"\xC3", false},                 // cut short
      {"\xE4\xB8", false},             // cut short
      {"\xC3\x28", false},             // no continuation byte
      {"\xC0\xAF", false},             // overlong '/'
      {"\xE0\x80\xAF", false},         // overlong '/'
      {"\xF0\x80\x80\xAF", false},     // overlong '/'
      {"\xED\xA0\x80", false},         // a surrogate, U+D800
      {"\xF4\x90\x80\x80", false},     // past U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(IsUtf8(c.text), c.utf8);
  }
}

}  // namespace
