#include "command_line_win32.h"

namespace win32 {

namespace {

bool NeedsQuotes(const std::string& value) {
  return value.empty() || value.find_first_of(" \t\"\n\v") != std::string::npos;
}

}  // namespace

std::string EscapeInsideQuotes(const std::string& value) {
  std::string escaped;
  std::size_t backslashes = 0;
  for (const char c : value) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each must be doubled and
    // the quote itself escaped.
    if (c == '"') {
      escaped.append(2 * backslashes + 1, '\\');
    } else {
      escaped.append(backslashes, '\\');
    }
    escaped += c;
    backslashes = 0;
  }
  // The closing quote follows: double the trailing run so it stays literal.
  escaped.append(2 * backslashes, '\\');
  return escaped;
}

std::string QuoteArgument(const std::string& value) {
  if (!NeedsQuotes(value)) return value;
  return "\"" + EscapeInsideQuotes(value) + "\"";
}

}  // namespace win32
