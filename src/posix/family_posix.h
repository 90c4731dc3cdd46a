// The POSIX viewer families, for the files that tell them apart: each one's
// row and functions are in viewers_posix.cpp.
#ifndef PDFJUMP_FAMILY_POSIX_H
#define PDFJUMP_FAMILY_POSIX_H

namespace posix {

enum ViewerFamily {
  ViewerEvince,  // also atril and xreader, which take the same switches
  ViewerOkular,
  ViewerZathura,
  ViewerMuPdf,
  ViewerXpdf,
  ViewerQpdfview,
  ViewerPapers,  // GNOME Papers: a window per call, nothing on the bus
  ViewerSioyek,
  ViewerBrowser,  // started with the document's file: URL
  ViewerOther,    // not driven: opened through its desktop entry
};

constexpr int kFamilyCount = ViewerOther + 1;

}  // namespace posix

#endif
