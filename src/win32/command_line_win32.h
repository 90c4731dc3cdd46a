// Windows command-line text: how one argument is written so that the
// program's own argument parser (the C runtime's CommandLineToArgvW rules)
// gets it back whole. Pure text logic.
#ifndef PDFJUMP_COMMAND_LINE_WIN32_H
#define PDFJUMP_COMMAND_LINE_WIN32_H

#include <cstddef>
#include <string>

namespace win32 {

// The longest text that a viewer is started with, or that one DDE execute
// carries, in characters.
constexpr std::size_t kMaxCommandLength = 519;

// One argument: unchanged when that is safe, otherwise quoted.
std::string QuoteArgument(const std::string& value);
// The inside of a quoted stretch whose quotes the caller writes itself.
std::string EscapeInsideQuotes(const std::string& value);

}  // namespace win32

#endif
