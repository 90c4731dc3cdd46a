// What a Windows viewer is, once classified: its family, the release of the
// viewer table it was found in, and what its table row says of it. Only
// names and values: the table itself is viewers_win32.cpp.
#ifndef PDFJUMP_VIEWER_CLASS_WIN32_H
#define PDFJUMP_VIEWER_CLASS_WIN32_H

namespace win32 {

// A new family is an enumerator here, its rows and its Family in
// viewers_win32.cpp; every switch over the families (FamilyOf, the fuzz
// model's) then names the one case still missing.
enum ViewerFamily {
  ViewerAcrobat,
  ViewerSumatra,
  ViewerFoxit,
  ViewerXChange,
  ViewerSioyek,
  ViewerBrowser,  // started with the document's file: URL
};

constexpr int kFamilyCount = ViewerBrowser + 1;

// The earlier release lacks the "Reader 11.0" row of the viewer table.
enum ViewerRelease {
  ReleaseCurrent,
  ReleaseEarlier,
};

// What -c can ask of a viewer.
enum ClosingKind {
  ClosingByDde,       // Acrobat's commands let go of the document
  ClosingNotLocked,   // the viewer never keeps a document from being written
  ClosingNotOffered,  // the viewer cannot be told to close a document
};

struct ViewerClass {
  ViewerFamily family = ViewerAcrobat;
  const char* ddeServiceName = "acroview";
  const char* name = "Acrobat or Reader";  // as the lines name it
  ClosingKind closing = ClosingByDde;
  // Whether only this viewer registers ddeServiceName, so that a server
  // answering on it is the viewer itself; not so for the shared "acroview".
  bool ownService = false;
};

}  // namespace win32

#endif
