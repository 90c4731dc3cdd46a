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
