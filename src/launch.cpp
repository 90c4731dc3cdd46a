#include "opener.h"
#include "platform.h"

namespace {

bool NeedsQuotes(const std::string& value) {
  return value.empty() || value.find_first_of(" \t\"\n\v") != std::string::npos;
}

ViewerParameters Refusal(std::string message) {
  return ViewerParameters{ParametersRefused, std::move(message)};
}

std::string QuotedPath(const std::string& documentPath) {
  return " \"" + EscapeInsideQuotes(documentPath) + "\"";
}

}  // namespace

std::string EscapeInsideQuotes(const std::string& value) {
  std::string escaped;
  std::size_t backslashes = 0;
  for (const char c : value) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each must be doubled and
    // the quote itself escaped.
    if (c == '"') {
      escaped.append(2 * backslashes + 1, '\\');
    } else {
      escaped.append(backslashes, '\\');
    }
    escaped += c;
    backslashes = 0;
  }
  // The closing quote follows: double the trailing run so it stays literal.
  escaped.append(2 * backslashes, '\\');
  return escaped;
}

std::string QuoteArgument(const std::string& value) {
  if (!NeedsQuotes(value)) return value;
  return "\"" + EscapeInsideQuotes(value) + "\"";
}

ViewerParameters BuildViewerParameters(ViewerFamily family,
                                       const OpenRequest& request,
                                       const std::string& documentPath,
                                       const std::string& viewerPath) {
  const bool page = request.pageNumber > 0;
  const bool destination = !request.destination.empty();
  std::string text;
  switch (family) {
    case ViewerAcrobat: {
      std::string refusal = CheckAcrobatCommands(documentPath, request);
      if (!refusal.empty()) return Refusal(std::move(refusal));
      return ViewerParameters{};
    }
    case ViewerSumatra:
      text = "-reuse-instance ";
      if (page) {
        text += "-page " + QuoteArgument(request.pageText);
      } else if (destination) {
        text += "-nameddest " + QuoteArgument(request.destination);
      }
      text += QuotedPath(documentPath);
      break;
    case ViewerFoxit:
      text = QuotedPath(documentPath);
      if (page) {
        text += " -n " + QuoteArgument(request.pageText);
      } else if (destination) {
        return Refusal("Jump to destination not supported by Foxit Reader\n");
      }
      break;
    case ViewerXChange:
      if (page) {
        text = " /A \"page=" + EscapeInsideQuotes(request.pageText) + "\" ";
      } else if (destination) {
        return Refusal("Jump to destination not supported by XChangeViewer\n");
      }
      text += QuotedPath(documentPath);
      break;
    case ViewerEvince:
    case ViewerOkular:
    case ViewerZathura:
    case ViewerMuPdf:
    case ViewerXpdf:
    case ViewerQpdfview:
    case ViewerOtherPosix:
      return BuildViewerArguments(family, request, documentPath, viewerPath);
  }
  if (text.size() > kMaxCommandLength) {
    return Refusal("Viewer parameters longer than 519 characters: '" +
                   documentPath + "' not opened\n");
  }
  return ViewerParameters{ParametersText, std::move(text)};
}

void LaunchViewer(const std::string& viewerPath, const char* parameters) {
  const platform::ProcessHandle process =
      platform::StartViewer(viewerPath.c_str(), parameters);
  if (process == 0) return;
  platform::WaitForProcess(process, kLaunchWaitMs);
  platform::CloseProcess(process);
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
  platform::CloseProcess(process);
}
