#include "synctex.h"

#include <zlib.h>

#include <array>
#include <bitset>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "open_file.h"
#include "synctex_names.h"
#include "text.h"

namespace {

// Lines tried below the asked one, when the file has that many.
constexpr auto kBelow =
    static_cast<std::int64_t>((kSyncTexNearLineTries - 1) / 2);
constexpr std::size_t kNearSize = kSyncTexNearLineTries;
constexpr std::size_t kReadBytes = 64 * 1024;
constexpr char kNotSyncTex[] = "it does not begin with \"SyncTeX Version:\"";

// The lines tried for a line L: L, L+1, L-1, L+2, L-2, ..., leaving out
// lines below 1, so they fill [low, low + kSyncTexNearLineTries - 1].
std::int64_t WindowLow(std::int64_t asked) {
  return asked - kBelow > 1 ? asked - kBelow : 1;
}

// The box that holds an answering record, in the file's units, as
// recorded; `known` false when the record stands in no box or its numbers
// cannot be read.
struct BoxPlace {
  bool known = false;
  std::int64_t h = 0;
  std::int64_t v = 0;  // the baseline
  std::int64_t height = 0;
  std::int64_t depth = 0;
};

// A page and the box of its first answering record there.
struct PlacedPage {
  std::int32_t page = 0;  // 0: none
  BoxPlace place;
};

// The lowest page of the answers for one line. An empty vbox is a weak
// answer: it counts only where the line has no other.
struct LinePages {
  PlacedPage strong;
  PlacedPage weak;
};

void KeepLowest(PlacedPage& slot, std::int32_t page, const BoxPlace& place) {
  if (slot.page == 0 || page < slot.page) slot = PlacedPage{page, place};
}

void KeepLowest(LinePages& pages, std::int32_t page, bool weak,
                const BoxPlace& place) {
  KeepLowest(weak ? pages.weak : pages.strong, page, place);
}

const PlacedPage& PageOf(const LinePages& pages) {
  return pages.strong.page != 0 ? pages.strong : pages.weak;
}

// What one tag's records say: the pages of each line tried for the asked
// one, and of the tag's last line, where a line past it is moved.
struct TagLines {
  int holders = 0;
  std::int64_t lastLine = -1;
  LinePages atLast;
  std::array<LinePages, kNearSize> near{};
};

// Every record of a tag extends its lines, whether or not it answers.
void NoteExtent(TagLines& lines, std::int64_t line) {
  if (line > lines.lastLine) {
    lines.lastLine = line;
    lines.atLast = LinePages();
  }
}

void NoteAnswer(TagLines& lines, std::int64_t low, std::int64_t line,
                std::int32_t page, bool weak, const BoxPlace& place) {
  if (line >= low && line - low < std::int64_t{kNearSize}) {
    KeepLowest(lines.near[static_cast<std::size_t>(line - low)], page, weak,
               place);
  }
  if (line == lines.lastLine) KeepLowest(lines.atLast, page, weak, place);
}

// A line that answers and its page; page 0: none.
struct NearAnswer {
  PlacedPage page;
  std::int64_t line = 0;
};

// The answer for `asked`. A line past the tag's last one is moved back to
// it; the search gives up at the first line past the last one.
NearAnswer PageNear(const TagLines& lines, std::int64_t asked) {
  if (asked > lines.lastLine) return {PageOf(lines.atLast), lines.lastLine};
  const std::int64_t low = WindowLow(asked);
  std::size_t tries = 0;
  for (std::int64_t step = 0; tries < kSyncTexNearLineTries; ++step) {
    const std::int64_t offset = (step % 2 == 1) ? (step + 1) / 2 : -(step / 2);
    const std::int64_t line = asked + offset;
    if (line > lines.lastLine) return NearAnswer();
    if (line < 1) continue;
    ++tries;
    const PlacedPage& page =
        PageOf(lines.near[static_cast<std::size_t>(line - low)]);
    if (page.page != 0) return {page, line};
  }
  return NearAnswer();
}

// One way of matching the source; the last input that matches it counts.
struct Candidate {
  bool found = false;
  bool ambiguous = false;  // matched by inputs of different names
  std::int32_t tag = 0;
  std::string input;  // the recorded name of `tag`
  std::string name;   // the first of the names, for an ambiguity
  std::string otherName;
};

struct Search {
  SyncTexQuery query;
  Candidate plain;                          // the same name without "/./"
  Candidate relative;                       // relative source: name as found
  std::map<std::size_t, Candidate> byTail;  // absolute source: its tails
  std::unordered_map<std::int32_t, TagLines> lines;
  // The last tag looked up, kept or not: records come in runs of a tag.
  std::int32_t cachedTag = -1;
  TagLines* cachedLines = nullptr;
};

void Hold(Search& search, std::int32_t tag) {
  ++search.lines[tag].holders;
  search.cachedTag = -1;
}

void Release(Search& search, std::int32_t tag) {
  auto it = search.lines.find(tag);
  if (it == search.lines.end() || --it->second.holders > 0) return;
  search.lines.erase(it);
  search.cachedTag = -1;
}

void TakeLast(Search& search, Candidate& candidate, std::int32_t tag,
              std::string_view recorded) {
  candidate.input = std::string(recorded);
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
  } else if (!SameSyncTexName(candidate.name, recorded, search.query.rules)) {
    candidate.ambiguous = true;
    candidate.otherName = std::string(recorded);
    Release(search, candidate.tag);
    return;
  }
  TakeLast(search, candidate, tag, recorded);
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
  const SyncTexMatch match = MatchSyncTexInput(search.query, recorded);
  if (match.kind == SyncTexMatchPlain) {
    const bool first = !search.plain.found;
    TakeLast(search, search.plain, tag, recorded);
    if (first) DropWeakerCandidates(search);
    return;
  }
  if (search.plain.found) return;
  if (match.kind == SyncTexMatchAsFound) {
    TakeUnambiguous(search, search.relative, tag, recorded);
  } else if (match.kind == SyncTexMatchTail) {
    TakeUnambiguous(search, search.byTail[match.tail], tag, recorded);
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

// An integer as the synctex tool reads one: blanks, a sign, digits, and
// whatever follows them left alone.
bool ReadSigned(const char*& p, const char* end, std::int64_t& value) {
  while (p != end && *p == ' ') ++p;
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  if (!ReadNumber(p, end, INT32_MAX, value)) return false;
  if (negative) value = -value;
  return true;
}

bool Skip(const char*& p, const char* end, char expected) {
  if (p == end || *p != expected) return false;
  ++p;
  return true;
}

// A box record's place after its link, ":h,v:W,H,D" (a column may come
// before it). Numbers it cannot read leave the place unknown and the page
// as it is.
BoxPlace ReadBoxPlace(const char* p, const char* end) {
  BoxPlace place;
  std::int64_t ignored = 0;
  if (p != end && *p == ',' && !ReadNumber(++p, end, INT32_MAX, ignored)) {
    return place;
  }
  std::int64_t width = 0;
  place.known = Skip(p, end, ':') && ReadSigned(p, end, place.h) &&
                Skip(p, end, ',') && ReadSigned(p, end, place.v) &&
                Skip(p, end, ':') && ReadSigned(p, end, width) &&
                Skip(p, end, ',') && ReadSigned(p, end, place.height) &&
                Skip(p, end, ',') && ReadSigned(p, end, place.depth);
  return place;
}

constexpr std::int64_t kNoLine = -1;

// Leading current records of one tag in an hbox: they answer only if
// nothing but current records follows them there.
struct LeadingCurrents {
  TagLines* lines = nullptr;
  std::bitset<kNearSize> near;
  std::int64_t top = kNoLine;  // the highest line among them
};

// A record whose answer waits for what follows it in its hbox.
struct HeldRecord {
  bool held = false;
  TagLines* lines = nullptr;  // null: nothing to note when it answers
  std::int64_t line = kNoLine;
};

// A box that is open in the sheet being read.
struct OpenBox {
  bool horizontal = false;
  bool hasChild = false;
  bool promoted = false;  // answers whatever it holds
  std::int64_t line = 0;
  TagLines* lines = nullptr;  // null: no tag the search keeps
  BoxPlace place;             // what its children's answers are placed by
  // hboxes: what decides their children's answers and their own.
  bool sawOther = false;  // a child other than a current record
  std::int64_t firstCurrentLine = kNoLine;
  std::int64_t firstOtherLine = kNoLine;
  std::vector<LeadingCurrents> leading;
  HeldRecord kern;  // the last kern, followed by glue only since
  HeldRecord glue;  // the last of that glue
};

// The preamble's numbers that turn the file's units into points; each
// read once, before the first sheet.
struct Units {
  int known = 0;  // of the four, as bits
  std::int64_t unit = 0;
  std::int64_t magnification = 0;
  std::int64_t xOffset = 0;
  std::int64_t yOffset = 0;
};

struct Reader {
  Search search;
  Units units;
  std::int64_t windowLow = 1;
  std::uint64_t lineNumber = 0;
  bool sawHeader = false;
  bool sawPostamble = false;
  bool inSheet = false;
  std::int32_t page = 0;
  std::uint64_t formDepth = 0;
  std::size_t inputs = 0;
  std::vector<OpenBox> boxes;
  std::string damage;  // set: the file is damaged, reading stops
};

void Damage(Reader& reader, const std::string& what) {
  reader.damage = "line " + std::to_string(reader.lineNumber) + ": " + what;
}

void CloseSheet(Reader& reader) { reader.boxes.clear(); }

// The lines the search keeps for `tag`, or null.
TagLines* KeptLines(Search& search, std::int32_t tag) {
  if (tag != search.cachedTag) {
    auto it = search.lines.find(tag);
    search.cachedTag = tag;
    search.cachedLines = it == search.lines.end() ? nullptr : &it->second;
  }
  return search.cachedLines;
}

// Reads a record's tag and line; `rest` is left after them.
bool ReadLink(Reader& reader, const char* s, std::size_t n, std::int32_t& tag,
              std::int64_t& line, const char*& rest) {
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
  rest = p;
  return true;
}

// A record answers from within its innermost open box, which synctex view
// gives as the place of the answer; a box closing answers from itself.
void Answer(Reader& reader, TagLines* lines, std::int64_t line,
            bool weak = false) {
  if (lines != nullptr) {
    const BoxPlace place =
        reader.boxes.empty() ? BoxPlace() : reader.boxes.back().place;
    NoteAnswer(*lines, reader.windowLow, line, reader.page, weak, place);
  }
}

void Answer(Reader& reader, const HeldRecord& record) {
  if (record.held) Answer(reader, record.lines, record.line);
}

void HoldLeadingCurrent(Reader& reader, OpenBox& box, TagLines& lines,
                        std::int64_t line) {
  LeadingCurrents* held = nullptr;
  for (LeadingCurrents& leading : box.leading) {
    if (leading.lines == &lines) held = &leading;
  }
  if (held == nullptr) {
    box.leading.emplace_back();
    held = &box.leading.back();
    held->lines = &lines;
  }
  const std::int64_t index = line - reader.windowLow;
  if (index >= 0 && index < std::int64_t{kNearSize}) {
    held->near.set(static_cast<std::size_t>(index));
  }
  if (line > held->top) held->top = line;
}

void AnswerLeadingCurrents(Reader& reader, const OpenBox& box) {
  for (const LeadingCurrents& leading : box.leading) {
    for (std::size_t i = 0; i < kNearSize; ++i) {
      if (leading.near.test(i)) {
        Answer(reader, leading.lines,
               reader.windowLow + static_cast<std::int64_t>(i));
      }
    }
    Answer(reader, leading.lines, leading.top);
  }
}

// Something other than glue follows a held kern and glue: both answer.
void ReleaseHeld(Reader& reader, OpenBox& box) {
  Answer(reader, box.kern);
  Answer(reader, box.glue);
  box.kern = HeldRecord();
  box.glue = HeldRecord();
}

// The children of an hbox answer for their lines as TeX's synctex tool
// reads them:
// - current records before the first other child do not, unless nothing
//   else follows them; that first other child then answers, even a void
//   box, and so does a box there whatever it holds;
// - a kern followed by glue only, to the end of the box, does not, nor
//   does the last of that glue, unless the kern is the first other child;
// - void boxes do not; everything else does.
// Returns whether a box opened as this child is promoted.
bool ReadHboxChild(Reader& reader, OpenBox& box, char kind, TagLines* lines,
                   std::int64_t line) {
  if (kind == 'x') {
    if (!box.sawOther) {
      if (box.firstCurrentLine == kNoLine) box.firstCurrentLine = line;
      if (lines != nullptr) HoldLeadingCurrent(reader, box, *lines, line);
      return false;
    }
    ReleaseHeld(reader, box);
    Answer(reader, lines, line);
    return false;
  }
  bool first = false;
  bool promoted = false;
  if (!box.sawOther) {
    first = true;
    promoted = box.firstCurrentLine != kNoLine;
    box.sawOther = true;
    box.firstOtherLine = line;
    box.leading.clear();
  }
  if (kind == 'g' && box.kern.held) {
    Answer(reader, box.glue);
    box.glue = HeldRecord{true, lines, line};
    return false;
  }
  ReleaseHeld(reader, box);
  if (kind == 'k') {
    // The first other child answers whatever follows it.
    if (first) Answer(reader, lines, line);
    box.kern = HeldRecord{true, first ? nullptr : lines, line};
    return false;
  }
  if (kind == '(' || kind == '[') return promoted;
  if (promoted || (kind != 'h' && kind != 'v')) Answer(reader, lines, line);
  return false;
}

// An hbox answers for its own line when it is empty or when its first
// child that answers for its place, of any tag, is of that line; a vbox
// only when it is empty.
bool BoxAnswers(const OpenBox& box) {
  if (box.promoted || !box.hasChild) return true;
  if (!box.horizontal) return false;
  const std::int64_t first =
      box.sawOther ? box.firstOtherLine : box.firstCurrentLine;
  return first == box.line;
}

void CloseBox(Reader& reader) {
  if (reader.boxes.empty()) return;
  OpenBox& box = reader.boxes.back();
  if (box.horizontal) {
    if (!box.sawOther) AnswerLeadingCurrents(reader, box);
    // A kern that ends the box answers; followed by glue only, it does
    // not, and neither does the last glue.
    if (box.kern.held && !box.glue.held) Answer(reader, box.kern);
  }
  if (BoxAnswers(box)) {
    Answer(reader, box.lines, box.line,
           !box.horizontal && !box.hasChild && !box.promoted);
  }
  reader.boxes.pop_back();
}

// Every record extends its tag's lines, whether or not it answers.
void ReadRecord(Reader& reader, const char* s, std::size_t n) {
  const char kind = s[0];
  if (kind == ')' || kind == ']') {
    CloseBox(reader);
    return;
  }
  OpenBox* parent = reader.boxes.empty() ? nullptr : &reader.boxes.back();
  if (parent != nullptr) parent->hasChild = true;
  // Form references neither answer nor change their neighbours' answers.
  if (kind == 'f') return;
  std::int32_t tag = 0;
  std::int64_t line = 0;
  const char* rest = nullptr;
  if (!ReadLink(reader, s, n, tag, line, rest)) return;
  TagLines* lines = KeptLines(reader.search, tag);
  if (lines != nullptr) NoteExtent(*lines, line);
  bool promoted = false;
  if (parent != nullptr && parent->horizontal) {
    promoted = ReadHboxChild(reader, *parent, kind, lines, line);
  } else if (kind != '(' && kind != '[' && kind != 'h' && kind != 'v') {
    Answer(reader, lines, line);
  }
  if (kind != '(' && kind != '[') return;
  if (reader.boxes.size() >= kSyncTexMaxBoxDepth) {
    Damage(reader,
           "boxes nested deeper than " + std::to_string(kSyncTexMaxBoxDepth));
    return;
  }
  // What is typeset in an hbox inside another is placed by the outer one,
  // the typeset line, as synctex view places it.
  const BoxPlace place = kind == '(' && parent != nullptr && parent->horizontal
                             ? parent->place
                             : ReadBoxPlace(rest, s + n);
  reader.boxes.emplace_back();
  OpenBox& box = reader.boxes.back();
  box.horizontal = kind == '(';
  box.promoted = promoted;
  box.line = line;
  box.lines = lines;
  box.place = place;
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

// "Unit:", "Magnification:", "X Offset:" or "Y Offset:" before the first
// sheet.
void ReadUnits(Units& units, const char* s, std::size_t n) {
  static const char* const kNames[] = {
      "Unit:", "Magnification:", "X Offset:", "Y Offset:"};
  std::int64_t* const values[] = {&units.unit, &units.magnification,
                                  &units.xOffset, &units.yOffset};
  const std::string_view text(s, n);
  for (int i = 0; i < 4; ++i) {
    if ((units.known & (1 << i)) != 0 || !StartsWith(text, kNames[i])) {
      continue;
    }
    const char* p = s + std::strlen(kNames[i]);
    if (ReadSigned(p, s + n, *values[i])) units.known |= 1 << i;
  }
}

void ReadLine(Reader& reader, const char* s, std::size_t n) {
  ++reader.lineNumber;
  if (!reader.sawHeader) {
    if (!StartsWith(std::string_view(s, n), "SyncTeX Version:")) {
      reader.damage = kNotSyncTex;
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
          StartsWith(std::string_view(s, n), "Input:")) {
        ReadInput(reader, s, n);
      }
      return;
    case 'U':
    case 'M':
    case 'X':
    case 'Y':
      if (reader.page == 0 && !reader.inSheet) ReadUnits(reader.units, s, n);
      return;
    case 'P':
      if (StartsWith(std::string_view(s, n), "Postamble:")) {
        reader.sawPostamble = true;
      }
      return;
    default:
      return;
  }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The candidate whose lines answer, or null and a refusal in `answer`.
const Candidate* Choose(const Search& search, SyncTexAnswer& answer) {
  if (search.plain.found) return &search.plain;
  const Candidate* ambiguous = nullptr;
  if (search.relative.found) {
    if (!search.relative.ambiguous) return &search.relative;
    ambiguous = &search.relative;
  }
  for (const auto& entry : search.byTail) {
    if (!entry.second.ambiguous) return &entry.second;
    if (ambiguous == nullptr) ambiguous = &entry.second;
  }
  const std::string source = Quoted(search.query.source);
  answer.outcome = SyncTexNoSource;
  if (ambiguous != nullptr) {
    answer.detail = source +
                    " matches more than one input: " + ambiguous->name +
                    " and " + ambiguous->otherName;
  } else {
    answer.detail = source + " is not among the inputs";
  }
  return nullptr;
}

// A query that no file can answer, refused before any reading.
bool RefuseQuery(const std::string& source, std::int32_t line,
                 SyncTexAnswer& answer) {
  if (source.empty()) {
    answer.outcome = SyncTexNoSource;
    answer.detail = "no source file was named";
    return true;
  }
  if (line < 1) {
    answer.outcome = SyncTexNoRecord;
    answer.detail = "line numbers start at 1, not " + std::to_string(line);
    return true;
  }
  return false;
}

// Hands each line of the text to ReadLine until the postamble, damage or
// the end, and gives the number of bytes read.
std::uint64_t ReadLines(const SyncTexByteSource& bytes, Reader& reader) {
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
    const std::size_t lineEnd =
        found != nullptr ? static_cast<std::size_t>(
                               static_cast<const char*>(found) - buffer.data())
                         : end;
    if (lineEnd - begin > kSyncTexMaxLineBytes) {
      reader.damage = "line " + std::to_string(reader.lineNumber + 1) +
                      " is longer than " +
                      std::to_string(kSyncTexMaxLineBytes) + " bytes";
      break;
    }
    if (found != nullptr) {
      ReadLine(reader, buffer.data() + begin, lineEnd - begin);
      begin = lineEnd + 1;
      scanned = begin;
      continue;
    }
    scanned = end;
    if (atEnd) {
      // A last line without its line feed counts only as the postamble;
      // anything else there was cut short.
      if (StartsWith(std::string_view(buffer.data() + begin, end - begin),
                     "Postamble:")) {
        reader.sawPostamble = true;
      }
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
  return total;
}

// What the text lacks when reading ended without damage.
void CheckWhole(Reader& reader, std::uint64_t total) {
  if (!reader.damage.empty()) return;
  if (total == 0) {
    reader.damage = "it is empty";
  } else if (!reader.sawHeader) {
    reader.damage = kNotSyncTex;
  } else if (!reader.sawPostamble) {
    reader.damage = "it ends before its postamble";
  }
}

// The box in points from the page's top left corner, as synctex view
// gives it: Unit and Magnification scale a TeX point, the offsets only by
// the unit; a unit or magnification that is not positive is the tool's
// default.
void PlaceAnswer(const Units& units, const BoxPlace& box,
                 SyncTexAnswer& answer) {
  if (units.known != 15 || !box.known) return;
  const double unit = static_cast<double>(units.unit > 0 ? units.unit : 8192);
  const double magnification =
      static_cast<double>(units.magnification > 0 ? units.magnification
                                                  : 1000) /
      1000;
  const double toPoints = unit / 65536 * 72 / 72.27;
  const auto at = [&](std::int64_t value, std::int64_t offset) {
    return (static_cast<double>(value) * magnification +
            static_cast<double>(offset)) *
           toPoints;
  };
  answer.placed = true;
  answer.h = at(box.h, units.xOffset);
  answer.v = at(box.v + box.depth, units.yOffset);
  answer.height = at(box.height + box.depth, 0);
}

// The page of the chosen tag's lines for `line`, or why there is none.
SyncTexAnswer AnswerFor(const Search& search, const Units& units,
                        std::int32_t line) {
  SyncTexAnswer answer;
  const Candidate* chosen = Choose(search, answer);
  if (chosen == nullptr) return answer;
  const auto it = search.lines.find(chosen->tag);
  const std::string which = Quoted(search.query.source);
  if (it == search.lines.end() || it->second.lastLine < 0) {
    answer.outcome = SyncTexNoRecord;
    answer.detail = "no line of " + which + " has a record";
    return answer;
  }
  const NearAnswer near = PageNear(it->second, line);
  if (near.page.page == 0) {
    answer.outcome = SyncTexNoRecord;
    answer.detail = "no record of line " + std::to_string(line) + " of " +
                    which + " nor of the lines near it";
    return answer;
  }
  answer.page = near.page.page;
  PlaceAnswer(units, near.page.place, answer);
  // Records hold lines of at most INT32_MAX (ReadLink).
  answer.line = static_cast<std::int32_t>(near.line);
  answer.input = chosen->input;
  answer.outcome = SyncTexFound;
  return answer;
}

}  // namespace

std::string SyncTexFolderOf(const std::string& path, SyncTexNameRules rules) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSyncTexSeparator(path[i - 1], rules)) return path.substr(0, i - 1);
  }
  return std::string();
}

SyncTexAnswer FindSyncTexPage(const SyncTexByteSource& bytes,
                              const std::string& pdfFolder,
                              const std::string& source, std::int32_t line,
                              SyncTexNameRules rules) {
  SyncTexAnswer answer;
  if (RefuseQuery(source, line, answer)) return answer;
  Reader reader;
  reader.search.query = MakeSyncTexQuery(source, pdfFolder, rules);
  reader.windowLow = WindowLow(line);
  CheckWhole(reader, ReadLines(bytes, reader));
  if (!reader.damage.empty()) {
    answer.outcome = SyncTexDamaged;
    answer.detail = reader.damage;
    return answer;
  }
  return AnswerFor(reader.search, reader.units, line);
}

namespace {

gzFile OpenSyncTexFile(const std::string& path, int& error) {
  errno = 0;
  const int descriptor = platform::OpenForReading(path.c_str());
  // gzdopen fails only for want of memory; the descriptor then stays open
  // until the run, soon over, ends.
  gzFile file = descriptor < 0 ? nullptr : gzdopen(descriptor, "rb");
  error = errno;
  if (file != nullptr) gzbuffer(file, 128 * 1024);
  return file;
}

bool FileExists(const std::string& path) {
  int error = 0;
  gzFile file = OpenSyncTexFile(path, error);
  if (file == nullptr) return false;
  gzclose(file);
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
  if (answer.outcome != SyncTexFound) {
    answer.detail = file + ": " + answer.detail;
  }
  return answer;
}

}  // namespace

SyncTexAnswer FindPageForLine(const std::string& pdfPath,
                              const std::string& source, std::int32_t line,
                              SyncTexNameRules rules) {
  const std::size_t nameStart =
      pdfPath.size() -
      BaseName(pdfPath, rules == SyncTexNamesWindows ? "/\\" : "/").size();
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
