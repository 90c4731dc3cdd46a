// Where a document is to be shown, as the options ask for it.
#ifndef PDFJUMP_REQUEST_H
#define PDFJUMP_REQUEST_H

#include <cstdint>
#include <string>

// A source line whose page SyncTeX gives, as -s asks for it.
struct SourceLine {
  std::int32_t line = 0;  // > 0: a line is asked for
  std::string source;     // the source file as typed
};

struct OpenRequest {
  std::string destination;      // empty: none asked for
  std::int32_t pageNumber = 0;  // > 0: a page is asked for
  std::string pageText;         // the accepted -p value exactly as typed
  SourceLine sourceLine;        // the page from SyncTeX, instead of -p
};

#endif
