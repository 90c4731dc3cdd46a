// How the source name asked for is compared with the Input: names of a
// SyncTeX file. Pure logic: the standard library only.
#ifndef PDFJUMP_SYNCTEX_NAMES_H
#define PDFJUMP_SYNCTEX_NAMES_H

#include <cstddef>
#include <string>
#include <string_view>

#include "synctex.h"

// The source in each form that a recorded name is compared with.
struct SyncTexQuery {
  std::string source;
  SyncTexNameRules rules = SyncTexNamesPosix;
  bool absolute = false;
  std::string plain;           // without "/./"
  std::string relative;        // without a leading "./"
  bool hasFolderForm = false;  // the source starts with the PDF's folder
  std::string inPdfFolder;     // the rest after it
};

SyncTexQuery MakeSyncTexQuery(std::string_view source,
                              std::string_view pdfFolder,
                              SyncTexNameRules rules);

// How a recorded name matches the query, strongest first: the same name
// without "/./"; for a relative source, the name as TeX found it; for an
// absolute source, a tail of it of `tail` bytes that is the name as found.
enum SyncTexMatchKind {
  SyncTexMatchNone,
  SyncTexMatchPlain,
  SyncTexMatchAsFound,
  SyncTexMatchTail,
};

struct SyncTexMatch {
  SyncTexMatchKind kind = SyncTexMatchNone;
  std::size_t tail = 0;  // SyncTexMatchTail: the length of the tail
};

SyncTexMatch MatchSyncTexInput(const SyncTexQuery& query,
                               std::string_view recorded);

// Whether two recorded names name the same file, by the rules.
bool SameSyncTexName(std::string_view a, std::string_view b,
                     SyncTexNameRules rules);

bool IsSyncTexSeparator(char c, SyncTexNameRules rules);

#endif
