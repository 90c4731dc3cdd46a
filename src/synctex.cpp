#include "synctex.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The lines tried around the asked one: offsets -kBelow .. +kAbove.
constexpr std::int64_t kBelow = (kSyncTexNearLineTries - 1) / 2;
constexpr std::int64_t kAbove = kSyncTexNearLineTries / 2;
constexpr std::size_t kNearSize = static_cast<std::size_t>(kBelow + kAbove + 1);
constexpr std::size_t kRingSize = static_cast<std::size_t>(kBelow + 1);
constexpr std::size_t kReadBytes = 64 * 1024;

bool IsSeparator(char c, SyncTexNameRules rules) {
  return c == '/' || (rules == SyncTexNamesWindows && c == '\\');
}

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
  if (!name.empty() && IsSeparator(name[0], rules)) return true;
  if (rules != SyncTexNamesWindows || name.size() < 2) return false;
  const char drive = Folded(name[0], rules);
  return drive >= 'a' && drive <= 'z' && name[1] == ':';
}

bool IsDotSegmentAt(std::string_view name, std::size_t i,
                    SyncTexNameRules rules) {
  return i + 2 < name.size() && IsSeparator(name[i], rules) &&
         name[i + 1] == '.' && IsSeparator(name[i + 2], rules);
}

// "./a" and ".//a" name "a".
std::string_view WithoutLeadingDot(std::string_view name,
                                   SyncTexNameRules rules) {
  while (name.size() >= 2 && name[0] == '.' && IsSeparator(name[1], rules)) {
    name.remove_prefix(1);
    while (!name.empty() && IsSeparator(name[0], rules)) name.remove_prefix(1);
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
        (i == 0 || !IsSeparator(recorded[i - 1], rules))) {
      found = WithoutLeadingDot(recorded.substr(i + 3), rules);
      return true;
    }
  }
  if (IsAbsolute(recorded, rules)) return false;
  found = WithoutLeadingDot(recorded, rules);
  return true;
}

// Lines of one tag: the lowest page of each line near the asked one and
// near the tag's last line, which is where a line past the end is moved.
struct TagLines {
  int holders = 0;
  std::int64_t lastLine = -1;
  std::array<std::int32_t, kNearSize> nearAsked{};  // 0: no record
  std::array<std::int64_t, kRingSize> ringLine{};
  std::array<std::int32_t, kRingSize> ringPage{};
};

void KeepLowest(std::int32_t& slot, std::int32_t page) {
  if (slot == 0 || page < slot) slot = page;
}

void NoteRecord(TagLines& lines, std::int64_t asked, std::int64_t line,
                std::int32_t page, bool answers) {
  if (line > lines.lastLine) lines.lastLine = line;
  if (!answers) return;
  const std::int64_t offset = line - asked;
  if (offset >= -kBelow && offset <= kAbove) {
    KeepLowest(lines.nearAsked[static_cast<std::size_t>(offset + kBelow)],
               page);
  }
  if (line >= lines.lastLine - kBelow) {
    const auto slot = static_cast<std::size_t>(line % std::int64_t{kRingSize});
    if (lines.ringLine[slot] != line) {
      lines.ringLine[slot] = line;
      lines.ringPage[slot] = page;
    } else {
      KeepLowest(lines.ringPage[slot], page);
    }
  }
}

// The page for `asked`, or 0: the nearest line with records, in the order
// asked, +1, -1, +2, -2, ...; a line past the last one starts from there.
std::int32_t PageNear(const TagLines& lines, std::int64_t asked) {
  const bool pastEnd = asked > lines.lastLine;
  const std::int64_t start = pastEnd ? lines.lastLine : asked;
  for (int i = 0; i < kSyncTexNearLineTries; ++i) {
    const std::int64_t offset = (i % 2 == 1) ? (i + 1) / 2 : -(i / 2);
    const std::int64_t line = start + offset;
    std::int32_t page = 0;
    if (!pastEnd) {
      page = lines.nearAsked[static_cast<std::size_t>(offset + kBelow)];
    } else if (line >= 0 && line <= lines.lastLine &&
               line >= lines.lastLine - kBelow) {
      const auto slot =
          static_cast<std::size_t>(line % std::int64_t{kRingSize});
      if (lines.ringLine[slot] == line) page = lines.ringPage[slot];
    }
    if (page != 0) return page;
  }
  return 0;
}

// One way of matching the source; the last input that matches it counts.
struct Candidate {
  bool found = false;
  bool ambiguous = false;  // matched by inputs of different names
  std::int32_t tag = 0;
  std::string name;
  std::string otherName;
};

struct SourceQuery {
  std::string_view source;
  SyncTexNameRules rules;
  bool absolute = false;
  std::string plain;             // without "/./"
  std::string_view relative;     // without a leading "./"
  bool hasFolderForm = false;    // source starts with the PDF's folder
  std::string_view inPdfFolder;  // the rest after it
};

struct Search {
  SourceQuery query;
  std::int64_t asked = 0;
  Candidate plain;                          // the same name without "/./"
  Candidate relative;                       // relative source: name as found
  std::map<std::size_t, Candidate> byTail;  // absolute source: its tails
  std::unordered_map<std::int32_t, TagLines> lines;
  std::int32_t cachedTag = -1;
  TagLines* cachedLines = nullptr;
};

void Hold(Search& search, std::int32_t tag) { ++search.lines[tag].holders; }

void Release(Search& search, std::int32_t tag) {
  auto it = search.lines.find(tag);
  if (it == search.lines.end() || --it->second.holders > 0) return;
  search.lines.erase(it);
  search.cachedTag = -1;
  search.cachedLines = nullptr;
}

void TakeLast(Search& search, Candidate& candidate, std::int32_t tag) {
  if (candidate.found && candidate.tag == tag) return;
  Hold(search, tag);
  if (candidate.found) Release(search, candidate.tag);
  candidate.found = true;
  candidate.tag = tag;
}

// Names as TeX found them are matched only while one name matches.
void TakeUnambiguous(Search& search, Candidate& candidate, std::int32_t tag,
                     std::string_view recorded) {
  if (candidate.ambiguous) return;
  if (!candidate.found) {
    candidate.name = std::string(recorded);
  } else if (!SameText(candidate.name, recorded, search.query.rules)) {
    candidate.ambiguous = true;
    candidate.otherName = std::string(recorded);
    Release(search, candidate.tag);
    return;
  }
  TakeLast(search, candidate, tag);
}

void DropWeakerCandidates(Search& search) {
  if (search.relative.found && !search.relative.ambiguous) {
    Release(search, search.relative.tag);
  }
  search.relative = Candidate();
  for (auto& entry : search.byTail) {
    if (entry.second.found && !entry.second.ambiguous) {
      Release(search, entry.second.tag);
    }
  }
  search.byTail.clear();
}

void MatchInput(Search& search, std::int32_t tag, std::string_view recorded) {
  const SourceQuery& q = search.query;
  if (SameText(WithoutDotSegments(recorded, q.rules), q.plain, q.rules)) {
    const bool first = !search.plain.found;
    TakeLast(search, search.plain, tag);
    if (first) DropWeakerCandidates(search);
    return;
  }
  if (search.plain.found) return;
  std::string_view asFound;
  if (!NameAsFound(recorded, q.rules, asFound) || asFound.empty()) return;
  if (!q.absolute) {
    if (SameText(asFound, q.relative, q.rules) ||
        (q.hasFolderForm && SameText(asFound, q.inPdfFolder, q.rules))) {
      TakeUnambiguous(search, search.relative, tag, recorded);
    }
    return;
  }
  const std::size_t n = asFound.size();
  if (q.source.size() > n &&
      IsSeparator(q.source[q.source.size() - n - 1], q.rules) &&
      SameText(q.source.substr(q.source.size() - n), asFound, q.rules)) {
    TakeUnambiguous(search, search.byTail[n], tag, recorded);
  }
}

bool ReadNumber(const char*& p, const char* end, std::int64_t max,
                std::int64_t& value) {
  if (p == end || *p < '0' || *p > '9') return false;
  value = 0;
  while (p != end && *p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    if (value > max) return false;
    ++p;
  }
  return true;
}

bool StartsWith(const char* s, std::size_t n, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  return n >= length && std::memcmp(s, prefix, length) == 0;
}

// A box that is open in the sheet being read.
struct OpenBox {
  std::int32_t tag = 0;
  std::int64_t line = 0;
  bool hasChild = false;
  bool holdsOwnTag = false;   // something of its own tag inside answers
  TagLines* lines = nullptr;  // null: no tag the search keeps
  std::size_t sameTagParent = SIZE_MAX;
};

struct Reader {
  Search search;
  std::uint64_t lineNumber = 0;
  bool sawHeader = false;
  bool sawPostamble = false;
  bool inSheet = false;
  std::int32_t page = 0;
  std::uint64_t formDepth = 0;
  std::size_t inputs = 0;
  std::vector<OpenBox> boxes;
  // The open boxes of each kept tag, innermost last.
  std::unordered_map<std::int32_t, std::vector<std::size_t>> openByTag;
  std::string damage;  // set: the file is damaged, reading stops
};

void Damage(Reader& reader, const std::string& what) {
  reader.damage = "line " + std::to_string(reader.lineNumber) + ": " + what;
}

void CloseSheet(Reader& reader) {
  reader.boxes.clear();
  reader.openByTag.clear();
}

// The lines the search keeps for `tag`, or null.
TagLines* KeptLines(Search& search, std::int32_t tag) {
  if (tag != search.cachedTag) {
    auto it = search.lines.find(tag);
    if (it == search.lines.end()) return nullptr;
    search.cachedTag = tag;
    search.cachedLines = &it->second;
  }
  return search.cachedLines;
}

// Something of `tag` answers: so does the innermost open box of that tag.
void NoteAnswerInside(Reader& reader, std::int32_t tag) {
  auto it = reader.openByTag.find(tag);
  if (it != reader.openByTag.end() && !it->second.empty()) {
    reader.boxes[it->second.back()].holdsOwnTag = true;
  }
}

bool ReadLink(Reader& reader, const char* s, std::size_t n, std::int32_t& tag,
              std::int64_t& line) {
  const char* p = s + 1;
  const char* end = s + n;
  std::int64_t tag64 = 0;
  if (!ReadNumber(p, end, INT32_MAX, tag64) || p == end || *p != ',' ||
      !ReadNumber(++p, end, INT32_MAX, line) || p == end ||
      (*p != ':' && *p != ',')) {
    Damage(reader, "a record whose tag and line are not numbers in range");
    return false;
  }
  tag = static_cast<std::int32_t>(tag64);
  return true;
}

// A box answers for its line when it is empty or when something of its own
// tag inside it answers; void boxes never do, and neither do boxes filled
// with other files' material only. Every record extends its tag's lines.
void ReadRecord(Reader& reader, const char* s, std::size_t n) {
  const char kind = s[0];
  if (kind == ')' || kind == ']') {
    if (reader.boxes.empty()) return;
    const OpenBox box = reader.boxes.back();
    reader.boxes.pop_back();
    if (box.lines == nullptr) return;
    reader.openByTag[box.tag].pop_back();
    if (!box.hasChild || box.holdsOwnTag) {
      NoteRecord(*box.lines, reader.search.asked, box.line, reader.page, true);
      if (box.sameTagParent != SIZE_MAX) {
        reader.boxes[box.sameTagParent].holdsOwnTag = true;
      }
    }
    return;
  }
  if (!reader.boxes.empty()) reader.boxes.back().hasChild = true;
  if (kind == 'f') return;
  std::int32_t tag = 0;
  std::int64_t line = 0;
  if (!ReadLink(reader, s, n, tag, line)) return;
  TagLines* lines = KeptLines(reader.search, tag);
  if (kind == '(' || kind == '[') {
    if (reader.boxes.size() >= kSyncTexMaxBoxDepth) {
      Damage(reader,
             "boxes nested deeper than " + std::to_string(kSyncTexMaxBoxDepth));
      return;
    }
    OpenBox box;
    box.tag = tag;
    box.line = line;
    box.lines = lines;
    if (lines != nullptr) {
      NoteRecord(*lines, reader.search.asked, line, reader.page, false);
      std::vector<std::size_t>& open = reader.openByTag[tag];
      if (!open.empty()) box.sameTagParent = open.back();
      open.push_back(reader.boxes.size());
    }
    reader.boxes.push_back(box);
    return;
  }
  if (lines == nullptr) return;
  const bool answers = kind != 'h' && kind != 'v';
  NoteRecord(*lines, reader.search.asked, line, reader.page, answers);
  if (answers) NoteAnswerInside(reader, tag);
}

void ReadInput(Reader& reader, const char* s, std::size_t n) {
  if (++reader.inputs > kSyncTexMaxInputs) {
    Damage(reader,
           "more than " + std::to_string(kSyncTexMaxInputs) + " Input lines");
    return;
  }
  const char* p = s + 6;
  const char* end = s + n;
  std::int64_t tag = 0;
  if (!ReadNumber(p, end, INT32_MAX, tag) || p == end || *p != ':') {
    Damage(reader, "an Input line whose tag is not a number in range");
    return;
  }
  ++p;
  if (reader.search.query.rules == SyncTexNamesWindows && end != p &&
      end[-1] == '\r') {
    --end;
  }
  MatchInput(reader.search, static_cast<std::int32_t>(tag),
             std::string_view(p, static_cast<std::size_t>(end - p)));
}

void ReadLine(Reader& reader, const char* s, std::size_t n) {
  ++reader.lineNumber;
  if (!reader.sawHeader) {
    if (!StartsWith(s, n, "SyncTeX Version:")) {
      reader.damage = "it does not begin with \"SyncTeX Version:\"";
      return;
    }
    reader.sawHeader = true;
    return;
  }
  if (n == 0) return;
  switch (s[0]) {
    case '[':
    case '(':
    case ')':
    case ']':
    case 'v':
    case 'h':
    case 'x':
    case 'k':
    case 'g':
    case '$':
    case 'r':
    case 'f':
      // Form contents are placed by reference only; outside a sheet, no
      // page.
      if (reader.inSheet && reader.formDepth == 0) ReadRecord(reader, s, n);
      return;
    case '{': {
      const char* p = s + 1;
      const char* end = s + n;
      if (end != p && end[-1] == '\r') --end;
      std::int64_t page = 0;
      if (!ReadNumber(p, end, INT32_MAX, page) || p != end || page < 1) {
        Damage(reader, "a page number that is not a number from 1 in range");
        return;
      }
      CloseSheet(reader);
      reader.inSheet = true;
      reader.page = static_cast<std::int32_t>(page);
      return;
    }
    case '}':
      CloseSheet(reader);
      reader.inSheet = false;
      return;
    case '<':
      ++reader.formDepth;
      return;
    case '>':
      if (reader.formDepth > 0) --reader.formDepth;
      return;
    case 'I':
      // Inside a sheet an Input line is nothing TeX writes.
      if (!reader.inSheet && reader.formDepth == 0 &&
          StartsWith(s, n, "Input:")) {
        ReadInput(reader, s, n);
      }
      return;
    case 'P':
      if (StartsWith(s, n, "Postamble:")) reader.sawPostamble = true;
      return;
    default:
      return;
  }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The tag whose lines answer, or a refusal in `answer`.
bool ChooseTag(const Search& search, SyncTexAnswer& answer, std::int32_t& tag) {
  const std::string source = Quoted(std::string(search.query.source));
  if (search.plain.found) {
    tag = search.plain.tag;
    return true;
  }
  const Candidate* ambiguous = nullptr;
  if (search.relative.found) {
    if (!search.relative.ambiguous) {
      tag = search.relative.tag;
      return true;
    }
    ambiguous = &search.relative;
  }
  for (const auto& entry : search.byTail) {
    if (!entry.second.ambiguous) {
      tag = entry.second.tag;
      return true;
    }
    if (ambiguous == nullptr) ambiguous = &entry.second;
  }
  answer.outcome = SyncTexNoSource;
  if (ambiguous != nullptr) {
    answer.detail = source +
                    " matches more than one input: " + ambiguous->name +
                    " and " + ambiguous->otherName;
  } else {
    answer.detail = source + " is not among the inputs";
  }
  return false;
}

}  // namespace

std::string SyncTexFolderOf(const std::string& path, SyncTexNameRules rules) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1], rules)) return path.substr(0, i - 1);
  }
  return std::string();
}

SyncTexAnswer FindSyncTexPage(const SyncTexByteSource& bytes,
                              const std::string& pdfFolder,
                              const std::string& source, std::int32_t line,
                              SyncTexNameRules rules) {
  SyncTexAnswer answer;
  if (source.empty()) {
    answer.outcome = SyncTexNoSource;
    answer.detail = "no source file was named";
    return answer;
  }
  Reader reader;
  SourceQuery& q = reader.search.query;
  q.source = source;
  q.rules = rules;
  q.absolute = IsAbsolute(source, rules);
  q.plain = WithoutDotSegments(source, rules);
  q.relative = WithoutLeadingDot(source, rules);
  const std::string_view folder = pdfFolder;
  if (!folder.empty() && source.size() > folder.size() &&
      SameText(std::string_view(source).substr(0, folder.size()), folder,
               rules) &&
      IsSeparator(source[folder.size()], rules)) {
    q.hasFolderForm = true;
    q.inPdfFolder = std::string_view(source).substr(folder.size() + 1);
  }
  reader.search.asked = line;

  // Room for one whole line and a full read after it.
  std::vector<char> buffer(kSyncTexMaxLineBytes + 1 + kReadBytes);
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t scanned = 0;  // no line feed in [begin, scanned)
  std::uint64_t total = 0;
  bool atEnd = false;
  while (reader.damage.empty() && !reader.sawPostamble) {
    const void* found =
        std::memchr(buffer.data() + scanned, '\n', end - scanned);
    if (found != nullptr) {
      const auto lineEnd = static_cast<std::size_t>(
          static_cast<const char*>(found) - buffer.data());
      ReadLine(reader, buffer.data() + begin, lineEnd - begin);
      begin = lineEnd + 1;
      scanned = begin;
      continue;
    }
    scanned = end;
    if (end - begin > kSyncTexMaxLineBytes) {
      reader.damage = "line " + std::to_string(reader.lineNumber + 1) +
                      " is longer than " +
                      std::to_string(kSyncTexMaxLineBytes) + " bytes";
      break;
    }
    if (atEnd) {
      if (end > begin) ReadLine(reader, buffer.data() + begin, end - begin);
      break;
    }
    std::memmove(buffer.data(), buffer.data() + begin, end - begin);
    end -= begin;
    scanned -= begin;
    begin = 0;
    const SyncTexChunk chunk = bytes(buffer.data() + end, buffer.size() - end);
    if (chunk.failed) {
      reader.damage = chunk.reason;
      break;
    }
    if (chunk.size > buffer.size() - end) {
      reader.damage = "the reader gave more bytes than asked for";
      break;
    }
    if (chunk.size == 0) atEnd = true;
    end += chunk.size;
    total += chunk.size;
    if (total > kSyncTexMaxTotalBytes) {
      reader.damage = "it inflates to more than " +
                      std::to_string(kSyncTexMaxTotalBytes) + " bytes";
      break;
    }
  }
  if (reader.damage.empty() && !reader.sawHeader) {
    reader.damage = "it is empty";
  } else if (reader.damage.empty() && !reader.sawPostamble) {
    reader.damage = "it ends before its postamble";
  }
  if (!reader.damage.empty()) {
    answer.outcome = SyncTexDamaged;
    answer.detail = reader.damage;
    return answer;
  }

  std::int32_t tag = 0;
  if (!ChooseTag(reader.search, answer, tag)) return answer;
  const auto it = reader.search.lines.find(tag);
  const std::string which = Quoted(source);
  if (it == reader.search.lines.end() || it->second.lastLine < 0) {
    answer.outcome = SyncTexNoRecord;
    answer.detail = "no line of " + which + " has a record";
    return answer;
  }
  answer.page = PageNear(it->second, line);
  if (answer.page == 0) {
    answer.outcome = SyncTexNoRecord;
    answer.detail = "no record of line " + std::to_string(line) + " of " +
                    which + " nor of the lines near it";
    return answer;
  }
  answer.outcome = SyncTexFound;
  return answer;
}

namespace {

// Windows: a name that is not ASCII will need gzopen_w at the platform edge.
gzFile OpenSyncTexFile(const std::string& path, int& error) {
  errno = 0;
  gzFile file = gzopen(path.c_str(), "rb");
  error = errno;
  if (file != nullptr) gzbuffer(file, 128 * 1024);
  return file;
}

bool FileExists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

SyncTexChunk ReadInflated(gzFile file, char* buffer, std::size_t capacity) {
  SyncTexChunk chunk;
  const auto want = static_cast<unsigned>(
      capacity < std::size_t{1} << 30 ? capacity : std::size_t{1} << 30);
  const int count = gzread(file, buffer, want);
  int code = Z_OK;
  if (count > 0) {
    chunk.size = static_cast<std::size_t>(count);
    return chunk;
  }
  const char* message = gzerror(file, &code);
  if (count == 0 && code != Z_BUF_ERROR) return chunk;
  chunk.failed = true;
  if (code == Z_BUF_ERROR) {
    chunk.reason = "its compressed data ends early";
  } else if (code == Z_ERRNO) {
    chunk.reason = std::string("it cannot be read: ") + std::strerror(errno);
  } else {
    chunk.reason = std::string("its compressed data is damaged: ") + message;
  }
  return chunk;
}

SyncTexAnswer Prefixed(SyncTexAnswer answer, const std::string& file) {
  if (answer.outcome != SyncTexFound)
    answer.detail = file + ": " + answer.detail;
  return answer;
}

}  // namespace

SyncTexAnswer FindPageForLine(const std::string& pdfPath,
                              const std::string& source, std::int32_t line,
                              SyncTexNameRules rules) {
  std::size_t nameStart = 0;
  for (std::size_t i = pdfPath.size(); i > 0; --i) {
    if (IsSeparator(pdfPath[i - 1], rules)) {
      nameStart = i;
      break;
    }
  }
  const std::size_t dot = pdfPath.rfind('.');
  const std::string base = (dot != std::string::npos && dot > nameStart)
                               ? pdfPath.substr(0, dot)
                               : pdfPath;
  SyncTexAnswer answer;
  const std::string busy = base + ".synctex(busy)";
  if (FileExists(busy)) {
    answer.outcome = SyncTexBusy;
    answer.detail = busy + ": TeX is still writing it";
    return answer;
  }
  const std::string names[] = {base + ".synctex.gz", base + ".synctex"};
  for (const std::string& name : names) {
    int error = 0;
    gzFile file = OpenSyncTexFile(name, error);
    if (file == nullptr) {
      if (error == ENOENT) continue;
      answer.outcome = SyncTexNoFile;
      answer.detail = name + ": it cannot be opened: " +
                      (error != 0 ? std::strerror(error) : "out of memory");
      return answer;
    }
    answer = FindSyncTexPage(
        [file](char* buffer, std::size_t capacity) {
          return ReadInflated(file, buffer, capacity);
        },
        SyncTexFolderOf(pdfPath, rules), source, line, rules);
    gzclose(file);
    return Prefixed(answer, name);
  }
  answer.outcome = SyncTexNoFile;
  answer.detail = "neither " + names[0] + " nor " + names[1] + " exists";
  return answer;
}
