#include <cstring>

#include "opener.h"

namespace {

// Runs one path argument through identification, launch and, for Acrobat,
// the DDE commands. False when the document is refused and the run must end.
bool OpenDocument(const char* pathArgument, const OpenRequest& request,
                  ViewerRelease release, ViewerHost host, std::FILE* out) {
  IdentifiedDocument document;
  switch (IdentifyViewer(pathArgument, release, out, document, host)) {
    case NotFound:
      return true;
    case NotPdf:
      return false;
    case Identified:
      break;
  }
  const ViewerParameters parameters =
      BuildViewerParameters(document.viewer.family, request,
                            document.documentPath, document.viewerPath);
  if (parameters.kind == ParametersRefused) {
    std::fputs(parameters.text.c_str(), out);
    return false;
  }
  std::fputs(parameters.notice.c_str(), out);
  if (parameters.kind == ParametersArguments) {
    LaunchViewerWithArguments(parameters.program, parameters.arguments);
    return true;
  }
  LaunchViewer(document.viewerPath, parameters.kind == ParametersText
                                        ? parameters.text.c_str()
                                        : nullptr);
  if (document.viewer.family == ViewerAcrobat) {
    SendAcrobatCommands(document.documentPath, request,
                        document.viewer.ddeServiceName, out);
  }
  return true;
}

int Finish(int status, std::FILE* out) {
  std::fflush(out);
  return status;
}

}  // namespace

void PrintUsage(const char* programName, std::FILE* out) {
  std::fprintf(out, "usage:\t%s [options] [drive:]<pdfpath>\n", programName);
  std::fputs("options:\n", out);
  std::fputs(
      "\t-d destination (go to named dest. Surround in quotes if spaces "
      "embedded)\n",
      out);
  std::fputs("\t-p page : (go to page)\n", out);
}

bool ParsePageValue(const char* value, std::int32_t& page) {
  if (value[0] < '0' || value[0] > '9') return false;
  // Unsigned arithmetic wraps by definition; the result is then read as a
  // two's-complement 32-bit number.
  std::uint32_t number = 0;
  for (const char* digit = value; *digit >= '0' && *digit <= '9'; ++digit) {
    number = number * 10u + static_cast<std::uint32_t>(*digit - '0');
  }
  std::int64_t wide = number;
  if (wide > INT32_MAX) wide -= std::int64_t{1} << 32;
  page = static_cast<std::int32_t>(wide);
  return true;
}

int RunPdfJump(int argc, const char* const* argv, ViewerRelease release,
               std::FILE* out, ViewerHost host) {
  OpenRequest request;
  const char* programName = argc > 0 && argv[0] ? argv[0] : "pdfjump";
  if (argc < 2) {
    PrintUsage(programName, out);
    return Finish(0, out);
  }
  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    if (argument[0] != '-') {
      if (!OpenDocument(argument, request, release, host, out)) {
        return Finish(1, out);
      }
      continue;
    }
    if (index + 1 >= argc) {
      PrintUsage(programName, out);
      return Finish(0, out);
    }
    const char* value = argv[++index];
    if (argument[1] == 'd') {
      // A cut destination would open the document somewhere nobody asked.
      if (std::strlen(value) > kMaxDestinationLength) {
        std::fputs("Destination longer than 259 characters: refused\n", out);
        return Finish(1, out);
      }
      request.destination = value;
      std::fprintf(out, "Dest: %s\n", request.destination.c_str());
    } else if (argument[1] == 'p') {
      std::int32_t page = 0;
      if (ParsePageValue(value, page)) {
        request.pageNumber = page;
        request.pageText = value;
        std::fprintf(out, "Page: %ld\n", static_cast<long>(page));
      } else {
        std::fprintf(out, "Invalid Page: %s\n", value);
      }
    }
  }
  return Finish(0, out);
}
