#include "synctex_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr SyncTexNameRules P = SyncTexNamesPosix;
constexpr SyncTexNameRules W = SyncTexNamesWindows;

struct MatchCase {
  const char* source;
  const char* folder;  // the PDF's folder as given
  SyncTexNameRules rules;
  const char* recorded;
  SyncTexMatchKind kind;
  std::size_t tail;  // SyncTexMatchTail only
};

TEST(SyncTexNameMatch, EachFormOfTheSourceAgainstARecordedName) {
  const MatchCase cases[] = {
      // The same name, with or without "/./".
      {"/r/./a.tex", "", P, "/r/./a.tex", SyncTexMatchPlain, 0},
      {"/r/a.tex", "", P, "/r/./a.tex", SyncTexMatchPlain, 0},
      {"/r/./a.tex", "", P, "/r/a.tex", SyncTexMatchPlain, 0},
      {"/r/../s/a.tex", "", P, "/r/../s/a.tex", SyncTexMatchPlain, 0},
      {"a.tex", "", P, "a.tex", SyncTexMatchPlain, 0},
      // A relative source: the name as TeX found it, after the run's
      // folder and "/./", a leading "./" left out, or after the PDF's
      // folder.
      {"sub/a.tex", "", P, "/r/./sub/a.tex", SyncTexMatchAsFound, 0},
      {"./sub/a.tex", "", P, "/r/./sub/a.tex", SyncTexMatchAsFound, 0},
      {"sub/a.tex", "", P, "/r/././sub/a.tex", SyncTexMatchAsFound, 0},
      {"sub/a.tex", "", P, "./sub/a.tex", SyncTexMatchAsFound, 0},
      {"doc/sub/a.tex", "doc", P, "/r/./sub/a.tex", SyncTexMatchAsFound, 0},
      {"doc/sub/a.tex", "", P, "/r/./sub/a.tex", SyncTexMatchNone, 0},
      {"docs/sub/a.tex", "doc", P, "/r/./sub/a.tex", SyncTexMatchNone, 0},
      {"a.tex", "", P, "/r/./sub/a.tex", SyncTexMatchNone, 0},
      {"a.tex", "", P, "/r/sub/a.tex", SyncTexMatchNone, 0},
      {"sub/a.tex", "", P, "/r//./sub/a.tex", SyncTexMatchNone, 0},
      {"../s/a.tex", "", P, "/r/../s/a.tex", SyncTexMatchNone, 0},
      // An absolute source: a tail that is the name as found.
      {"/x/sub/a.tex", "", P, "/r/./sub/a.tex", SyncTexMatchTail, 9},
      {"/x/sub/a.tex", "", P, "/r/./a.tex", SyncTexMatchTail, 5},
      {"/x/ssub/a.tex", "", P, "/r/./sub/a.tex", SyncTexMatchNone, 0},
      {"/x/sub/a.tex", "", P, "/r/sub/a.tex", SyncTexMatchNone, 0},
      {"/sub/a.tex", "", P, "/r/./sub/a.tex", SyncTexMatchTail, 9},
      {"sub/a.tex", "", P, "/r/./", SyncTexMatchNone, 0},
      // POSIX names are bytes; Windows folds ASCII case and '\'.
      {"Sub/A.tex", "", P, "/r/./sub/a.tex", SyncTexMatchNone, 0},
      {"sub\\a.tex", "", P, "/r/./sub/a.tex", SyncTexMatchNone, 0},
      {"Sub\\A.TEX", "", W, "/r/./sub/a.tex", SyncTexMatchAsFound, 0},
      {"C:\\R\\Sub\\a.tex", "", W, "c:/r/./sub/a.tex", SyncTexMatchPlain, 0},
      {"c:/r/sub/a.tex", "", W, "C:\\r\\.\\sub\\a.tex", SyncTexMatchPlain, 0},
      {"D:\\x\\sub\\a.tex", "", W, "c:/r/./sub/a.tex", SyncTexMatchTail, 9},
      {"DOC\\sub\\a.tex", "doc", W, "/r/./sub/a.tex", SyncTexMatchAsFound, 0},
      {"C:a.tex", "", W, "/r/./a.tex", SyncTexMatchNone, 0},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " in \"" + c.folder + "\" against " +
                 c.recorded + (c.rules == W ? " (Windows)" : ""));
    const SyncTexMatch match = MatchSyncTexInput(
        MakeSyncTexQuery(c.source, c.folder, c.rules), c.recorded);
    EXPECT_EQ(match.kind, c.kind);
    if (c.kind == SyncTexMatchTail) {
      EXPECT_EQ(match.tail, c.tail);
    }
  }
}

TEST(SyncTexNameMatch, RecordedNamesAreTheSameByTheRules) {
  EXPECT_TRUE(SameSyncTexName("/p/./a.tex", "/p/./a.tex", P));
  EXPECT_FALSE(SameSyncTexName("/p/./a.tex", "/P/./A.tex", P));
  EXPECT_TRUE(SameSyncTexName("/p/./a.tex", "\\P\\.\\A.tex", W));
  EXPECT_FALSE(SameSyncTexName("/p/./a.tex", "/q/./a.tex", W));
}

}  // namespace
