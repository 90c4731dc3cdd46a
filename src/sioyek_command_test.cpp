#include "sioyek_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"
#include "sioyek_runs.h"

namespace {

EditorCommand Command(const std::string& value) {
  EditorCommand command;
  std::string why;
  // Not ASSERT_TRUE, which gtest allows only in functions returning void; after a failed parse the
  // test goes on.
  EXPECT_TRUE(ParseEditorCommand(value, EditorSyntaxPosix, command, why))
      << why;
  return command;
}

TEST(SioyekInverseSearch, EachWordReachesTheEditorAsTyped) {
  // The blanks show that a substituted path stays within one word.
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
    // The message is evaluated only on failure, when the optional holds a value.
    ASSERT_FALSE(form.refusal) << *form.refusal;
    EXPECT_EQ(form.text, c.text);
    EXPECT_EQ(SioyekRuns(form.text, file, "42"), c.runs);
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
    // Fatal, because the next check dereferences the optional.
    ASSERT_TRUE(form.refusal);
    EXPECT_EQ(*form.refusal, c.why);
  }
}

}  // namespace
