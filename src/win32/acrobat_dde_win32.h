// The commands that take Acrobat and Reader to a page or destination, or
// have them let go of a document, and the documents they cannot be sent for.
#ifndef PDFJUMP_ACROBAT_DDE_WIN32_H
#define PDFJUMP_ACROBAT_DDE_WIN32_H

#include <cstdio>
#include <optional>
#include <string>

#include "dde_exchange_win32.h"
#include "request.h"

namespace win32 {

// The refusal line when the Acrobat commands for this document cannot be
// sent safely or whole; none when they can.
std::optional<std::string> AcrobatOpenRefusal(const std::string& documentPath,
                                              const OpenRequest& request);
// Echoes each command as a "cmd:" line, then sends it; the first one waits
// for `viewer`'s server to come up. A line follows when a command found no
// server.
void SendAcrobatCommands(const std::string& documentPath,
                         const OpenRequest& request, const DdeAddress& address,
                         const StartedViewer& viewer, std::FILE* out);
// The same commands to a server that already answers, with nothing waited
// for. False, with nothing printed, when no server answers the first.
bool SendAcrobatCommandsToRunning(const std::string& documentPath,
                                  const OpenRequest& request,
                                  const DdeAddress& address, std::FILE* out);
// The refusal line when the commands that close this document, which name
// it by `fullPath`, cannot be sent safely or whole; none when they can.
std::optional<std::string> AcrobatCloseRefusal(const std::string& documentPath,
                                               const std::string& fullPath);
// Has a running server let go of the document, named by its full path as
// Acrobat's commands want it: DocOpen (DocClose closes only what DDE opened),
// FileOpen, DocClose, each echoed as a "cmd:" line. Nothing waits for a
// server to come up: when none answers the first command, a line says that
// the document is not open in `viewerName` and nothing more is sent.
void SendAcrobatClose(const std::string& documentPath,
                      const std::string& fullPath,
                      const std::string& viewerName, const DdeAddress& address,
                      std::FILE* out);

}  // namespace win32

#endif
