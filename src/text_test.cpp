#include "text.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
