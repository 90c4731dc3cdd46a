/*
 * Checks the name rules through tables of literal names, without touching any file. Two tables go
 * through ExpectMatch, which builds a query from the source and the PDF's folder and matches one
 * recorded name against it, so both steps are tested together. The other tests call
 * ResolvedSyncTexName and SameSyncTexName directly. The tests share no state and can run in any
 * order.
 */
#include "synctex_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr SyncTexNameRules P = SyncTexNamesPosix;
constexpr SyncTexNameRules W = SyncTexNamesWindows;

// Rows fill the fields by position. Several neighbours have the same type, so swapping source and
// folder in a row still compiles and tests something else.
struct MatchCase {
  const char* source;
  // Empty for none; the query then has no folder form, and "doc/sub/a.tex" fails against
  // "/r/./sub/a.tex".
  const char* folder;  // the PDF's folder as given
  SyncTexNameRules rules;
  const char* recorded;
  SyncTexMatchKind kind;
  std::size_t tail;  // SyncTexMatchTail only
};

void ExpectMatch(const MatchCase& c) {
  // Every row fails at the same expectations below, so the trace is what tells which names and
  // rules were at fault.
  SCOPED_TRACE(std::string(c.source) + " in \"" + c.folder + "\" against " +
               c.recorded + (c.rules == W ? " (Windows)" : ""));
  const SyncTexMatch match = MatchSyncTexInput(
      MakeSyncTexQuery(c.source, c.folder, c.rules), c.recorded);
  EXPECT_EQ(match.kind, c.kind);
  // In rows of another kind the tail is only a filler and is not compared.
  if (c.kind == SyncTexMatchTail) {
    EXPECT_EQ(match.tail, c.tail);
  }
}

// Tails are byte lengths: 9 for "sub/a.tex", 5 for "a.tex". The rows that expect no match guard
// the borders: "docs" is not folder "doc", "ssub" is not "sub", and "/r//./" does not mark the
// run's folder. "C:a.tex" counts as absolute, so only a tail could match, and the byte before
// "a.tex" is a colon, not a separator.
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
  // The expectations do not abort, so one failing row leaves the rest still checked.
  for (const MatchCase& c : cases) ExpectMatch(c);
}

// Covers what only the resolved texts can match. From "/r/./main/../chapters/a.tex" the name as
// found resolves to "chapters/a.tex", a tail of 14 bytes; a source that spells out
// "main\..\chapters\a.tex" already matches unresolved, with 22. "/shared/n.tex" is a plain match
// because the ".." in "/r/./../shared/n.tex" takes "r" away. "/mnt/cd/" is no drive, as one letter
// and a slash must follow "/mnt/". The POSIX rows repeat such names to show that nothing is
// resolved there.
TEST(SyncTexNameMatch, WindowsNamesRecordedElsewhere) {
  const MatchCase cases[] = {
      // Windows: a name that TeX under WSL recorded on a drive.
      {"C:\\Users\\ana\\ch1.tex", "", W, "/mnt/c/Users/ana/ch1.tex",
       SyncTexMatchPlain, 0},
      {"c:/users/ana/ch1.tex", "", W, "/mnt/c/Users/ana/./ch1.tex",
       SyncTexMatchPlain, 0},
      {"C:\\Users\\ana\\ch1.tex", "", W, "/mnt/C/Users/ana/ch1.tex",
       SyncTexMatchPlain, 0},
      {"D:\\Users\\ana\\ch1.tex", "", W, "/mnt/c/Users/ana/ch1.tex",
       SyncTexMatchNone, 0},
      {"C:\\x\\ch1.tex", "", W, "/mnt/cd/x/ch1.tex", SyncTexMatchNone, 0},
      {"C:\\x\\ch1.tex", "", W, "/mount/c/x/ch1.tex", SyncTexMatchNone, 0},
      {"C:\\Users\\ana\\ch1.tex", "", P, "/mnt/c/Users/ana/ch1.tex",
       SyncTexMatchNone, 0},
      // Windows: ".." takes away the segment before it, in every form.
      {"chapters\\a.tex", "", W, "/r/./main/../chapters/a.tex",
       SyncTexMatchAsFound, 0},
      {"main/../chapters/a.tex", "", W, "/r/./main/../chapters/a.tex",
       SyncTexMatchAsFound, 0},
      {"doc/chapters/a.tex", "doc", W, "/r/./main/../chapters/a.tex",
       SyncTexMatchAsFound, 0},
      {"C:\\r\\chapters\\a.tex", "", W, "C:\\r\\main\\..\\chapters\\a.tex",
       SyncTexMatchPlain, 0},
      {"C:\\r\\chapters\\a.tex", "", W, "/mnt/c/r/main/../chapters/a.tex",
       SyncTexMatchPlain, 0},
      {"/shared/n.tex", "", W, "/r/./../shared/n.tex", SyncTexMatchPlain, 0},
      {"/r/../shared/n.tex", "", W, "/r/./../shared/n.tex", SyncTexMatchPlain,
       0},
      {"../shared/n.tex", "", W, "/r/./../shared/n.tex", SyncTexMatchAsFound,
       0},
      {"D:\\x\\chapters\\a.tex", "", W, "/r/./main/../chapters/a.tex",
       SyncTexMatchTail, 14},
      {"D:\\x\\main\\..\\chapters\\a.tex", "", W, "/r/./main/../chapters/a.tex",
       SyncTexMatchTail, 22},
      {"D:\\x\\shared\\n.tex", "", W, "/r/./../shared/n.tex", SyncTexMatchNone,
       0},
      // A name that resolves to nothing names no file.
      {"a/..", "", W, "", SyncTexMatchNone, 0},
      {"a/..", "", W, "/r/./b/..", SyncTexMatchNone, 0},
      {"chapters/a.tex", "", P, "/r/./main/../chapters/a.tex", SyncTexMatchNone,
       0},
      {"/r/chapters/a.tex", "", P, "/r/main/../chapters/a.tex",
       SyncTexMatchNone, 0},
  };
  for (const MatchCase& c : cases) ExpectMatch(c);
}

// Tests the resolved text itself, which the match tables show only indirectly. "/mnt/d" stays as
// it is because no slash follows the letter, while "/mnt/d/" becomes "d:/". In "a/b/../../c.tex"
// the two ".." take away "b" and then "a". "a/..b/c.tex" contains ".." but has no segment equal to
// it, so nothing goes.
TEST(SyncTexNameMatch, WindowsNamesResolveAsTheSystemReadsThem) {
  // The struct has no name, so the loop below has to use auto.
  const struct {
    const char* name;
    const char* resolved;
  } cases[] = {
      {"C:\\Docs\\.\\Main.TEX", "c:/docs/main.tex"},
      {"/mnt/d/thesis/./ch1.tex", "d:/thesis/ch1.tex"},
      {"/mnt/d", "/mnt/d"},
      {"/mnt/d/", "d:/"},
      {"x/mnt/d/a.tex", "x/mnt/d/a.tex"},
      {"main/../chapters/a.tex", "chapters/a.tex"},
      {"a/b/../../c.tex", "c.tex"},
      {"a/../../c.tex", "../c.tex"},
      {"/r/./../s/n.tex", "/s/n.tex"},
      {"./../c.tex", "./../c.tex"},
      {"a/./../c.tex", "c.tex"},
      // Nothing to take away: the root, a drive, an empty segment, a
      // drive's relative name, a share.
      {"/../c.tex", "/../c.tex"},
      {"c:\\..\\c.tex", "c:/../c.tex"},
      {"/mnt/c/../c.tex", "c:/../c.tex"},
      {"a//../c.tex", "a//../c.tex"},
      {"c:a/../b.tex", "c:a/../b.tex"},
      {"//server/share/../a.tex", "//server/share/../a.tex"},
      {"a/..b/c.tex", "a/..b/c.tex"},
      {"a/b/..", "a"},
  };
  for (const auto& c : cases) {
    // The left side is a std::string, so the texts are compared and not the pointers; the streamed
    // name identifies the row.
    EXPECT_EQ(ResolvedSyncTexName(c.name), c.resolved) << c.name;
  }
}

// The last two lines ask about the same pair: "/p/./x/../a.tex" resolves to "/p/a.tex", as
// "/p/./a.tex" does, so only the Windows rules call them one file.
TEST(SyncTexNameMatch, RecordedNamesAreTheSameByTheRules) {
  EXPECT_TRUE(SameSyncTexName("/p/./a.tex", "/p/./a.tex", P));
  EXPECT_FALSE(SameSyncTexName("/p/./a.tex", "/P/./A.tex", P));
  EXPECT_TRUE(SameSyncTexName("/p/./a.tex", "\\P\\.\\A.tex", W));
  // Sharing the last part is not enough: the whole names count here, the run's folder included.
  EXPECT_FALSE(SameSyncTexName("/p/./a.tex", "/q/./a.tex", W));
  EXPECT_TRUE(SameSyncTexName("/p/./a.tex", "/p/./x/../a.tex", W));
  EXPECT_FALSE(SameSyncTexName("/p/./a.tex", "/p/./x/../a.tex", P));
}

}  // namespace
