// Asks the SyncTeX reader for pages, for the agreement test and the
// benchmark:
//   synctex_probe [-w] [-r] PDF LINE SOURCE   one query
//   synctex_probe [-w] [-r] PDF -             queries "LINE<TAB>SOURCE" on
//                                             stdin
//   synctex_probe -t PDF                      the top of its pages,
//                                             "Top:N" or "Top:none"
// Each answer is one line: "Page:N", or the outcome's name and its detail.
// -w compares names by the Windows rules; -r adds to a page the record
// that gave it and where synctex view puts its box (h, v, H, in points):
// "Page:N<TAB>Line:L<TAB>Box:H,V,HEIGHT<TAB>Input:NAME" ("Box:none").
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "pdf_page_top.h"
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

void Print(const SyncTexAnswer& answer, bool record) {
  if (answer.outcome == SyncTexFound) {
    std::cout << "Page:" << answer.page;
    if (record) {
      std::cout << "\tLine:" << answer.line << "\tBox:";
      if (answer.placed) {
        char box[128];
        std::snprintf(box, sizeof box, "%.6f,%.6f,%.6f", answer.h, answer.v,
                      answer.height);
        std::cout << box;
      } else {
        std::cout << "none";
      }
      std::cout << "\tInput:" << answer.input;
    }
    std::cout << '\n';
  } else {
    std::cout << OutcomeName(answer.outcome) << ": " << answer.detail << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "-t") == 0) {
    const std::optional<double> top = PdfPageTop(argv[2]);
    if (top) {
      std::printf("Top:%.6f\n", *top);
    } else {
      std::printf("Top:none\n");
    }
    return 0;
  }
  SyncTexNameRules rules = SyncTexNamesPosix;
  bool record = false;
  int first = 1;
  for (; first < argc; ++first) {
    if (std::strcmp(argv[first], "-w") == 0) {
      rules = SyncTexNamesWindows;
    } else if (std::strcmp(argv[first], "-r") == 0) {
      record = true;
    } else {
      break;
    }
  }
  std::int32_t line = 0;
  if (argc - first == 3 && ParseLine(argv[first + 1], line)) {
    Print(FindPageForLine(argv[first], argv[first + 2], line, rules), record);
    return 0;
  }
  if (argc - first != 2 || std::strcmp(argv[first + 1], "-") != 0) {
    std::fprintf(stderr,
                 "usage: %s [-w] [-r] PDF LINE SOURCE | [-w] [-r] PDF -\n",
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
    Print(FindPageForLine(argv[first], query.substr(tab + 1), line, rules),
          record);
  }
  std::cout.flush();
  return 0;
}
