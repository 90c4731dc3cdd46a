// The commands that take Acrobat and Reader to a page or destination, sent
// by DDE once the viewer has been started.
#ifndef PDFJUMP_ACROBAT_DDE_H
#define PDFJUMP_ACROBAT_DDE_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform.h"
#include "run.h"

constexpr unsigned kDdeTimeoutMs = 10000;
// A viewer on a cold start may take this long after its launch to serve DDE;
// its first connect is tried again every kConnectRetryMs until then.
constexpr unsigned kColdStartMs = 15000;
constexpr unsigned kConnectRetryMs = 150;
// Service and topic names are atoms, which hold no more.
constexpr std::size_t kMaxDdeNameLength = 255;

struct DdeAddress {
  std::string service;
  std::string topic;
};

// The viewer that this run started for the document, whose DDE server may
// still be coming up.
struct StartedViewer {
  platform::ProcessHandle process = 0;  // 0: none started
  std::uint64_t launchedAtMs = 0;
};

// The refusal message when the Acrobat commands for this document cannot be
// sent safely or whole; empty when they can.
std::string CheckAcrobatCommands(const std::string& documentPath,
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
// The refusal message when the commands that close this document, which
// name it by `fullPath`, cannot be sent safely or whole; empty when they can.
std::string CheckAcrobatClose(const std::string& documentPath,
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
// How an execute text, UTF-8 here, goes: converted to the ANSI code page in
// an ANSI conversation (refused when it has no form there), or to UTF-16 in
// a Unicode one.
enum DdeTextForm { DdeTextAnsi, DdeTextUnicode };
enum DdeExchangeOutcome { DdeNoServer, DdeRefused, DdeAccepted };
// One conversation for one execute. While no server answers and `viewer`
// runs, the connect is tried again up to kColdStartMs after its launch.
// With `echoOnceConnected`, a "cmd:" line goes there between the connect and
// the execute.
DdeExchangeOutcome SendDdeExecute(const std::string& commandText,
                                  const DdeAddress& address,
                                  const StartedViewer& viewer, DdeTextForm form,
                                  std::FILE* echoOnceConnected = nullptr);

#endif
