// The fake's Windows side: its ANSI code page and the transcript of one DDE
// exchange, for the Windows tests and the fuzz model. Its platform
// functions (StartViewer, CloseProcess, the registry's reads, the command
// line's program, the paths, the association, ToAnsiCodePage, the DDEML
// client, the foreground window) are in fake_win32.cpp, its state in
// win32_state.h.
#ifndef PDFJUMP_FAKE_WIN32_H
#define PDFJUMP_FAKE_WIN32_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fake {

// The fake's ANSI code page is Latin-1: U+0000 to U+00FF, each as its
// byte. False when a character lies outside it.
bool ToLatin1(const std::string& utf8, std::string& bytes);

// The platform calls of one DDE exchange on "control", as the fake records
// them.
struct DdeExchange {
  std::string service;
  bool unicode = false;  // a Unicode conversation
  // Connects after the first, each after a look at the viewer and a pause;
  // `lastPauseMs` is the last pause's length, shorter when the cold start
  // ends before a full interval. `lastLook`: a look at the viewer ended the
  // tries.
  std::size_t retries = 0;
  std::uint32_t lastPauseMs = 150;
  bool lastLook = false;
  // When a server answered: the execute's data as it went (the byte count
  // for ANSI, the text for Unicode). Empty: no server answered.
  std::string data;
  // Whether the server's process was given the foreground before the
  // execute (not with -g), and which process that was.
  bool givesForeground = true;
  std::uint32_t serverProcess = 4242;
};
std::vector<std::string> DdeCalls(const DdeExchange& exchange);

}  // namespace fake

#endif
