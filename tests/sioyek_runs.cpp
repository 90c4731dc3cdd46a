/*
 * Fills in the placeholders before splitting, so blanks and quotes in the file name take part in
 * the split.
 */
#include "sioyek_runs.h"

std::vector<std::string> SioyekRuns(const std::string& value,
                                    const std::string& file,
                                    const std::string& line) {
  std::string filled;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const bool placeholder = value[i] == '%' && i + 1 < value.size() &&
                             (value[i + 1] == '1' || value[i + 1] == '2');
    if (!placeholder) {
      filled += value[i];
      continue;
    }
    // Inserted text is not scanned again: a %2 within the file name stays as it is.
    filled += value[++i] == '1' ? file : line;
  }
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  int quotes = 0;
  for (const char c : filled) {
    if (c == '"') {
      if (++quotes == 3) {
        word += c;
        quotes = 0;
      }
      continue;
    }
    // Quotes are judged at the next other character: one left over toggles grouping, two cancel
    // out, so "" adds no word.
    if (quotes == 1) quoted = !quoted;
    quotes = 0;
    if (c == ' ' && !quoted) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}
