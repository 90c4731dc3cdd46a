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

namespace fake {

struct Platform {
  // Document path → what the association lookup gives: an executable on
  // Windows, a desktop id on POSIX.
  std::map<std::string, std::string> associations;
  // Process handle that the next launch gives; 0 makes launches fail.
  std::uintptr_t nextProcess = 100;
  bool ddeInitializeSucceeds = true;
  bool ddeServerAnswers = true;
  bool ddeExecuteAccepted = true;
  // False: no text converts for a Unicode conversation.
  bool unicodeConversionSucceeds = true;
  // AbsolutePath gives this followed by a relative path (a path from a
  // POSIX root, a drive's root or a UNC path as it is), or nothing when it
  // fails.
  std::string workingDirectory = "/home/me/docs/";
  bool absolutePathSucceeds = true;
  // Every platform call in order, one line each.
  std::vector<std::string> calls;
  // The bytes of every execute transaction, terminator included, and the
  // service of the conversation that each went to.
  std::vector<std::string> executed;
  std::vector<std::string> executedServices;
  // Whether each went as UTF-16 in a Unicode conversation, and whether the
  // server accepted it.
  std::vector<bool> executedUnicode;
  std::vector<bool> executeAccepted;
  // Every launch: the executable and the parameters (null: none).
  struct Launch {
    std::string executable;
    bool hasParameters = false;
    std::string parameters;
  };
  std::vector<Launch> launches;
  // When not empty, each launch (of any kind), DDE initialisation,
  // connection and execute takes its outcome from the next byte in turn,
  // cycling: bit 0 gives a process, bit 1 lets DDE initialise, bit 2 has a
  // server answer (and accept the execute).
  std::string outcomes;
  std::size_t nextOutcome = 0;
  std::string connectedService;  // of the last connect
  std::string connectedTopic;
  std::vector<std::string> executedTopics;
  // Registry string values by "HKCR\\key|value" or "HKCU\\key|value", the
  // value's name empty for the key's default value.
  std::map<std::string, std::string> registry;
  // The monotonic clock; waits and pauses move it on.
  std::uint64_t nowMs = 1000;
  // How long each started process runs; negative: for good.
  std::int64_t processLifeMs = -1;
  std::uint64_t startedAtMs = 0;  // of the latest process started
  // A server answers only this long after the latest start.
  std::uint64_t serverUpAfterMs = 0;
  // Texts of the DDE string handles; a handle is its index plus one.
  std::vector<std::string> strings;
  // Where the program's output goes, so that a call can note what had been
  // printed before it.
  std::FILE* output = nullptr;
  std::vector<std::string> outputAtDdeInitialize;
  std::vector<std::string> outputAtDdeExecute;
  PosixPlatform posix;
};

// A request as the run loop would hold it; without a page text, the page
// as its digits.
OpenRequest Request(std::int32_t page, const std::string& pageText,
                    const std::string& destination);
OpenRequest Request(std::int32_t page, const std::string& destination);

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
};
std::vector<std::string> DdeCalls(const DdeExchange& exchange);

// Writes `text` to a real file, for the tests that read one (SyncTeX
// files); false when it cannot be written.
bool WriteFile(const std::string& path, const std::string& text);

// A table's text for a value that may be absent: empty for none.
std::optional<std::string> Optional(const std::string& text);

// For the platforms' fakes: notes a call; the platform; the next scripted
// outcome (`bit` of it), or `otherwise`; a process started, or 0 when the
// launch is to fail; whether the latest one still runs.
void Note(const std::string& call);
Platform& Instance();
bool Outcome(unsigned bit, bool otherwise);
std::uintptr_t Started();
bool LatestProcessRuns();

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

}  // namespace fake

#endif
