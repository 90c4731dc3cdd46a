// The opener's shared types and its operations. Pure logic: no platform
// header is included here or by any file that implements these.
#ifndef PDFJUMP_OPENER_H
#define PDFJUMP_OPENER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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
  // POSIX desktops, told apart by the executable's base name.
  ViewerEvince = 4,  // also atril, which takes the same switches
  ViewerOkular = 5,
  ViewerZathura = 6,
  ViewerMuPdf = 7,
  ViewerXpdf = 8,
  ViewerQpdfview = 9,
  ViewerOtherPosix = 10,  // started with the document alone
};

// The system the program runs on: it picks the viewer table and the wording
// of the NotFound line. Only the program's entry point decides it.
enum ViewerHost {
  HostWindows,
  HostPosix,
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
  ParametersNone,       // Acrobat: started with no parameters
  ParametersText,       // text holds the viewer's parameters
  ParametersRefused,    // text holds the message to print; the run ends
  ParametersArguments,  // POSIX: program and arguments, each value whole
};

struct ViewerParameters {
  ParametersKind kind = ParametersNone;
  std::string text;
  // ParametersArguments: the full path of the program to start, and its
  // argument vector after the program's name.
  std::string program{};
  std::vector<std::string> arguments{};
  // A line to print before the viewer starts; the run goes on.
  std::string notice{};
};

// Runs the whole program on an argument vector and returns the exit status.
// Every line goes to `out`, which is flushed before this returns.
int RunPdfJump(int argc, const char* const* argv, ViewerRelease release,
               std::FILE* out, ViewerHost host = HostWindows);

void PrintUsage(const char* programName, std::FILE* out);

// The -p value rule: true when the value starts with an ASCII digit, and then
// `page` gets the leading digits read as a wrapping 32-bit number.
bool ParsePageValue(const char* value, std::int32_t& page);

IdentifyOutcome IdentifyViewer(const char* pathArgument, ViewerRelease release,
                               std::FILE* out, IdentifiedDocument& document,
                               ViewerHost host = HostWindows);
bool HasPdfExtension(const std::string& documentPath);
ViewerClass ClassifyViewerPath(const std::string& viewerPath,
                               ViewerRelease release,
                               ViewerHost host = HostWindows);
// The POSIX table: the family that the executable's base name names.
ViewerFamily ClassifyPosixViewer(const std::string& viewerPath);
// What follows the last '/': the name a POSIX viewer is known by.
std::string ViewerBaseName(const std::string& viewerPath);

// `viewerPath` matters to the POSIX families only: it is the program they
// start, and the place where a companion program is looked for.
ViewerParameters BuildViewerParameters(
    ViewerFamily family, const OpenRequest& request,
    const std::string& documentPath,
    const std::string& viewerPath = std::string());
// The argument vector for a POSIX family's viewer, or its refusal.
ViewerParameters BuildViewerArguments(ViewerFamily family,
                                      const OpenRequest& request,
                                      const std::string& documentPath,
                                      const std::string& viewerPath);
// Windows command-line form of one argument: unchanged when that is safe,
// otherwise quoted so that the viewer's argument parser gets it back whole.
std::string QuoteArgument(const std::string& value);
// The inside of a quoted stretch whose quotes the caller writes itself.
std::string EscapeInsideQuotes(const std::string& value);
// `parameters` is null for a launch with no parameters.
void LaunchViewer(const std::string& viewerPath, const char* parameters);
// Starts `program` with `arguments` after its name, then waits as above.
void LaunchViewerWithArguments(const std::string& program,
                               const std::vector<std::string>& arguments);

// The refusal message when the Acrobat commands for this document cannot be
// sent safely or whole; empty when they can.
std::string CheckAcrobatCommands(const std::string& documentPath,
                                 const OpenRequest& request);
void SendAcrobatCommands(const std::string& documentPath,
                         const OpenRequest& request, const char* ddeServiceName,
                         std::FILE* out);
void SendDdeExecute(const char* commandText, const char* serviceName);

#endif
