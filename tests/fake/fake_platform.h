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
  bool absolutePathSucceeds = true;
  // Paths that IsExecutableFile answers true for.
  std::set<std::string> executables;
  // Desktop id → its entry, as written in the file.
  struct Entry {
    std::string name;
    std::string exec;  // the Exec line, split by the shell's rules
  };
  std::map<std::string, Entry> entries;
  // Names that FindProgram finds nothing for; it finds every other one, a
  // name without a slash in /usr/bin.
  std::set<std::string> missingPrograms;
  // Every open through a desktop entry: the desktop id and the document.
  struct EntryOpen {
    std::string desktopId;
    std::string documentPath;
  };
  std::vector<EntryOpen> entryOpens;
  // The argument vector of every start from one, argv[0] first.
  std::vector<std::vector<std::string>> startedArguments;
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
  // The POSIX session bus: none named, one that answers, or one that takes
  // the connection's whole time and never answers.
  enum BusState { BusNone, BusAnswers, BusSilent };
  BusState bus = BusNone;
  // A connection on the bus, by the name it owns.
  struct BusPeer {
    std::uint32_t process = 0;  // its process id
    // Its string properties by "PATH INTERFACE PROPERTY".
    std::map<std::string, std::string> properties;
    // The signals it sends once it is on the bus, "INTERFACE MEMBER ARG".
    std::set<std::string> signals;
    // Its answer to METHOD(u) by "METHOD NUMBER" (true for any other).
    std::map<std::string, bool> numberAnswers;
    bool silent = false;  // takes each call's whole time, answers nothing
    // Methods whose calls take their whole time and get no answer.
    std::set<std::string> unansweredMethods;
  };
  std::map<std::string, BusPeer> busPeers;
  // What the latest process started adds to the bus (its names and
  // properties, and its signals) once it has run this long, while it runs.
  std::map<std::string, BusPeer> startedBusPeers;
  std::uint64_t startedRegistersAfterMs = 0;
  // Another run holds the start turn until then.
  std::uint64_t turnHeldUntilMs = 0;
  // Every METHOD(u) call: the name, the method and the number.
  std::vector<std::string> numberCalls;
  // What each signal watch waits for, "INTERFACE MEMBER ARG"; a watch is
  // its index plus one.
  std::vector<std::string> signalWatches;
  // The viewers' own forward search. Names the bus can start.
  std::set<std::string> activatableNames;
  // A daemon's METHOD(s, b) answer by "NAME TEXT": for a viewer that shows
  // the document, and for one it starts (which counts as the latest
  // process started, adding startedBusPeers).
  std::map<std::string, std::string> documentOwners;
  std::map<std::string, std::string> startedOwners;
  // METHOD() -> (ao) answers by "NAME PATH METHOD"; none for any other.
  std::map<std::string, std::vector<std::string>> objectPaths;
  // METHOD(s, u, u) answers; METHOD(s, (ii), u) answers unless false.
  bool textAndNumbersAnswer = true;
  bool textPointAnswered = true;
};

// A request as the run loop would hold it; without a page text, the page
// as its digits.
OpenRequest Request(std::int32_t page, const std::string& pageText,
                    const std::string& destination);
OpenRequest Request(std::int32_t page, const std::string& destination);

// Writes `text` to a real file, for the tests that read one (SyncTeX
// files); false when it cannot be written.
bool WriteFile(const std::string& path, const std::string& text);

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
