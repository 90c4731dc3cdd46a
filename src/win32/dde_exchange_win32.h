// One DDE execute to a viewer's server: the conversation, the timeouts and
// the retry while a viewer that was just started brings its server up.
#ifndef PDFJUMP_DDE_EXCHANGE_WIN32_H
#define PDFJUMP_DDE_EXCHANGE_WIN32_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform.h"

namespace win32 {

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

// How an execute text, UTF-8 here, goes: converted to the ANSI code page in
// an ANSI conversation (refused when it has no form there), or to UTF-16 in
// a Unicode one.
enum DdeTextForm { DdeTextAnsi, DdeTextUnicode };
enum DdeExchangeOutcome { DdeNoServer, DdeRefused, DdeAccepted };
// Whether the server's process is given the right to take the foreground
// before the execute, so that the viewer may come forward with the document:
// Windows keeps it from a process that does not have that right.
enum DdeForeground { DdeKeepsForeground, DdeGivesForeground };

// One conversation for one execute. While no server answers and `viewer`
// runs, the connect is tried again up to kColdStartMs after its launch.
// With `echoOnceConnected`, a "cmd:" line goes there between the connect and
// the execute.
DdeExchangeOutcome SendDdeExecute(const std::string& commandText,
                                  const DdeAddress& address,
                                  const StartedViewer& viewer, DdeTextForm form,
                                  DdeForeground foreground,
                                  std::FILE* echoOnceConnected = nullptr);

}  // namespace win32

#endif
