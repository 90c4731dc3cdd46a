#include "run.h"

#include <cstring>

#include "platform.h"

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Looks up and opens one path argument. False when the document is refused
// and the run must end.
bool OpenPathArgument(const char* pathArgument, const OpenRequest& request,
                      const Host& host, std::FILE* out) {
  if (std::strlen(pathArgument) > kMaxPathLength) {
    std::fprintf(out, "Path longer than %s characters, skipped: '%s'\n",
                 std::to_string(kMaxPathLength).c_str(), pathArgument);
    return true;
  }
  const std::string documentPath = pathArgument;
  char viewerPath[kPathBufferSize] = {};
  platform::FindAssociatedExecutable(documentPath.c_str(), viewerPath,
                                     sizeof viewerPath);
  viewerPath[sizeof viewerPath - 1] = '\0';
  if (viewerPath[0] == '\0') {
    std::fprintf(out, "'%s' not found or %s\n", documentPath.c_str(),
                 host.noViewer);
    return true;
  }
  if (!HasPdfExtension(documentPath)) {
    std::fprintf(out, "Not a PDF file: '%s'\n", documentPath.c_str());
    return false;
  }
  return host.openDocument(documentPath, viewerPath, request, out);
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

bool HasPdfExtension(const std::string& documentPath) {
  const std::size_t dot = documentPath.rfind('.');
  if (dot == std::string::npos) return false;
  static const char kExtension[] = ".pdf";
  if (documentPath.size() - dot != sizeof kExtension - 1) return false;
  for (std::size_t i = 0; i < sizeof kExtension - 1; ++i) {
    if (AsciiLower(documentPath[dot + i]) != kExtension[i]) return false;
  }
  return true;
}

int RunPdfJump(int argc, const char* const* argv, const Host& host,
               std::FILE* out) {
  OpenRequest request;
  const char* programName = argc > 0 && argv[0] ? argv[0] : "pdfjump";
  if (argc < 2) {
    PrintUsage(programName, out);
    return Finish(0, out);
  }
  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    if (argument[0] != '-') {
      if (!OpenPathArgument(argument, request, host, out)) {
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
        std::fprintf(out, "Destination longer than %s characters: refused\n",
                     std::to_string(kMaxDestinationLength).c_str());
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
