// How the source name asked for is compared with the Input: names of a
// SyncTeX file. Pure logic: the standard library only.
#ifndef PDFJUMP_SYNCTEX_NAMES_H
#define PDFJUMP_SYNCTEX_NAMES_H

#include <cstddef>
#include <string>
#include <string_view>

#include "synctex_name_rules.h"

// The source in each form that a recorded name is compared with.
struct SyncTexQuery {
  std::string source;
  SyncTexNameRules rules = SyncTexNamesPosix;
  bool absolute = false;
  std::string plain;           // without "/./"
  std::string relative;        // without a leading "./"
  bool hasFolderForm = false;  // the source starts with the PDF's folder
  std::string inPdfFolder;     // the rest after it
  // Windows: the source, `relative` and `inPdfFolder` as the system reads
  // them (see ResolvedSyncTexName).
  std::string resolved;
  std::string resolvedRelative;
  std::string resolvedInPdfFolder;
};

SyncTexQuery MakeSyncTexQuery(std::string_view source,
                              std::string_view pdfFolder,
                              SyncTexNameRules rules);

// How a recorded name matches the query, strongest first: the same name
// without "/./"; for a relative source, the name as TeX found it; for an
// absolute source, a tail of it of `tail` bytes that is the name as found.
// By the Windows rules each form also matches when both names resolve to
// the same text.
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

// A name as Windows reads it, for comparing: ASCII letters in lower case,
// '/' for a backslash, no "/./", a name that TeX under WSL recorded on a drive
// ("/mnt/c/...") on that drive ("c:/..."), and each ".." taking away the
// segment before it where there is one (not a drive, the root, "." or an
// empty segment). Names that start with "//" keep their "..".
std::string ResolvedSyncTexName(std::string_view name);

// Whether two recorded names name the same file, by the rules.
bool SameSyncTexName(std::string_view a, std::string_view b,
                     SyncTexNameRules rules);

bool IsSyncTexSeparator(char c, SyncTexNameRules rules);

#endif
