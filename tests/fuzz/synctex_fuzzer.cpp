// The SyncTeX reader under libFuzzer. The input's first line is the query:
// W or P (the name rules), the line number, a tab, the source name, a tab,
// the PDF's folder; the rest is the SyncTeX text. Whatever the text, the
// reader must give an outcome without a crash, read it once from start to
// end, and give the same answer however its bytes arrive.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "synctex.h"

namespace {

void Fail(const char* what, const SyncTexAnswer& answer) {
  std::fprintf(stderr, "synctex_fuzzer: %s (outcome %d, page %d, \"%s\")\n",
               what, static_cast<int>(answer.outcome), answer.page,
               answer.detail.c_str());
  std::abort();
}

struct Query {
  SyncTexNameRules rules = SyncTexNamesPosix;
  std::int32_t line = 1;
  std::string source;
  std::string folder;
};

Query ReadQuery(const std::string& text) {
  Query query;
  if (text.empty()) return query;
  if (text[0] == 'W') query.rules = SyncTexNamesWindows;
  std::size_t at = 1;
  std::int64_t line = 0;
  bool negative = at < text.size() && text[at] == '-';
  if (negative) ++at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    if (line < INT32_MAX) line = line * 10 + (text[at] - '0');
    ++at;
  }
  if (line > INT32_MAX) line = INT32_MAX;
  query.line = static_cast<std::int32_t>(negative ? -line : line);
  const std::size_t tab = text.find('\t', at);
  if (tab == std::string::npos) return query;
  const std::size_t next = text.find('\t', tab + 1);
  query.source = text.substr(
      tab + 1, next == std::string::npos ? std::string::npos : next - tab - 1);
  if (next != std::string::npos) query.folder = text.substr(next + 1);
  return query;
}

// Feeds `text` in pieces of at most `piece` bytes and checks that the
// reader reads it in order, once, and asks nothing after its end.
SyncTexAnswer Read(const std::string& text, const Query& query,
                   std::size_t piece) {
  std::size_t offset = 0;
  std::size_t calls = 0;
  bool ended = false;
  SyncTexAnswer answer = FindSyncTexPage(
      [&](char* buffer, std::size_t capacity) {
        SyncTexChunk chunk;
        if (ended) Fail("read on after the end", SyncTexAnswer());
        if (capacity == 0) Fail("asked for nothing", SyncTexAnswer());
        ++calls;
        chunk.size = text.size() - offset;
        if (chunk.size > piece) chunk.size = piece;
        if (chunk.size > capacity) chunk.size = capacity;
        std::memcpy(buffer, text.data() + offset, chunk.size);
        offset += chunk.size;
        ended = chunk.size == 0;
        return chunk;
      },
      query.folder, query.source, query.line, query.rules);
  if (calls > text.size() / piece + 2) Fail("too many reads", answer);
  return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const Query query = ReadQuery(input.substr(0, newline));
  const std::string text =
      newline == std::string::npos ? std::string() : input.substr(newline + 1);

  const SyncTexAnswer whole = Read(text, query, text.size() + 1);
  const SyncTexAnswer pieces = Read(text, query, 1 + size % 97);
  if (whole.outcome != pieces.outcome || whole.page != pieces.page ||
      whole.detail != pieces.detail || whole.input != pieces.input ||
      whole.line != pieces.line || whole.placed != pieces.placed ||
      whole.h != pieces.h || whole.v != pieces.v ||
      whole.height != pieces.height) {
    Fail("the answer depends on how the bytes arrive", pieces);
  }
  if (whole.placed &&
      (whole.outcome != SyncTexFound || !std::isfinite(whole.h) ||
       !std::isfinite(whole.v) || !std::isfinite(whole.height))) {
    Fail("a place that is no number, or without a page", whole);
  }
  if (whole.outcome < SyncTexFound || whole.outcome > SyncTexDamaged) {
    Fail("no such outcome", whole);
  }
  if (whole.outcome == SyncTexFound) {
    // The page is one of the file's sheets.
    bool seen = false;
    for (std::size_t at = text.find("\n{"); at != std::string::npos && !seen;
         at = text.find("\n{", at + 1)) {
      std::int64_t number = 0;
      std::size_t digit = at + 2;
      while (digit < text.size() && text[digit] >= '0' && text[digit] <= '9' &&
             number <= INT32_MAX) {
        number = number * 10 + (text[digit++] - '0');
      }
      seen = digit > at + 2 && number == whole.page;
    }
    if (whole.page < 1 || !seen) Fail("a page that is no sheet", whole);
    // The record is of a line, and its name one that an Input line holds.
    // Line 0 is TeX's for material of no line; a line past a tag's last one
    // is moved back to it, as the synctex tool does.
    if (whole.line < 0) Fail("no line with the page", whole);
    if (text.find(":" + whole.input) == std::string::npos) {
      Fail("an input name that the file does not hold", whole);
    }
    if (!whole.detail.empty()) Fail("a detail with a page", whole);
  } else if (whole.page != 0 || whole.line != 0 || !whole.input.empty() ||
             whole.detail.empty() ||
             whole.detail.find('\n') != std::string::npos) {
    Fail("a refusal needs one line of detail and no page", whole);
  }
  return 0;
}
