// The run: the request that options build, the walk over the arguments and
// the association lookup. Pure logic; each platform's viewers plug in as a
// Host, which only the program's entry point chooses.
#ifndef PDFJUMP_RUN_H
#define PDFJUMP_RUN_H

#include <cstdint>
#include <cstdio>
#include <string>

// Buffer sizes including the terminating NUL.
constexpr std::size_t kPathBufferSize = 260;     // paths and the destination
constexpr std::size_t kCommandBufferSize = 520;  // viewer parameters, DDE texts
constexpr std::size_t kMaxPathLength = kPathBufferSize - 1;
constexpr std::size_t kMaxDestinationLength = kPathBufferSize - 1;
constexpr std::size_t kMaxCommandLength = kCommandBufferSize - 1;

constexpr unsigned kLaunchWaitMs = 3000;

struct OpenRequest {
  std::string destination;      // empty: none asked for
  std::int32_t pageNumber = 0;  // > 0: a page is asked for
  std::string pageText;         // the accepted -p value exactly as typed
};

// How one platform opens documents.
struct Host {
  // Follows "'PATH' not found or " when a document has no viewer.
  const char* noViewer;
  // Opens a document that the association gave `viewerPath` for (the
  // platform's answer: a program, or a desktop entry). False when the
  // document is refused and the run must end.
  bool (*openDocument)(const std::string& documentPath,
                       const std::string& viewerPath,
                       const OpenRequest& request, std::FILE* out);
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

#endif
