// A recording stand-in for every platform function, for the unit tests
// and the fuzzer.
#ifndef PDFJUMP_FAKE_PLATFORM_H
#define PDFJUMP_FAKE_PLATFORM_H

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host.h"
#include "posix_state.h"
#include "request.h"
#include "win32_state.h"

namespace fake {

struct Platform {
  // Document path → what the association lookup gives: an executable on
  // Windows, a desktop id on POSIX.
  std::map<std::string, std::string> associations;
  // Process handle that the next launch gives; 0 makes launches fail.
  std::uintptr_t nextProcess = 100;
  // AbsolutePath gives this followed by a relative path (a path from a
  // POSIX root, a drive's root or a UNC path as it is), or nothing when it
  // fails.
  std::string workingDirectory = "/home/me/docs/";
  // The environment's variables.
  std::map<std::string, std::string> environment;
  // Paths that IsRegularFile says are no file, and PathExists that nothing
  // is at (but for the POSIX programs and files and the Windows folders
  // listed); they say so of no other.
  std::set<std::string> missingFiles;
  bool absolutePathSucceeds = true;
  // Every platform call in order, one line each.
  std::vector<std::string> calls;
  // When not empty, each launch (of any kind), DDE initialisation,
  // connection and execute takes its outcome from the next byte in turn,
  // cycling: bit 0 gives a process, bit 1 lets DDE initialise, bit 2 has a
  // server answer (and accept the execute).
  std::string outcomes;
  std::size_t nextOutcome = 0;
  // The monotonic clock; waits and pauses move it on.
  std::uint64_t nowMs = 1000;
  // How long each started process runs; negative: for good.
  std::int64_t processLifeMs = -1;
  std::uint64_t startedAtMs = 0;  // of the latest process started
  // Where the program's output goes, so that a call can note what had been
  // printed before it.
  std::FILE* output = nullptr;
  // What only the Windows functions use.
  Win32State win32;
  // What only the POSIX functions use.
  PosixPlatform posix;
};

// A request as the run loop would hold it; without a page text, the page
// as its digits.
OpenRequest Request(std::int32_t page, const std::string& pageText,
                    const std::string& destination);
OpenRequest Request(std::int32_t page, const std::string& destination);

// Writes `text` to a real file, for the tests that read one (SyncTeX
// files); false when it cannot be written.
bool WriteFile(const std::string& path, const std::string& text);

// A fresh folder of the test's own under /tmp, named after `name`; empty
// when none could be made. RemoveTestFolder removes it with all it holds.
std::string MakeTestFolder(const std::string& name);
void RemoveTestFolder(const std::string& folder);

// A SyncTeX file's text: `input` recorded as Input 1, `records` the lines
// between "Content:" and the postamble, `count` the postamble's count.
std::string SyncTexText(const std::string& input, const std::string& records,
                        int count);

// A table's text for a value that may be absent: empty for none.
std::optional<std::string> Optional(const std::string& text);

// Cleared at the start of every test.
Platform& State();
void Reset();

// Runs the program on `arguments` (the program's name comes first) and gives
// the exit status and everything it printed.
struct RunResult {
  int status = -1;
  std::string output;
};
RunResult Run(const Host& host, const std::vector<std::string>& arguments);

// What each platform's fake functions share (fake_platform.cpp): the one
// state, the transcript of calls, the scripted outcomes and the start of a
// process.
Platform& Instance();
void Note(const std::string& call);
// The next scripted outcome, or `otherwise` when nothing is scripted.
bool Outcome(unsigned bit, bool otherwise);
// A started process, or 0 when the launch is to fail.
std::uintptr_t Started();
bool LatestProcessRuns();
// Everything written to `file` so far.
std::string ReadAll(std::FILE* file);

}  // namespace fake

#endif
