// Forward search in a SyncTeX file: the physical page on which a line of a
// source file was typeset. Pure logic: zlib and the standard library only.
#ifndef PDFJUMP_SYNCTEX_H
#define PDFJUMP_SYNCTEX_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "synctex_name_rules.h"

enum SyncTexOutcome {
  SyncTexFound,
  SyncTexNoFile,    // neither NAME.synctex.gz nor NAME.synctex can be read
  SyncTexBusy,      // NAME.synctex(busy): TeX is still writing it
  SyncTexNoSource,  // the source is not among the file's inputs
  SyncTexNoRecord,  // no record of the line or of the lines near it
  SyncTexDamaged,   // not a SyncTeX file, cut short, or out of bounds
};

struct SyncTexAnswer {
  SyncTexOutcome outcome = SyncTexNoFile;
  // SyncTexFound: the physical page, from 1; the Input: name of the tag
  // that answered, exactly as the file records it; the line whose record
  // gave the page (the line asked for, or the nearest with a record).
  std::int32_t page = 0;
  std::string input;
  std::int32_t line = 0;
  // With the page, where synctex view puts the box of that record, in PDF
  // points from the page's top left corner: its left (h:), its bottom
  // (v:) and its height (H:); not `placed` when the file does not say.
  bool placed = false;
  double h = 0;
  double v = 0;
  double height = 0;
  std::string detail;  // otherwise: one short line saying which and why
};

struct SyncTexChunk {
  std::size_t size = 0;  // bytes written; 0 without `failed`: the end
  bool failed = false;
  std::string reason;  // with `failed`: what went wrong, for the detail
};

// Writes at most `capacity` bytes of the inflated SyncTeX text to `buffer`.
using SyncTexByteSource =
    std::function<SyncTexChunk(char* buffer, std::size_t capacity)>;

// Limits of what is read; beyond them the file counts as damaged.
constexpr std::size_t kSyncTexMaxLineBytes = 128 * 1024;
constexpr std::uint64_t kSyncTexMaxTotalBytes = std::uint64_t{1} << 31;
constexpr std::size_t kSyncTexMaxInputs = 1 << 20;
constexpr std::size_t kSyncTexMaxBoxDepth = 1 << 16;
// How many lines are tried, in the order L, L+1, L-1, L+2, L-2, ...
constexpr std::size_t kSyncTexNearLineTries = 100;

// Reads the SyncTeX text from `bytes` once, keeping only what the answer for
// `line` of `source` needs. `pdfFolder` is the folder part of the PDF's path
// as the caller was given it (empty for none); a relative `source` may
// start with it. Lines start at 1. Details name no file: the caller knows
// which one it read.
SyncTexAnswer FindSyncTexPage(const SyncTexByteSource& bytes,
                              const std::string& pdfFolder,
                              const std::string& source, std::int32_t line,
                              SyncTexNameRules rules);

// The document's SyncTeX file is NAME.synctex.gz beside NAME.pdf, else
// NAME.synctex; none is read while NAME.synctex(busy) exists.
SyncTexAnswer FindPageForLine(const std::string& pdfPath,
                              const std::string& source, std::int32_t line,
                              SyncTexNameRules rules);

// The folder part of `path` (before its last separator), empty when none.
std::string SyncTexFolderOf(const std::string& path, SyncTexNameRules rules);

#endif
