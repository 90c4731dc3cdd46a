#include "synctex_names.h"

namespace {

char Folded(char c, SyncTexNameRules rules) {
  if (rules != SyncTexNamesWindows) return c;
  if (c == '\\') return '/';
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

bool SameText(std::string_view a, std::string_view b, SyncTexNameRules rules) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Folded(a[i], rules) != Folded(b[i], rules)) return false;
  }
  return true;
}

bool IsAbsolute(std::string_view name, SyncTexNameRules rules) {
  if (!name.empty() && IsSyncTexSeparator(name[0], rules)) return true;
  if (rules != SyncTexNamesWindows || name.size() < 2) return false;
  const char drive = Folded(name[0], rules);
  return drive >= 'a' && drive <= 'z' && name[1] == ':';
}

bool IsDotSegmentAt(std::string_view name, std::size_t i,
                    SyncTexNameRules rules) {
  return i + 2 < name.size() && IsSyncTexSeparator(name[i], rules) &&
         name[i + 1] == '.' && IsSyncTexSeparator(name[i + 2], rules);
}

// "./a" and ".//a" name "a".
std::string_view WithoutLeadingDot(std::string_view name,
                                   SyncTexNameRules rules) {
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
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    if (IsDotSegmentAt(recorded, i, rules) &&
        (i == 0 || !IsSyncTexSeparator(recorded[i - 1], rules))) {
      found = WithoutLeadingDot(recorded.substr(i + 3), rules);
      return true;
    }
  }
  if (IsAbsolute(recorded, rules)) return false;
  found = WithoutLeadingDot(recorded, rules);
  return true;
}

}  // namespace

bool IsSyncTexSeparator(char c, SyncTexNameRules rules) {
  return c == '/' || (rules == SyncTexNamesWindows && c == '\\');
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
  if (!pdfFolder.empty() && source.size() > pdfFolder.size() &&
      SameText(source.substr(0, pdfFolder.size()), pdfFolder, rules) &&
      IsSyncTexSeparator(source[pdfFolder.size()], rules)) {
    q.hasFolderForm = true;
    q.inPdfFolder = std::string(source.substr(pdfFolder.size() + 1));
  }
  return q;
}

SyncTexMatch MatchSyncTexInput(const SyncTexQuery& q,
                               std::string_view recorded) {
  SyncTexMatch match;
  if (SameText(WithoutDotSegments(recorded, q.rules), q.plain, q.rules)) {
    match.kind = SyncTexMatchPlain;
    return match;
  }
  std::string_view asFound;
  if (!NameAsFound(recorded, q.rules, asFound) || asFound.empty()) {
    return match;
  }
  if (!q.absolute) {
    if (SameText(asFound, q.relative, q.rules) ||
        (q.hasFolderForm && SameText(asFound, q.inPdfFolder, q.rules))) {
      match.kind = SyncTexMatchAsFound;
    }
    return match;
  }
  const std::string_view source = q.source;
  const std::size_t n = asFound.size();
  if (source.size() > n &&
      IsSyncTexSeparator(source[source.size() - n - 1], q.rules) &&
      SameText(source.substr(source.size() - n), asFound, q.rules)) {
    match.kind = SyncTexMatchTail;
    match.tail = n;
  }
  return match;
}

bool SameSyncTexName(std::string_view a, std::string_view b,
                     SyncTexNameRules rules) {
  return SameText(a, b, rules);
}
