#include "pdf_page_top.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <optional>
#include <string>

#include "fake_platform.h"

namespace {

std::string Deflated(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(&out[0]), &size,
                     reinterpret_cast<const Bytef*>(text.data()),
                     static_cast<uLong>(text.size())),
            Z_OK);
  out.resize(size);
  return out;
}

// An object stream as pdfTeX writes one, holding `objects`.
std::string ObjectStream(const std::string& objects,
                         const std::string& extra = "") {
  const std::string data = Deflated(objects);
  return "7 0 obj\n<< /Type /ObjStm /N 2 /First 10 /Length " +
         std::to_string(data.size()) + extra +
         " /Filter /FlateDecode >>\nstream\n" + data + "\nendstream\nendobj\n";
}

const char kPage[] = "<< /Type /Page /MediaBox [0 0 612 792] >>";

struct TopCase {
  const char* what;
  std::string pdf;
  std::optional<double> top;
};

TEST(PdfPageTop, TheTopWhenEveryMediaBoxAgrees) {
  const TopCase cases[] = {
      {"one page", std::string("%PDF-1.4\n") + kPage, 792},
      {"each page its own, alike",
       std::string("%PDF-1.4\n") + kPage + "\n" + kPage, 792},
      {"the page tree's and a page's",
       "<< /Type /Pages /MediaBox[0 0 595.28 841.89]>> << /MediaBox "
       "[ 0 0 595.28 841.89 ] >>",
       841.89},
      {"its upper edge, whichever corner comes first",
       "<< /MediaBox [0 800.5 612 -10] >>", 800.5},
      {"in an object stream", "%PDF-1.5\n" + ObjectStream(kPage), 792},
      {"plain and in an object stream, alike",
       std::string(kPage) + ObjectStream(kPage), 792},
      // Pages of other sizes: which page has which is not worked out.
      {"two sizes", std::string(kPage) + "<< /MediaBox [0 0 612 1008] >>",
       std::nullopt},
      {"two sizes, one in an object stream",
       std::string(kPage) + ObjectStream("<< /MediaBox [0 0 612 1008] >>"),
       std::nullopt},
      {"no MediaBox", "%PDF-1.4\n<< /Type /Page >>", std::nullopt},
      {"a reference", "<< /MediaBox 12 0 R >>", std::nullopt},
      {"three numbers", "<< /MediaBox [0 0 612] >>", std::nullopt},
      {"not a number", "<< /MediaBox [0 0 612 7x2] >>", std::nullopt},
      {"cut short", "<< /MediaBox [0 0 612 79", std::nullopt},
      {"past any page", "<< /MediaBox [0 0 612 99999999] >>", std::nullopt},
      {"a longer name is another key",
       std::string(kPage) + "<< /MediaBoxes [0 0 1 1] >>", 792},
      // What an object stream holds unread could be any box.
      {"an object stream with a predictor",
       std::string(kPage) + ObjectStream(kPage, " /DecodeParms << >>"),
       std::nullopt},
      {"an object stream cut short",
       std::string(kPage) +
           ObjectStream(kPage).substr(0, ObjectStream(kPage).size() - 30),
       std::nullopt},
      {"an object stream that is not Flate",
       std::string(kPage) +
           "<< /Type /ObjStm /Filter /LZWDecode >>\nstream\nxyz\nendstream",
       std::nullopt},
  };
  for (const TopCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PdfPageTopOf(c.pdf), c.top);
  }
}

// A document cut anywhere, or with any byte changed, gives its one top or
// none: never another value, and never a read past what it was given (the
// sanitizers' build runs this too).
TEST(PdfPageTop, ADamagedDocumentNeverGivesAnotherTop) {
  const std::string whole = std::string("%PDF-1.5\n") + kPage +
                            ObjectStream(kPage) + "\n" + kPage + "\n%%EOF\n";
  ASSERT_EQ(PdfPageTopOf(whole), 792);
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const std::string cut = whole.substr(0, size);
    // Its own buffer, so that a read past the end is caught under ASan.
    const std::optional<double> top = PdfPageTopOf(cut);
    if (top) {
      EXPECT_EQ(*top, 792) << "cut at " << size;
    }
  }
  for (std::size_t at = 0; at < whole.size(); ++at) {
    for (const char byte : {'\0', '9', ']', '/', '\xff'}) {
      std::string changed = whole;
      changed[at] = byte;
      const std::optional<double> top = PdfPageTopOf(changed);
      // One byte reaches one box at most, and the other two still agree.
      if (top) {
        EXPECT_EQ(*top, 792) << "changed at " << at;
      }
    }
  }
}

TEST(PdfPageTop, ReadsTheFileAndMeasuresAPlaceFromTheBottom) {
  const std::string folder = fake::MakeTestFolder("top");
  ASSERT_FALSE(folder.empty());
  const std::string pdf = folder + "/a.pdf";
  ASSERT_TRUE(fake::WriteFile(pdf, "%PDF-1.5\n" + ObjectStream(kPage)));
  EXPECT_EQ(PdfPageTop(pdf), 792);
  LinePlace place{true, 72, 100, false, 0};
  EXPECT_TRUE(MeasureFromPageBottom(pdf, place));
  EXPECT_TRUE(place.fromBottom);
  EXPECT_EQ(place.pageTop, 792);
  std::remove(pdf.c_str());
  place = LinePlace{true, 72, 100, false, 0};
  EXPECT_EQ(PdfPageTop(pdf), std::nullopt);
  EXPECT_FALSE(MeasureFromPageBottom(pdf, place));
  EXPECT_FALSE(place.fromBottom);
  fake::RemoveTestFolder(folder);
}

}  // namespace
