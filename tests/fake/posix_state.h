// What the fake POSIX desktop holds: desktop entries, programs, starts from
// an argument vector, and the session bus with its peers.
#ifndef PDFJUMP_FAKE_POSIX_STATE_H
#define PDFJUMP_FAKE_POSIX_STATE_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fake {

struct PosixPlatform {
  // Paths that IsExecutableFile answers true for.
  std::set<std::string> executables;
  // Desktop id → its entry, as written in the file.
  struct Entry {
    std::string name;
    std::string exec;  // the Exec line, split by the shell's rules
  };
  std::map<std::string, Entry> entries;
  // The ids of `entries` that GIO lists for a content type, in its order,
  // by the type; the other entries follow them in the order of their ids.
  std::map<std::string, std::vector<std::string>> entriesForType;
  // The id of the entry that opens files of a type, by the type.
  std::map<std::string, std::string> defaultForType;
  // What PathExists finds beside `executables`: files that cannot be run,
  // folders.
  std::set<std::string> otherFiles;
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
    // Its answers to METHOD() -> (s) by "PATH METHOD".
    std::map<std::string, std::string> textAnswers;
    // Methods that answer false to a call whose reply is (b).
    std::set<std::string> refusingMethods;
  };
  std::map<std::string, BusPeer> busPeers;
  // What the latest process started adds to the bus (its names and
  // properties, and its signals) once it has run this long, while it runs.
  std::map<std::string, BusPeer> startedBusPeers;
  std::uint64_t startedRegistersAfterMs = 0;
  // Local servers that take a connection, by name: from the start, and
  // what the latest process started brings up once it has run
  // startedRegistersAfterMs, while it runs.
  std::set<std::string> localServers;
  std::set<std::string> startedLocalServers;
  // The file that the latest process started holds open once it has run
  // startedRegistersAfterMs, while it runs, and how long it uses the
  // processor from its start (a millisecond of it each millisecond).
  std::string startedHolds;
  std::uint64_t startedBusyForMs = 0;
  // Another run holds the start turn until then.
  std::uint64_t turnHeldUntilMs = 0;
  // Every METHOD(u) call: the name, the method and the number.
  std::vector<std::string> numberCalls;
  // Every call that a peer's own method answered, as BusCallLine writes
  // it: what reached a running viewer.
  std::vector<std::string> answeredCalls;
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
  // Each start from an argument vector that went without the run's
  // activation token, by its index in startedArguments.
  std::set<std::size_t> startsWithoutActivation;
  // The X display: none, or one whose window manager keeps the active
  // window.
  bool display = false;
  struct Window {
    std::uint32_t id = 0;
    std::uint32_t process = 0;  // 0: it names none
    std::string title;
  };
  // Its managed windows, the lowest first, and the one that has the
  // keyboard.
  std::vector<Window> windows;
  std::uint32_t activeWindow = 0;
  // The program file of a process, by its id.
  std::map<std::uint32_t, std::string> programs;
  // What the latest process started shows once it has run
  // startedRegistersAfterMs, while it runs: its window, on top, and
  // whether the manager gives it the keyboard then.
  Window startedWindow;
  bool startedTakesKeyboard = true;
  // Whether the manager grants an activation request.
  bool grantsActivation = true;
  // The windows asked to be activated, in turn.
  std::vector<std::uint32_t> activations;
};

}  // namespace fake

#endif
