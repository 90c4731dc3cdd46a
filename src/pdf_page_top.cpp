#include "pdf_page_top.h"

#include <zlib.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "open_file.h"

namespace {

// Larger than any page: PDF's own limit is 14400 units a side, and a user
// unit may scale that.
constexpr double kMaxCoordinate = 1e7;

bool IsPdfSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' ||
         c == '\0';
}

void SkipSpace(std::string_view text, std::size_t& at) {
  while (at < text.size() && IsPdfSpace(text[at])) ++at;
}

// A PDF number: a sign, digits and at most one point; read by hand, as the
// C library's reading follows the locale's decimal point.
bool ReadPdfNumber(std::string_view text, std::size_t& at, double& value) {
  SkipSpace(text, at);
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  double whole = 0;
  double scale = 0;  // 0 before the point, then the place of each digit
  bool digit = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      digit = true;
      if (scale == 0) {
        whole = whole * 10 + (c - '0');
      } else {
        scale /= 10;
        whole += (c - '0') * scale;
      }
      if (whole >= kMaxCoordinate) return false;
    } else if (c == '.' && scale == 0) {
      scale = 1;
    } else {
      break;
    }
  }
  value = negative ? -whole : whole;
  return digit;
}

struct Tops {
  bool agree = true;
  bool found = false;
  double top = 0;
};

void Note(Tops& tops, double top) {
  if (tops.found && top != tops.top) tops.agree = false;
  tops.found = true;
  tops.top = top;
}

// Every "/MediaBox [x0 y0 x1 y1]" of `text`; any other value of the key
// (a reference, a damaged array) leaves the top unknown.
void NoteMediaBoxes(std::string_view text, Tops& tops) {
  static constexpr std::string_view kKey = "/MediaBox";
  for (std::size_t at = text.find(kKey);
       at != std::string_view::npos && tops.agree; at = text.find(kKey, at)) {
    at += kKey.size();
    if (at < text.size() &&
        (std::isalnum(static_cast<unsigned char>(text[at])) != 0)) {
      continue;  // a longer name
    }
    SkipSpace(text, at);
    double box[4];
    bool read = at < text.size() && text[at++] == '[';
    for (double& value : box) read = read && ReadPdfNumber(text, at, value);
    SkipSpace(text, at);
    if (!read || at >= text.size() || text[at] != ']') {
      tops.agree = false;
      return;
    }
    Note(tops, box[1] > box[3] ? box[1] : box[3]);
  }
}

// Inflates the stream whose data starts at `at`, within `budget` bytes.
bool Inflate(std::string_view text, std::size_t at, std::size_t& budget,
             std::string& out) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  std::vector<unsigned char> chunk(64 * 1024);
  stream.next_in =
      reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + at));
  stream.avail_in = static_cast<uInt>(text.size() - at);
  int code = Z_OK;
  while (code == Z_OK) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    code = inflate(&stream, Z_NO_FLUSH);
    const std::size_t made = chunk.size() - stream.avail_out;
    if (made > budget) {
      code = Z_MEM_ERROR;
      break;
    }
    budget -= made;
    out.append(reinterpret_cast<const char*>(chunk.data()), made);
  }
  inflateEnd(&stream);
  return code == Z_STREAM_END;
}

// Every object stream's boxes: its dictionary names /ObjStm, and its data
// follows the next "stream" keyword.
void NoteObjectStreams(std::string_view text, Tops& tops) {
  std::size_t budget = kPdfMaxInflatedBytes;
  for (std::size_t at = text.find("/ObjStm");
       at != std::string_view::npos && tops.agree;
       at = text.find("/ObjStm", at)) {
    const std::size_t keyword = text.find("stream", at);
    const std::size_t dictionaryEnd = text.find(">>", at);
    if (keyword == std::string_view::npos) break;
    std::size_t data = keyword + 6;
    if (data < text.size() && text[data] == '\r') ++data;
    if (data < text.size() && text[data] == '\n') ++data;
    // A predictor or a filter other than Flate would hide the boxes.
    const std::string_view dictionary = text.substr(at, keyword - at);
    std::string inflated;
    if (dictionaryEnd > keyword ||
        dictionary.find("/DecodeParms") != std::string_view::npos ||
        dictionary.find("/FlateDecode") == std::string_view::npos ||
        data >= text.size() || !Inflate(text, data, budget, inflated)) {
      tops.agree = false;
      return;
    }
    NoteMediaBoxes(inflated, tops);
    at = data;
  }
}

}  // namespace

std::optional<double> PdfPageTopOf(std::string_view pdf) {
  Tops tops;
  NoteMediaBoxes(pdf, tops);
  NoteObjectStreams(pdf, tops);
  if (!tops.agree || !tops.found) return std::nullopt;
  return tops.top;
}

std::optional<double> PdfPageTop(const std::string& pdfPath) {
  const int descriptor = platform::OpenForReading(pdfPath.c_str());
  if (descriptor < 0) return std::nullopt;
  // Read as it is: zlib passes a file that is not gzip through unchanged.
  gzFile file = gzdopen(descriptor, "rb");
  if (file == nullptr) return std::nullopt;
  std::string pdf;
  std::vector<char> chunk(256 * 1024);
  int count = 0;
  while ((count = gzread(file, chunk.data(),
                         static_cast<unsigned>(chunk.size()))) > 0) {
    if (pdf.size() + static_cast<std::size_t>(count) > kPdfMaxBytes) {
      count = -1;
      break;
    }
    pdf.append(chunk.data(), static_cast<std::size_t>(count));
  }
  gzclose(file);
  if (count < 0) return std::nullopt;
  return PdfPageTopOf(pdf);
}

bool MeasureFromPageBottom(const std::string& documentPath, LinePlace& place) {
  const std::optional<double> top = PdfPageTop(documentPath);
  if (!top) return false;
  place.fromBottom = true;
  place.pageTop = *top;
  return true;
}
