/*
 * Decides whether a recorded Input: name means the source asked for, by bringing both to
 * comparable forms. MakeSyncTexQuery computes the source's forms once; MatchSyncTexInput derives
 * those of a recorded name on each call and tries the whole name first, then the part after the
 * run's folder. POSIX rules compare bytes and leave ".." alone, while Windows rules also compare
 * fully resolved texts. No state is kept between calls: the query carries the rules it was built
 * with.
 */
#include "synctex_names.h"

#include <vector>

#include "text.h"

namespace {

// One byte in, one byte out: folding never changes a length, so SameText can reject on size before
// it folds.
char Folded(char c, SyncTexNameRules rules) {
  if (rules != SyncTexNamesWindows) return c;
  return c == '\\' ? '/' : AsciiLower(c);
}

bool SameText(std::string_view a, std::string_view b, SyncTexNameRules rules) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Folded(a[i], rules) != Folded(b[i], rules)) return false;
  }
  return true;
}

// Under the Windows rules "c:a.tex" counts as absolute too, though no separator follows the colon.
bool IsAbsolute(std::string_view name, SyncTexNameRules rules) {
  if (!name.empty() && IsSyncTexSeparator(name[0], rules)) return true;
  if (rules != SyncTexNamesWindows || name.size() < 2) return false;
  const char drive = Folded(name[0], rules);
  return drive >= 'a' && drive <= 'z' && name[1] == ':';
}

bool IsDotSegmentAt(std::string_view name, std::size_t i,
                    SyncTexNameRules rules) {
  // All three bytes must exist, so a trailing "/." is not a dot segment.
  return i + 2 < name.size() && IsSyncTexSeparator(name[i], rules) &&
         name[i + 1] == '.' && IsSyncTexSeparator(name[i + 2], rules);
}

// "./a" and ".//a" name "a".
std::string_view WithoutLeadingDot(std::string_view name,
                                   SyncTexNameRules rules) {
  // Loops for "././a"; "../a" is left alone because its second byte is no separator.
  while (name.size() >= 2 && name[0] == '.' &&
         IsSyncTexSeparator(name[1], rules)) {
    name.remove_prefix(1);
    while (!name.empty() && IsSyncTexSeparator(name[0], rules)) {
      name.remove_prefix(1);
    }
  }
  return name;
}

// Every "/./" as "/": TeX records "<folder of the run>/./<name>".
std::string WithoutDotSegments(std::string_view name, SyncTexNameRules rules) {
  std::string result;
  result.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    if (IsDotSegmentAt(name, i, rules)) {
      // Stops on the closing separator, which may open the next "/./": "/r/././a" gives "/r/a".
      i += 2;
      continue;
    }
    result += name[i];
    ++i;
  }
  return result;
}

// The name as TeX found it: what follows the run's folder and "/./".
bool NameAsFound(std::string_view recorded, SyncTexNameRules rules,
                 std::string_view& found) {
  // The first "/./" ends the run's folder, unless a separator stands before it: "/r//./sub/a.tex"
  // has no such mark.
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    if (IsDotSegmentAt(recorded, i, rules) &&
        (i == 0 || !IsSyncTexSeparator(recorded[i - 1], rules))) {
      // May be empty, as for "/r/./"; the caller has to check. A second "./" goes too:
      // "/r/././sub/a.tex" gives "sub/a.tex".
      found = WithoutLeadingDot(recorded.substr(i + 3), rules);
      return true;
    }
  }
  // Without the mark, nothing tells where an absolute name's run folder ends; a relative name is
  // itself the name as found.
  if (IsAbsolute(recorded, rules)) return false;
  found = WithoutLeadingDot(recorded, rules);
  return true;
}

bool IsDriveSegment(std::string_view segment) {
  return segment.size() == 2 && segment[0] >= 'a' && segment[0] <= 'z' &&
         segment[1] == ':';
}

// Each ".." takes away the segment before it, where that is a name.
std::string WithoutDotDotSegments(std::string_view name) {
  // Expects folded text: only '/' splits segments and drive letters are lower case.
  if (name.find("..") == std::string_view::npos || name.substr(0, 2) == "//") {
    return std::string(name);
  }
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    const std::string_view segment = name.substr(
        start, slash == std::string_view::npos ? slash : slash - start);
    // A leading '/' yields an empty first segment, which stands for the root: in "/../c.tex" the
    // ".." is kept.
    const bool root =
        kept.size() == 1 && (kept[0].empty() || IsDriveSegment(kept[0]));
    // A drive's relative name ("c:a") is no segment to take away.
    if (segment == ".." && !kept.empty() && !root && !kept.back().empty() &&
        kept.back() != "." && kept.back() != ".." &&
        kept.back().find(':') == std::string_view::npos) {
      kept.pop_back();
    } else {
      // A ".." with nothing to take away stays: "a/../../c.tex" drops "a", then keeps the second
      // "..", giving "../c.tex".
      kept.push_back(segment);
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  std::string result;
  result.reserve(name.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // The empty first segment brings the leading '/' back: "", "s", "n.tex" become "/s/n.tex".
    if (i > 0) result += '/';
    result += kept[i];
  }
  return result;
}

}  // namespace

bool IsSyncTexSeparator(char c, SyncTexNameRules rules) {
  return c == '/' || (rules == SyncTexNamesWindows && c == '\\');
}

// The order matters. Folding comes first because the later steps look for lower case and '/'. The
// drive is rewritten before ".." is applied, so "/mnt/c/../c.tex" becomes "c:/../c.tex" and not
// "/mnt/c.tex".
std::string ResolvedSyncTexName(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  for (char c : name) folded += Folded(c, SyncTexNamesWindows);
  // Has to precede the ".." step, which does not take away a ".": "a/./../c.tex" must become
  // "a/../c.tex" first.
  folded = WithoutDotSegments(folded, SyncTexNamesWindows);
  // WSL mounts drive C: at /mnt/c.
  if (folded.size() > 6 && folded.compare(0, 5, "/mnt/") == 0 &&
      folded[5] >= 'a' && folded[5] <= 'z' && folded[6] == '/') {
    // Position 6 is the slash after the letter, so it is kept: "/mnt/d/ch1.tex" gives
    // "d:/ch1.tex".
    folded = std::string(1, folded[5]) + ":" + folded.substr(6);
  }
  return WithoutDotDotSegments(folded);
}

SyncTexQuery MakeSyncTexQuery(std::string_view source,
                              std::string_view pdfFolder,
                              SyncTexNameRules rules) {
  SyncTexQuery q;
  q.source = std::string(source);
  q.rules = rules;
  q.absolute = IsAbsolute(source, rules);
  q.plain = WithoutDotSegments(source, rules);
  q.relative = std::string(WithoutLeadingDot(source, rules));
  // The separator check keeps folder "doc" from claiming "docs/sub/a.tex"; the size check makes
  // that index valid.
  if (!pdfFolder.empty() && source.size() > pdfFolder.size() &&
      SameText(source.substr(0, pdfFolder.size()), pdfFolder, rules) &&
      IsSyncTexSeparator(source[pdfFolder.size()], rules)) {
    q.hasFolderForm = true;
    q.inPdfFolder = std::string(source.substr(pdfFolder.size() + 1));
  }
  // These stay empty under the POSIX rules, where MatchSyncTexInput does not consult them.
  if (rules == SyncTexNamesWindows) {
    q.resolved = ResolvedSyncTexName(q.source);
    q.resolvedRelative = ResolvedSyncTexName(q.relative);
    q.resolvedInPdfFolder = ResolvedSyncTexName(q.inPdfFolder);
  }
  return q;
}

SyncTexMatch MatchSyncTexInput(const SyncTexQuery& q,
                               std::string_view recorded) {
  SyncTexMatch match;
  const bool windows = q.rules == SyncTexNamesWindows;
  // A source such as "a/.." resolves to nothing; the emptiness check keeps it from equalling other
  // names that do.
  if (SameText(WithoutDotSegments(recorded, q.rules), q.plain, q.rules) ||
      (windows && !q.resolved.empty() &&
       ResolvedSyncTexName(recorded) == q.resolved)) {
    match.kind = SyncTexMatchPlain;
    return match;
  }
  std::string_view asFound;
  // An empty name would otherwise count as a tail of any absolute source that ends in a separator.
  if (!NameAsFound(recorded, q.rules, asFound) || asFound.empty()) {
    return match;
  }
  const std::string resolved =
      windows ? ResolvedSyncTexName(asFound) : std::string();
  // A relative source never matches by its tail: "a.tex" does not reach "sub/a.tex".
  if (!q.absolute) {
    if (SameText(asFound, q.relative, q.rules) ||
        (q.hasFolderForm && SameText(asFound, q.inPdfFolder, q.rules)) ||
        (windows && !resolved.empty() &&
         (resolved == q.resolvedRelative ||
          (q.hasFolderForm && resolved == q.resolvedInPdfFolder)))) {
      match.kind = SyncTexMatchAsFound;
    }
    return match;
  }
  const std::string_view source = q.source;
  const std::size_t n = asFound.size();
  // The tail must start at a separator: "/x/sub/a.tex" ends in the 9 bytes "sub/a.tex" with '/'
  // before them, while "/x/ssub/a.tex" has an 's' there.
  if (source.size() > n &&
      IsSyncTexSeparator(source[source.size() - n - 1], q.rules) &&
      SameText(source.substr(source.size() - n), asFound, q.rules)) {
    match.kind = SyncTexMatchTail;
    match.tail = n;
    return match;
  }
  const std::string_view whole = q.resolved;
  const std::size_t m = resolved.size();
  if (windows && m > 0 && whole.size() > m &&
      whole[whole.size() - m - 1] == '/' &&
      whole.substr(whole.size() - m) == resolved) {
    match.kind = SyncTexMatchTail;
    // Counted in the resolved text, unlike the tail above, which is counted in the source as
    // given.
    match.tail = m;
  }
  return match;
}

// Under the POSIX rules the bytes must agree, "/./" and ".." included; under the Windows rules two
// spellings that resolve alike are one name.
bool SameSyncTexName(std::string_view a, std::string_view b,
                     SyncTexNameRules rules) {
  if (rules == SyncTexNamesWindows) {
    return ResolvedSyncTexName(a) == ResolvedSyncTexName(b);
  }
  return SameText(a, b, rules);
}
