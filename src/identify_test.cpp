#include <gtest/gtest.h>

#include <cstring>

#include "fake_platform.h"
#include "opener.h"

namespace {

struct ExtensionCase {
  const char* path;
  bool pdf;
};

TEST(HasPdfExtension, OnlyAFinalDotPdfInAnyAsciiCase) {
  const ExtensionCase cases[] = {
      {"a.pdf", true},
      {"A.PDF", true},
      {"a.Pdf", true},
      {"C:\\dir.x\\a.pDf", true},
      {".pdf", true},
      {"a.txt", false},
      {"a", false},
      {"dir.pdf\\file", false},
      {"C:\\my.docs\\file", false},
      {"a.", false},
      {"a.pdf.bak", false},
      {"a.pdf ", false},
      {"a.pd", false},
      {"a.pdfx", false},
      {"a.pdf\\", false},
      {"", false},
  };
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(HasPdfExtension(c.path), c.pdf);
  }
}

struct ClassifyCase {
  const char* viewerPath;
  ViewerFamily family;
  const char* service;
  ViewerFamily earlierFamily;
  const char* earlierService;
};

TEST(ClassifyViewerPath, FirstMatchingRowOfEachRelease) {
  const ClassifyCase cases[] = {
      {"C:\\Program Files\\SumatraPDF\\SumatraPDF.exe", ViewerSumatra,
       "acroview", ViewerSumatra, "acroview"},
      {"C:\\SUMATRA\\viewer.exe", ViewerSumatra, "acroview", ViewerSumatra,
       "acroview"},
      {"C:\\Sumatra\\Foxit Reader.exe", ViewerSumatra, "acroview",
       ViewerSumatra, "acroview"},
      {"C:\\Foxit Software\\Foxit Reader\\FoxitReader.exe", ViewerFoxit,
       "acroview", ViewerFoxit, "acroview"},
      {"C:\\FOXIT\\fr.exe", ViewerFoxit, "acroview", ViewerFoxit, "acroview"},
      {"C:\\Tracker\\PDFXCview.exe", ViewerXChange, "acroview", ViewerXChange,
       "acroview"},
      {"C:\\Adobe\\Reader 10.0\\PDFXC.exe", ViewerXChange, "acroview",
       ViewerXChange, "acroview"},
      {"C:\\Adobe\\Reader 10.0\\Reader\\AcroRd32.exe", ViewerAcrobat,
       "acroviewR10", ViewerAcrobat, "acroviewR10"},
      {"C:\\Adobe\\Reader 11.0\\Reader\\AcroRd32.exe", ViewerAcrobat,
       "acroviewR11", ViewerAcrobat, "acroview"},
      {"C:\\Reader 11.0\\Reader 10.0\\AcroRd32.exe", ViewerAcrobat,
       "acroviewR10", ViewerAcrobat, "acroviewR10"},
      {"C:\\Adobe\\Reader 9.0\\AcroRd32.exe", ViewerAcrobat, "acroview",
       ViewerAcrobat, "acroview"},
      {"C:\\Adobe\\reader 10.0\\AcroRd32.exe", ViewerAcrobat, "acroview",
       ViewerAcrobat, "acroview"},
      {"C:\\sumatrapdf\\sumatrapdf.exe", ViewerAcrobat, "acroview",
       ViewerAcrobat, "acroview"},
      {"C:\\foxit\\foxitreader.exe", ViewerAcrobat, "acroview", ViewerAcrobat,
       "acroview"},
      {"C:\\PDFXchange\\PDFXcview.exe", ViewerAcrobat, "acroview",
       ViewerAcrobat, "acroview"},
      {"C:\\Program Files\\Acrobat\\Acrobat.exe", ViewerAcrobat, "acroview",
       ViewerAcrobat, "acroview"},
      {"", ViewerAcrobat, "acroview", ViewerAcrobat, "acroview"},
  };
  for (const ClassifyCase& c : cases) {
    SCOPED_TRACE(c.viewerPath);
    const ViewerClass current =
        ClassifyViewerPath(c.viewerPath, ReleaseCurrent);
    EXPECT_EQ(current.family, c.family);
    EXPECT_STREQ(current.ddeServiceName, c.service);
    const ViewerClass earlier =
        ClassifyViewerPath(c.viewerPath, ReleaseEarlier);
    EXPECT_EQ(earlier.family, c.earlierFamily);
    EXPECT_STREQ(earlier.ddeServiceName, c.earlierService);
  }
}

TEST(IdentifyViewer, LooksUpBeforeTestingTheExtension) {
  fake::Reset();
  fake::State().associations["notes.txt"] = "C:\\windows\\notepad.exe";
  fake::State().associations["A.PDF"] = "C:\\Foxit\\Foxit Reader.exe";
  fake::State().associations["b.pdf"] = "C:\\Acro\\Acrobat.exe";
  struct Case {
    const char* path;
    IdentifyOutcome outcome;
    const char* output;
    ViewerFamily family;
  } cases[] = {
      {"nothing.txt", NotFound,
       "'nothing.txt' not found or Adobe Acrobat or Reader not installed.\n",
       ViewerAcrobat},
      {"notes.txt", NotPdf, "Not a PDF file: 'notes.txt'\n", ViewerAcrobat},
      {"A.PDF", Identified, "", ViewerFoxit},
      // Nothing of the previous path's classification carries over.
      {"b.pdf", Identified, "", ViewerAcrobat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::FILE* out = std::tmpfile();
    IdentifiedDocument document;
    document.viewer = ViewerClass{ViewerSumatra, "stale"};
    EXPECT_EQ(IdentifyViewer(c.path, ReleaseCurrent, out, document), c.outcome);
    std::rewind(out);
    char printed[200] = {};
    const std::size_t got = std::fread(printed, 1, sizeof printed - 1, out);
    std::fclose(out);
    EXPECT_EQ(std::string(printed, got), c.output);
    if (c.outcome == Identified) {
      EXPECT_EQ(document.documentPath, c.path);
      EXPECT_EQ(document.viewerPath, fake::State().associations[c.path]);
      EXPECT_EQ(document.viewer.family, c.family);
    }
  }
  // The lookup gets a zeroed buffer every time.
  for (const std::string& call : fake::State().calls) {
    EXPECT_NE(call, "result buffer not zeroed");
  }
}

}  // namespace
