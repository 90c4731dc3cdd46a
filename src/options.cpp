#include "options.h"

#include "text.h"

bool ParsePageValue(const char* value, std::int32_t& page) {
  if (value[0] < '0' || value[0] > '9') return false;
  // Unsigned arithmetic wraps by definition; the result is then read as a
  // two's-complement 32-bit number.
  std::uint32_t number = 0;
  for (const char* digit = value; *digit >= '0' && *digit <= '9'; ++digit) {
    number = number * 10u + static_cast<std::uint32_t>(*digit - '0');
  }
  std::int64_t wide = number;
  if (wide > INT32_MAX) wide -= std::int64_t{1} << 32;
  page = static_cast<std::int32_t>(wide);
  return true;
}

namespace {

// Leading decimal digits of `text` from `at`: their count, and their value
// when it fits `limit`.
std::size_t ReadDigits(const std::string& text, std::size_t at,
                       std::int64_t limit, std::int64_t& value, bool& fits) {
  std::size_t count = 0;
  value = 0;
  fits = true;
  while (at + count < text.size() && text[at + count] >= '0' &&
         text[at + count] <= '9') {
    if (fits) {
      value = value * 10 + (text[at + count] - '0');
      if (value > limit) fits = false;
    }
    ++count;
  }
  return count;
}

}  // namespace

bool ParseSourceLine(const std::string& value, SourceLine& sourceLine) {
  std::int64_t line = 0;
  bool fits = false;
  const std::size_t digits = ReadDigits(value, 0, INT32_MAX, line, fits);
  if (digits == 0 || !fits || line < 1 || digits >= value.size() ||
      value[digits] != ':') {
    return false;
  }
  std::size_t source = digits + 1;
  // A column may follow; a drive letter or any other text is the source.
  std::int64_t column = 0;
  const std::size_t columnDigits =
      ReadDigits(value, source, INT64_MAX / 10, column, fits);
  if (columnDigits > 0 && source + columnDigits < value.size() &&
      value[source + columnDigits] == ':') {
    source += columnDigits + 1;
  }
  if (source >= value.size()) return false;
  sourceLine.line = static_cast<std::int32_t>(line);
  sourceLine.source = value.substr(source);
  return true;
}

bool HasPdfExtension(const std::string& documentPath) {
  const std::size_t dot = documentPath.rfind('.');
  return dot != std::string::npos &&
         EqualsAsciiCase(std::string_view(documentPath).substr(dot), ".pdf");
}
