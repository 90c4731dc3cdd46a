#include "posix_viewers.h"

#include "file_url.h"
#include "platform_posix.h"

namespace {

struct PosixViewerRow {
  const char* baseName;
  PosixFamily family;
};

constexpr PosixViewerRow kPosixViewers[] = {
    {"evince", ViewerEvince},
    {"atril", ViewerEvince},
    {"okular", ViewerOkular},
    {"zathura", ViewerZathura},
    {"mupdf", ViewerMuPdf},
    {"mupdf-gl", ViewerMuPdf},
    {"mupdf-x11", ViewerMuPdf},
    {"xpdf", ViewerXpdf},
    {"xpdf.real", ViewerXpdf},
    {"qpdfview", ViewerQpdfview},
    {"firefox", ViewerBrowserPosix},
    {"firefox-esr", ViewerBrowserPosix},
    {"chromium", ViewerBrowserPosix},
    {"chromium-browser", ViewerBrowserPosix},
    {"google-chrome", ViewerBrowserPosix},
    {"google-chrome-stable", ViewerBrowserPosix},
    {"microsoft-edge", ViewerBrowserPosix},
    {"brave-browser", ViewerBrowserPosix},
};

ViewerArguments Arguments(const std::string& program,
                          std::vector<std::string> arguments) {
  ViewerArguments start;
  start.program = program;
  start.arguments = std::move(arguments);
  return start;
}

ViewerArguments Refusal(std::string message) {
  ViewerArguments refused;
  refused.refusal = std::move(message);
  return refused;
}

ViewerArguments NoDestination(const std::string& viewerPath) {
  return Refusal("Jump to destination not supported by " +
                 ViewerBaseName(viewerPath) + "\n");
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool AllDigits(const std::string& value) {
  if (value.empty()) return false;
  for (const char c : value) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// okular reads such a value after '#' as a page, not a name: digits, with a
// sign and blanks around them allowed.
bool OkularReadsAsPage(const std::string& value) {
  std::size_t begin = 0;
  std::size_t end = value.size();
  while (begin < end && IsBlank(value[begin])) ++begin;
  while (end > begin && IsBlank(value[end - 1])) --end;
  if (begin < end && (value[begin] == '+' || value[begin] == '-')) ++begin;
  return AllDigits(value.substr(begin, end - begin));
}

ViewerArguments PageNumberRefusal(const std::string& viewerPath,
                                  const std::string& documentPath) {
  return Refusal("Destination that reads as a page number cannot be sent to " +
                 ViewerBaseName(viewerPath) + ": '" + documentPath +
                 "' not opened\n");
}

// The program named `name` in the viewer's own directory, when it is there.
std::string Companion(const std::string& viewerPath, const char* name) {
  const std::size_t slash = viewerPath.rfind('/');
  const std::string path =
      (slash == std::string::npos ? std::string()
                                  : viewerPath.substr(0, slash + 1)) +
      name;
  return platform::IsExecutableFile(path.c_str()) ? path : std::string();
}

bool OpenDocument(const std::string& documentPath,
                  const std::string& viewerPath, const OpenRequest& request,
                  std::FILE* out) {
  const ViewerArguments start = BuildViewerArguments(
      ClassifyPosixViewer(viewerPath), request, documentPath, viewerPath);
  if (!start.refusal.empty()) {
    std::fputs(start.refusal.c_str(), out);
    return false;
  }
  std::fputs(start.notice.c_str(), out);
  LaunchViewerWithArguments(start.program, start.arguments);
  return true;
}

}  // namespace

const Host kPosixHost = {"no PDF viewer installed.", OpenDocument};

std::string ViewerBaseName(const std::string& viewerPath) {
  const std::size_t slash = viewerPath.rfind('/');
  return slash == std::string::npos ? viewerPath : viewerPath.substr(slash + 1);
}

PosixFamily ClassifyPosixViewer(const std::string& viewerPath) {
  const std::string name = ViewerBaseName(viewerPath);
  for (const PosixViewerRow& row : kPosixViewers) {
    if (name == row.baseName) return row.family;
  }
  return ViewerOtherPosix;
}

ViewerArguments BuildViewerArguments(PosixFamily family,
                                     const OpenRequest& request,
                                     const std::string& documentPath,
                                     const std::string& viewerPath) {
  // A page wins over a destination, as on Windows. These viewers read the
  // page as a plain integer, so it goes in as the number, not as typed.
  const bool page = request.pageNumber > 0;
  const bool destination = !page && !request.destination.empty();
  const std::string number = std::to_string(request.pageNumber);
  const std::string& name = request.destination;
  switch (family) {
    case ViewerEvince:
      // -p would be a page label; -i is the index.
      if (page) return Arguments(viewerPath, {"-i", number, documentPath});
      if (destination) return Arguments(viewerPath, {"-n", name, documentPath});
      break;
    case ViewerOkular:
      if (page) return Arguments(viewerPath, {"-p", number, documentPath});
      if (destination) {
        // okular splits the argument at its last '#'.
        if (name.find('#') != std::string::npos) {
          return Refusal("Destination with '#' cannot be sent to okular: '" +
                         documentPath + "' not opened\n");
        }
        if (OkularReadsAsPage(name)) {
          return PageNumberRefusal(viewerPath, documentPath);
        }
        return Arguments(viewerPath, {documentPath + "#" + name});
      }
      break;
    case ViewerZathura:
      if (page) return Arguments(viewerPath, {"-P", number, documentPath});
      if (destination) return NoDestination(viewerPath);
      break;
    case ViewerMuPdf:
      if (page) return Arguments(viewerPath, {documentPath, number});
      if (destination) {
        // Only the OpenGL build takes a name; the X11 one reads a page.
        const std::string program = ViewerBaseName(viewerPath) == "mupdf-gl"
                                        ? viewerPath
                                        : Companion(viewerPath, "mupdf-gl");
        if (program.empty()) return NoDestination(viewerPath);
        // mupdf-gl takes a value of digits alone for a page.
        if (AllDigits(name)) return PageNumberRefusal(program, documentPath);
        return Arguments(program, {documentPath, name});
      }
      break;
    case ViewerXpdf:
      if (page) return Arguments(viewerPath, {documentPath, number});
      if (destination) {
        // Debian's xpdf is a shell wrapper that splits the value at blanks;
        // the program behind it takes it whole. Elsewhere xpdf is the program.
        std::string program = ViewerBaseName(viewerPath) == "xpdf.real"
                                  ? viewerPath
                                  : Companion(viewerPath, "xpdf.real");
        if (program.empty()) program = viewerPath;
        return Arguments(program, {documentPath, "+" + name});
      }
      break;
    case ViewerQpdfview:
      if (page) return Arguments(viewerPath, {documentPath + "#" + number});
      if (destination) return NoDestination(viewerPath);
      break;
    case ViewerBrowserPosix: {
      const std::string absolute = platform::AbsolutePath(documentPath.c_str());
      if (absolute.empty() || absolute[0] != '/') {
        return Refusal("No absolute path for '" + documentPath +
                       "': not opened\n");
      }
      return Arguments(viewerPath, {FileUrl("", absolute, request)});
    }
    case ViewerOtherPosix: {
      ViewerArguments start = Arguments(viewerPath, {documentPath});
      if (page || destination) {
        start.notice = "Jump to page or destination not supported by " +
                       ViewerBaseName(viewerPath) + ": opening '" +
                       documentPath + "' only\n";
      }
      return start;
    }
  }
  return Arguments(viewerPath, {documentPath});
}

void LaunchViewerWithArguments(const std::string& program,
                               const std::vector<std::string>& arguments) {
  std::vector<const char*> argv;
  argv.push_back(program.c_str());
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const platform::ProcessHandle process =
      platform::StartViewerWithArguments(argv.data());
  if (process == 0) return;
  platform::WaitForProcess(process, kLaunchWaitMs);
}
