/*
 * Scans the line once with a single index, building each argument until a blank outside quotes
 * ends it.
 */
#include "windows_arguments.h"

std::vector<std::string> SplitLikeWindows(const std::string& line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (true) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    std::string argument;
    bool inQuotes = false;
    while (i < n) {
      const char c = line[i];
      if (!inQuotes && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        std::size_t run = 0;
        while (i < n && line[i] == '\\') ++run, ++i;
        if (i < n && line[i] == '"') {
          // Three backslashes and a quote give one backslash and a literal quote; after two, the
          // quote stays unread and toggles quoting on the next pass.
          argument.append(run / 2, '\\');
          if (run % 2 == 1) {
            argument += '"';
            ++i;
          }
        } else {
          argument.append(run, '\\');
        }
        continue;
      }
      if (c == '"') {
        inQuotes = !inQuotes;
        ++i;
        continue;
      }
      argument += c;
      ++i;
    }
    // Pushed even when empty, so a bare pair of quotes still counts.
    arguments.push_back(argument);
  }
  return arguments;
}
