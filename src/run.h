// The run: the request that options build, the walk over the arguments and
// the association lookup. Pure logic; each platform's viewers plug in as a
// Host, which only the program's entry point chooses.
#ifndef PDFJUMP_RUN_H
#define PDFJUMP_RUN_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "synctex.h"

// Limits in characters (CountCharacters), not in bytes: a name's length
// does not depend on its script.
constexpr std::size_t kMaxPathLength = 259;         // paths
constexpr std::size_t kMaxDestinationLength = 259;  // -d values
constexpr std::size_t kMaxCommandLength = 519;  // viewer parameters, DDE texts

constexpr unsigned kLaunchWaitMs = 3000;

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

// How one platform opens documents.
struct Host {
  // Follows "'PATH' not found or " when a document has no viewer.
  const char* noViewer;
  // How a -s source name matches the names SyncTeX recorded.
  SyncTexNameRules sourceNames;
  // Opens a document that the association gave `viewerPath` for (the
  // platform's answer: a program, or a desktop entry). False when the
  // document is refused and the run must end.
  bool (*openDocument)(const std::string& documentPath,
                       const std::string& viewerPath,
                       const OpenRequest& request, std::FILE* out);
  // Asks the viewer that the association gave to let go of a document, so
  // that it can be written again; never starts one. False when the document
  // is refused and the run must end.
  bool (*closeDocument)(const std::string& documentPath,
                        const std::string& viewerPath, std::FILE* out);
};

// Runs the whole program on an argument vector and returns the exit status.
// Every line goes to `out`, which is flushed before this returns.
int RunPdfJump(int argc, const char* const* argv, const Host& host,
               std::FILE* out);

void PrintUsage(const char* programName, std::FILE* out);

// The -p value rule: true when the value starts with an ASCII digit, and then
// `page` gets the leading digits read as a wrapping 32-bit number.
bool ParsePageValue(const char* value, std::int32_t& page);

bool HasPdfExtension(const std::string& documentPath);

// The characters of UTF-8 text, as the limits count them; in bytes that are
// not UTF-8, each byte that is no continuation byte counts as one.
std::size_t CountCharacters(const std::string& text);

// The -s value rule: LINE:SOURCE or LINE:COLUMN:SOURCE, LINE and COLUMN
// decimal digits, LINE from 1 to INT32_MAX, SOURCE not empty. The column is
// read and dropped.
bool ParseSourceLine(const std::string& value, SourceLine& sourceLine);

#endif
