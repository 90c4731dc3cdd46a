#include "command_line_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows_arguments.h"

namespace {

using win32::EscapeInsideQuotes;
using win32::QuoteArgument;

// Read back by the C runtime's rules, written apart from the program, each
// value is one argument again; a value that needs no quotes goes as it is.
TEST(QuoteArgument, EachValueReadsBackAsOneArgument) {
  const struct {
    std::string value;
    bool unchanged;
  } cases[] = {
      {"plain", true},
      {"C:\\dir\\a.pdf", true},
      {"\\\\server\\share\\x.pdf", true},
      {"trail\\", true},
      {"", false},
      {"two words", false},
      {"tab\tin", false},
      {"quote\"in", false},
      {"\"", false},
      {"sp trail\\", false},
      {"sp trail\\\\", false},
      {"a\\\"b", false},
      {"a\\\\\"b c", false},
      {"x\" \"y", false},
      {"  ", false},
      {"end\\ \"", false},
      {"\xc3\xa9t\xc3\xa9 5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string quoted = QuoteArgument(c.value);
    EXPECT_EQ(SplitLikeWindows("prog " + quoted),
              (std::vector<std::string>{"prog", c.value}));
    EXPECT_EQ(quoted == c.value, c.unchanged);
  }
}

// Inside quotes that the caller writes, with text on either side, the value
// stays one piece of one argument.
TEST(EscapeInsideQuotes, TheValueStaysInsideTheQuotes) {
  for (const std::string value :
       {"", "a b", "q\"q", "\\", "a\\", "a\\\\", "\\\"", "x\\\\\"y"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(
        SplitLikeWindows("prog /A \"page=" + EscapeInsideQuotes(value) +
                         "\" next"),
        (std::vector<std::string>{"prog", "/A", "page=" + value, "next"}));
  }
}

}  // namespace
