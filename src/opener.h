// The opener's shared types and its operations. Pure logic: no platform
// header is included here or by any file that implements these.
#ifndef PDFJUMP_OPENER_H
#define PDFJUMP_OPENER_H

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
constexpr unsigned kDdeTimeoutMs = 10000;

struct OpenRequest {
  std::string destination;      // empty: none asked for
  std::int32_t pageNumber = 0;  // > 0: a page is asked for
  std::string pageText;         // the accepted -p value exactly as typed
};

enum ViewerFamily {
  ViewerAcrobat = 0,
  ViewerSumatra = 1,
  ViewerFoxit = 2,
  ViewerXChange = 3,
};

// The earlier release lacks the "Reader 11.0" row of the viewer table.
enum ViewerRelease {
  ReleaseCurrent,
  ReleaseEarlier,
};

enum IdentifyOutcome {
  Identified,
  NotFound,
  NotPdf,
};

struct ViewerClass {
  ViewerFamily family = ViewerAcrobat;
  const char* ddeServiceName = "acroview";
};

// What identification yields for one path argument; valid until the next.
struct IdentifiedDocument {
  std::string documentPath;
  std::string viewerPath;
  ViewerClass viewer;
};

enum ParametersKind {
  ParametersNone,     // Acrobat: started with no parameters
  ParametersText,     // text holds the viewer's parameters
  ParametersRefused,  // text holds the message to print; the run ends
};

struct ViewerParameters {
  ParametersKind kind = ParametersNone;
  std::string text;
};

// Runs the whole program on an argument vector and returns the exit status.
// Every line goes to `out`, which is flushed before this returns.
int RunPdfJump(int argc, const char* const* argv, ViewerRelease release,
               std::FILE* out);

void PrintUsage(const char* programName, std::FILE* out);

// The -p value rule: true when the value starts with an ASCII digit, and then
// `page` gets the leading digits read as a wrapping 32-bit number.
bool ParsePageValue(const char* value, std::int32_t& page);

IdentifyOutcome IdentifyViewer(const char* pathArgument, ViewerRelease release,
                               std::FILE* out, IdentifiedDocument& document);
bool HasPdfExtension(const std::string& documentPath);
ViewerClass ClassifyViewerPath(const std::string& viewerPath,
                               ViewerRelease release);

ViewerParameters BuildViewerParameters(ViewerFamily family,
                                       const OpenRequest& request,
                                       const std::string& documentPath);
// Windows command-line form of one argument: unchanged when that is safe,
// otherwise quoted so that the viewer's argument parser gets it back whole.
std::string QuoteArgument(const std::string& value);
// The inside of a quoted stretch whose quotes the caller writes itself.
std::string EscapeInsideQuotes(const std::string& value);
// `parameters` is null for a launch with no parameters.
void LaunchViewer(const std::string& viewerPath, const char* parameters);

// The refusal message when the Acrobat commands for this document cannot be
// sent safely or whole; empty when they can.
std::string CheckAcrobatCommands(const std::string& documentPath,
                                 const OpenRequest& request);
void SendAcrobatCommands(const std::string& documentPath,
                         const OpenRequest& request, const char* ddeServiceName,
                         std::FILE* out);
void SendDdeExecute(const char* commandText, const char* serviceName);

#endif
