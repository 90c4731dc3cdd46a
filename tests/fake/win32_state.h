// What the fake's Windows functions (fake_win32.cpp) are set up with and
// record: the launches, the registry, and DDE's outcomes, string handles
// and executes. Data only; fake::Platform holds it as `win32`.
#ifndef PDFJUMP_FAKE_WIN32_STATE_H
#define PDFJUMP_FAKE_WIN32_STATE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fake {

struct Win32State {
  bool ddeInitializeSucceeds = true;
  bool ddeServerAnswers = true;
  bool ddeExecuteAccepted = true;
  // False: no text converts for a Unicode conversation.
  bool unicodeConversionSucceeds = true;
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
  std::string connectedService;  // of the last connect
  std::string connectedTopic;
  std::vector<std::string> executedTopics;
  // Registry string values by "HKCR\\key|value", "HKCU\\key|value",
  // "HKLM64\\key|value" or "HKLM32\\key|value" (the machine's two views),
  // the value's name empty for the key's default value. Names are found in
  // any ASCII letter case, as the registry finds them; a key is there when a
  // value under it or under a key below it is.
  std::map<std::string, std::string> registry;
  // What AssociatedProgram gives, by extension.
  std::map<std::string, std::string> associatedPrograms;
  // Paths that PathExists finds although IsRegularFile does not: folders.
  std::set<std::string> folders;
  // A server answers only this long after the latest start.
  std::uint64_t serverUpAfterMs = 0;
  // Texts of the DDE string handles; a handle is its index plus one.
  std::vector<std::string> strings;
  // What the program had printed at each DDE initialisation and execute.
  std::vector<std::string> outputAtDdeInitialize;
  std::vector<std::string> outputAtDdeExecute;
  // The process of a conversation's server; 0: the conversation does not
  // tell.
  std::uint32_t ddeServerProcess = 4242;
  // The processes given the right to take the foreground (0: every one),
  // each with the number of execute transactions made before it.
  struct Allowance {
    std::uint32_t process;
    std::size_t executesBefore;
  };
  std::vector<Allowance> allowedForeground;
  // The foreground window; a started viewer takes it (`startTakesForeground`)
  // as Windows lets a process started from the foreground one.
  std::uintptr_t foregroundWindow = kEditorWindow;
  bool startTakesForeground = true;
  // Whether SetForeground may give it away, and what it was asked to.
  bool setForegroundSucceeds = true;
  std::vector<std::uintptr_t> foregroundSet;
  static constexpr std::uintptr_t kEditorWindow = 0x500;
  static constexpr std::uintptr_t kViewerWindow = 0x600;
};

}  // namespace fake

#endif
