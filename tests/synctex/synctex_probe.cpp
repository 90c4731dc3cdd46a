// Asks the SyncTeX reader for pages, for the agreement test and the
// benchmark:
//   synctex_probe [-w] PDF LINE SOURCE   one query
//   synctex_probe [-w] PDF -             queries "LINE<TAB>SOURCE" on stdin
// Each answer is one line: "Page:N", or the outcome's name and its detail.
// -w compares names by the Windows rules.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "synctex.h"

namespace {

const char* OutcomeName(SyncTexOutcome outcome) {
  switch (outcome) {
    case SyncTexFound:
      return "found";
    case SyncTexNoFile:
      return "nofile";
    case SyncTexBusy:
      return "busy";
    case SyncTexNoSource:
      return "nosource";
    case SyncTexNoRecord:
      return "norecord";
    case SyncTexDamaged:
      return "damaged";
  }
  return "?";
}

bool ParseLine(const std::string& text, std::int32_t& line) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < INT32_MIN ||
      value > INT32_MAX) {
    return false;
  }
  line = static_cast<std::int32_t>(value);
  return true;
}

void Print(const SyncTexAnswer& answer) {
  if (answer.outcome == SyncTexFound) {
    std::cout << "Page:" << answer.page << '\n';
  } else {
    std::cout << OutcomeName(answer.outcome) << ": " << answer.detail << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  SyncTexNameRules rules = SyncTexNamesPosix;
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "-w") == 0) {
    rules = SyncTexNamesWindows;
    first = 2;
  }
  std::int32_t line = 0;
  if (argc - first == 3 && ParseLine(argv[first + 1], line)) {
    Print(FindPageForLine(argv[first], argv[first + 2], line, rules));
    return 0;
  }
  if (argc - first != 2 || std::strcmp(argv[first + 1], "-") != 0) {
    std::fprintf(stderr, "usage: %s [-w] PDF LINE SOURCE | [-w] PDF -\n",
                 argv[0]);
    return 2;
  }
  std::string query;
  while (std::getline(std::cin, query)) {
    const std::size_t tab = query.find('\t');
    if (tab == std::string::npos || !ParseLine(query.substr(0, tab), line)) {
      std::fprintf(stderr, "bad query: %s\n", query.c_str());
      return 2;
    }
    Print(FindPageForLine(argv[first], query.substr(tab + 1), line, rules));
  }
  std::cout.flush();
  return 0;
}
