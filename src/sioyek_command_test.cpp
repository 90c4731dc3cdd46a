#include "sioyek_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace {

// What sioyek starts for its --inverse-search value: %1 and %2 filled into
// the whole text first, then the words split as Qt's QProcess splits them.
// Written from the real sioyek's behaviour, apart from the code above.
std::vector<std::string> AsSioyekRuns(const std::string& value,
                                      const std::string& file,
                                      const std::string& line) {
  std::string filled;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 1 < value.size() &&
        (value[i + 1] == '1' || value[i + 1] == '2')) {
      filled += value[i + 1] == '1' ? file : line;
      ++i;
    } else {
      filled += value[i];
    }
  }
  std::vector<std::string> words;
  std::string word;
  bool inQuote = false;
  int quotes = 0;
  for (const char c : filled) {
    if (c == '"') {
      if (++quotes == 3) {
        quotes = 0;
        word += c;
      }
      continue;
    }
    if (quotes == 1) inQuote = !inQuote;
    quotes = 0;
    if (!inQuote && c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

EditorCommand Command(const std::string& value) {
  EditorCommand command;
  std::string why;
  EXPECT_TRUE(ParseEditorCommand(value, EditorSyntaxPosix, command, why))
      << why;
  return command;
}

TEST(SioyekInverseSearch, EachWordReachesTheEditorAsTyped) {
  const std::string file = "/home/ana/my thesis/ch 1.tex";
  const struct {
    const char* value;
    const char* text;
    std::vector<std::string> runs;
  } cases[] = {
      {"emacsclient +%l %f",
       "\"emacsclient\" \"+%2\" \"%1\"",
       {"emacsclient", "+42", file}},
      {"'/opt/my editor/ed' --file=%f:%l",
       "\"/opt/my editor/ed\" \"--file=%1:%2\"",
       {"/opt/my editor/ed", "--file=" + file + ":42"}},
      // A quote is three inside quotes; a % before no digit stays, %% is one.
      {"ed 'say \"hi\"' 100%% x%%y",
       "\"ed\" \"say \"\"\"hi\"\"\"\" \"100%\" \"x%y\"",
       {"ed", "say \"hi\"", "100%", "x%y"}},
      {"nvim --headless -c \"VimtexInverseSearch %l '%f'\"",
       "\"nvim\" \"--headless\" \"-c\" \"VimtexInverseSearch %2 '%1'\"",
       {"nvim", "--headless", "-c", "VimtexInverseSearch 42 '" + file + "'"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const SioyekCommand form = SioyekInverseSearch(Command(c.value));
    ASSERT_FALSE(form.refusal) << *form.refusal;
    EXPECT_EQ(form.text, c.text);
    EXPECT_EQ(AsSioyekRuns(form.text, file, "42"), c.runs);
  }
}

TEST(SioyekInverseSearch, WhatSioyekWouldReadOtherwiseIsRefused) {
  const struct {
    const char* value;
    const char* why;
  } cases[] = {
      {"ed +%l5 %f",
       "a digit right after %f or %l, which sioyek would read as part of "
       "its placeholder"},
      {"ed %f 50%%3", "text holding '%' before a digit, which sioyek replaces"},
      {"ed %f ''", "an empty word, which sioyek would drop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const SioyekCommand form = SioyekInverseSearch(Command(c.value));
    ASSERT_TRUE(form.refusal);
    EXPECT_EQ(*form.refusal, c.why);
  }
}

}  // namespace
