#include "acrobat_dde_win32.h"

#include "command_line_win32.h"
#include "messages.h"
#include "platform_win32.h"
#include "text.h"

namespace win32 {

namespace {

bool WantsNamedDestination(const OpenRequest& request) {
  return request.pageNumber <= 0 && !request.destination.empty();
}

std::string DocOpenText(const std::string& documentPath) {
  return "[DocOpen(\"" + documentPath + "\")]";
}

std::string FileOpenText(const std::string& documentPath) {
  return "[FileOpen(\"" + documentPath + "\")]";
}

std::string DocCloseText(const std::string& documentPath) {
  return "[DocClose(\"" + documentPath + "\")]";
}

std::string DocGoToText(const std::string& documentPath, std::int32_t page) {
  return "[DocGoTo(\"" + documentPath + "\"," + std::to_string(page - 1) + ")]";
}

std::string DocGoToNameDestText(const std::string& documentPath,
                                const std::string& destination) {
  return "[DocGoToNameDest(\"" + documentPath + "\",\"" + destination + "\")]";
}

// Acrobat's commands go as CF_TEXT, read in the system's ANSI code page: a
// character without a form there would arrive as another one, naming
// another file.
bool HasAnsiForm(const std::string& text) {
  std::string ansi;
  return platform::ToAnsiCodePage(text, ansi);
}

std::string OutsideCodePage(const char* what, const std::string& documentPath,
                            const char* notDone) {
  return CannotBeSent(
      std::string("Character outside the ANSI code page in ") + what, "Acrobat",
      documentPath, notDone);
}

std::string QuoteIn(const char* what, const std::string& documentPath,
                    const char* notDone) {
  return CannotBeSent(std::string("Double quote in ") + what, "Acrobat",
                      documentPath, notDone);
}

// A jump lets the viewer come forward with the document, unless -g keeps
// the keyboard where it is.
DdeForeground ForegroundFor(const OpenRequest& request) {
  return request.background ? DdeKeepsForeground : DdeGivesForeground;
}

// False when the command found no server.
bool SendCommand(const std::string& text, const DdeAddress& address,
                 const StartedViewer& viewer, DdeForeground foreground,
                 std::FILE* out) {
  // Never sent in part; the caller has refused such documents already.
  if (CountCharacters(text) > kMaxCommandLength) return false;
  std::fprintf(out, "cmd: %s\n", text.c_str());
  return SendDdeExecute(text, address, viewer, DdeTextAnsi, foreground) !=
         DdeNoServer;
}

}  // namespace

std::optional<std::string> AcrobatOpenRefusal(const std::string& documentPath,
                                              const OpenRequest& request) {
  // The command syntax has no escape for a quote: one would end the quoted
  // parameter and let the rest of the text run as further commands.
  if (documentPath.find('"') != std::string::npos) {
    return QuoteIn("path", documentPath, "opened");
  }
  if (!HasAnsiForm(documentPath)) {
    return OutsideCodePage("path", documentPath, "opened");
  }
  if (!WantsNamedDestination(request)) return std::nullopt;
  if (request.destination.find('"') != std::string::npos) {
    return QuoteIn("destination", documentPath, "opened");
  }
  if (!HasAnsiForm(request.destination)) {
    return OutsideCodePage("destination", documentPath, "opened");
  }
  if (CountCharacters(DocGoToNameDestText(documentPath, request.destination)) >
      kMaxCommandLength) {
    return "Acrobat command longer than " + std::to_string(kMaxCommandLength) +
           " characters: '" + documentPath + "' not opened\n";
  }
  return std::nullopt;
}

namespace {

// The commands after DocOpen, to a server that is up by now, and the line
// when any command went unanswered.
void SendRestOfCommands(const std::string& documentPath,
                        const OpenRequest& request, const DdeAddress& address,
                        bool answered, std::FILE* out) {
  const StartedViewer none;
  const char* notShown = " not shown\n";
  if (request.pageNumber > 0) {
    answered = SendCommand(DocGoToText(documentPath, request.pageNumber),
                           address, none, ForegroundFor(request), out) &&
               answered;
    notShown = " not shown at the page\n";
  } else if (WantsNamedDestination(request)) {
    answered =
        SendCommand(DocGoToNameDestText(documentPath, request.destination),
                    address, none, ForegroundFor(request), out) &&
        answered;
    notShown = " not shown at the destination\n";
  }
  if (answered) return;
  std::fputs(("No answer from DDE service '" + address.service + "': '" +
              documentPath + "'" + notShown)
                 .c_str(),
             out);
}

}  // namespace

void SendAcrobatCommands(const std::string& documentPath,
                         const OpenRequest& request, const DdeAddress& address,
                         const StartedViewer& viewer, std::FILE* out) {
  // Only the first connect after the launch waits for the server.
  const bool answered = SendCommand(DocOpenText(documentPath), address, viewer,
                                    ForegroundFor(request), out);
  SendRestOfCommands(documentPath, request, address, answered, out);
}

bool SendAcrobatCommandsToRunning(const std::string& documentPath,
                                  const OpenRequest& request,
                                  const DdeAddress& address, std::FILE* out) {
  const std::string first = DocOpenText(documentPath);
  if (CountCharacters(first) > kMaxCommandLength) return false;
  // Echoed only once a server answers, so that a run that starts the viewer
  // after all prints each command once.
  if (SendDdeExecute(first, address, StartedViewer{}, DdeTextAnsi,
                     ForegroundFor(request), out) == DdeNoServer) {
    return false;
  }
  SendRestOfCommands(documentPath, request, address, true, out);
  return true;
}

std::optional<std::string> AcrobatCloseRefusal(const std::string& documentPath,
                                               const std::string& fullPath) {
  if (fullPath.find('"') != std::string::npos) {
    return QuoteIn("path", documentPath, "closed");
  }
  if (!HasAnsiForm(fullPath)) {
    return OutsideCodePage("path", documentPath, "closed");
  }
  // FileOpen and DocClose are the longest.
  if (CountCharacters(DocCloseText(fullPath)) > kMaxCommandLength) {
    return "Acrobat command longer than " + std::to_string(kMaxCommandLength) +
           " characters: '" + documentPath + "' not closed\n";
  }
  return std::nullopt;
}

void SendAcrobatClose(const std::string& documentPath,
                      const std::string& fullPath,
                      const std::string& viewerName, const DdeAddress& address,
                      std::FILE* out) {
  // Nothing was started here, so no server is on its way up.
  const StartedViewer none;
  // Letting go of a document before a build brings nothing forward.
  const DdeForeground keeps = DdeKeepsForeground;
  if (!SendCommand(DocOpenText(fullPath), address, none, keeps, out)) {
    std::fputs(("'" + documentPath + "' is not open in " + viewerName +
                " (no answer from DDE service '" + address.service + "')\n")
                   .c_str(),
               out);
    return;
  }
  bool answered =
      SendCommand(FileOpenText(fullPath), address, none, keeps, out);
  answered = SendCommand(DocCloseText(fullPath), address, none, keeps, out) &&
             answered;
  if (answered) return;
  std::fputs(("No answer from DDE service '" + address.service + "': '" +
              documentPath + "' not closed\n")
                 .c_str(),
             out);
}

}  // namespace win32
