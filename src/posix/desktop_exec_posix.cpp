#include "desktop_exec_posix.h"

#include <cstring>
#include <string_view>

#include "text.h"
#include "viewers_posix.h"

namespace posix {

namespace {

// Programs whose first operand is a script or a command text.
constexpr const char* kShells[] = {"sh",   "bash", "dash", "zsh",
                                   "ksh",  "mksh", "yash", "posh",
                                   "fish", "csh",  "tcsh", "rbash"};

// Whether GIO puts the document into `word`: a field code for it anywhere,
// quotes or not ("%%" is a percent sign). The deprecated %d, %D, %n and %N
// give its directory or name.
bool HoldsDocument(const std::string& word) {
  for (std::size_t i = 0; i + 1 < word.size(); ++i) {
    if (word[i] != '%') continue;
    if (word[i + 1] != '\0' && std::strchr("fFuUdDnN", word[i + 1]))
      return true;
    ++i;  // the code's letter, or the second '%'
  }
  return false;
}

bool AnyHoldsDocument(const std::vector<std::string>& words, std::size_t from) {
  for (std::size_t i = from; i < words.size(); ++i) {
    if (HoldsDocument(words[i])) return true;
  }
  return false;
}

std::vector<std::string> FirstWords(const std::vector<std::string>& words,
                                    std::size_t count) {
  std::vector<std::string> first;
  for (std::size_t i = 0; i < count; ++i) first.push_back(words[i]);
  return first;
}

bool IsFileCode(const std::string& word) {
  return word == "%f" || word == "%F" || word == "%u" || word == "%U";
}

// The entry's words in [from, to) leave the document to the viewer's own
// arguments: options, the icon, name and location codes (all dropped, as
// the family's own arguments are built), and at most `files` file codes.
bool OnlyOptions(const std::vector<std::string>& words, std::size_t from,
                 std::size_t to, int files) {
  for (std::size_t i = from; i < to; ++i) {
    const std::string& word = words[i];
    if (IsFileCode(word)) {
      if (--files < 0) return false;
      continue;
    }
    if (word == "%i" || word == "%c" || word == "%k") continue;
    if (word.size() < 2 || word[0] != '-' || HoldsDocument(word)) return false;
  }
  return true;
}

bool IsShell(std::string_view name) {
  for (const char* shell : kShells) {
    if (name == shell) return true;
  }
  return false;
}

// What one of env's options does to the words after it.
enum EnvOption { EnvFlag, EnvValueFollows, EnvSplits };

// GNU env's options: -u NAME, -C DIR and their long forms take a value;
// -S splits a text of its own into the program and its arguments. Long
// options may be cut short.
EnvOption ReadEnvOption(const std::string& word) {
  if (StartsWith(word, "--")) {
    const std::string name = word.substr(0, word.find('='));
    auto abbreviates = [&name](const std::string& full) {
      return name.size() > 2 && full.compare(0, name.size(), name) == 0;
    };
    if (abbreviates("--split-string")) return EnvSplits;
    if (name.size() == word.size() &&
        (abbreviates("--unset") || abbreviates("--chdir"))) {
      return EnvValueFollows;
    }
    return EnvFlag;
  }
  for (std::size_t i = 1; i < word.size(); ++i) {
    if (word[i] == 'S') return EnvSplits;
    // The rest of the word, or else the next one, is the value.
    if (word[i] == 'u' || word[i] == 'C') {
      return i + 1 == word.size() ? EnvValueFollows : EnvFlag;
    }
  }
  return EnvFlag;
}

// A shell option whose value is the next word: -o and -O (also within a
// cluster), bash's --rcfile and --init-file.
bool ShellValueFollows(const std::string& word) {
  if (word == "--rcfile" || word == "--init-file") return true;
  return !StartsWith(word, "--") &&
         word.find_first_of("oO") != std::string::npos;
}

// Whether the command in words[at] on runs the document: as its program, as
// the program env or flatpak runs, or as a shell's script or command text.
bool RunsDocument(const std::vector<std::string>& words, std::size_t at) {
  const std::size_t count = words.size();
  if (at >= count) return false;
  if (HoldsDocument(words[at])) return true;
  const std::string_view name = BaseName(words[at], "/");
  if (name == "env") {
    // Its options and assignments, then the program it runs.
    std::size_t i = at + 1;
    while (i < count) {
      const std::string& word = words[i];
      if (word == "--") {
        ++i;
        break;
      }
      if (!word.empty() && word[0] == '-') {
        const EnvOption option = ReadEnvOption(word);
        // The split text names the program: a document from there on may
        // be it.
        if (option == EnvSplits) return AnyHoldsDocument(words, i);
        i += option == EnvValueFollows ? 2 : 1;
        continue;
      }
      if (word.find('=') == std::string::npos) break;
      ++i;
    }
    return RunsDocument(words, i);
  }
  if (IsShell(name)) {
    for (std::size_t i = at + 1; i < count; ++i) {
      const std::string& word = words[i];
      // An option's value, the script or the command text.
      if (HoldsDocument(word)) return true;
      if (word == "--" || word == "-") {
        return i + 1 < count && HoldsDocument(words[i + 1]);
      }
      if (word.empty() || (word[0] != '-' && word[0] != '+')) return false;
      if (ShellValueFollows(word)) {
        if (i + 1 < count && HoldsDocument(words[i + 1])) return true;
        ++i;
      }
    }
    return false;
  }
  if (name == "flatpak" && at + 1 < count && words[at + 1] == "run") {
    // flatpak run takes its first word that is not an option for the app,
    // which runs --command or else a program of its own.
    std::size_t i = at + 2;
    std::string command;
    for (; i < count && StartsWith(words[i], "-"); ++i) {
      if (StartsWith(words[i], "--command=")) command = words[i].substr(10);
    }
    if (i >= count) return false;
    if (HoldsDocument(command) || HoldsDocument(words[i])) return true;
    if (command.empty()) return false;
    std::vector<std::string> inside{command};
    for (std::size_t j = i + 1; j < count; ++j) {
      if (words[j] != "@@" && words[j] != "@@u") inside.push_back(words[j]);
    }
    return RunsDocument(inside, 0);
  }
  return false;
}

// `flatpak run OPTIONS APP [OPTIONS] MARKER FILE-CODE @@ [OPTIONS]` from
// words[at], with file forwarding on.
EntryViewer ReadFlatpakRun(const std::vector<std::string>& words,
                           std::size_t at) {
  const std::size_t count = words.size();
  std::size_t i = at + 2;
  bool forwarding = false;
  std::string command;
  for (; i < count && StartsWith(words[i], "-"); ++i) {
    if (HoldsDocument(words[i])) return EntryViewer();
    if (words[i] == "--file-forwarding") forwarding = true;
    if (StartsWith(words[i], "--command=")) command = words[i].substr(10);
  }
  if (!forwarding || i >= count || words[i].find('%') != std::string::npos) {
    return EntryViewer();
  }
  const std::size_t app = i;
  std::size_t marker = app + 1;
  while (marker < count && words[marker] != "@@" && words[marker] != "@@u") {
    ++marker;
  }
  if (marker + 2 >= count || !IsFileCode(words[marker + 1]) ||
      words[marker + 2] != "@@" || !OnlyOptions(words, app + 1, marker, 0) ||
      !OnlyOptions(words, marker + 3, count, 0)) {
    return EntryViewer();
  }
  EntryViewer viewer;
  if (!command.empty()) {
    viewer.family = ClassifyViewer(command);
    viewer.program = command;
  } else {
    FlatpakAppViewer(words[app], viewer.family, viewer.program);
  }
  viewer.launcher = FirstWords(words, app + 1);
  viewer.marker = words[marker];
  return viewer;
}

}  // namespace

EntryViewer ReadEntryCommand(const std::vector<std::string>& command) {
  const std::size_t count = command.size();
  if (count == 0) return EntryViewer();
  std::size_t at = 0;
  if (BaseName(command[0], "/") == "env") {
    // Assignments only: env's options are not a form we drive.
    for (at = 1; at < count; ++at) {
      const std::string& word = command[at];
      const std::size_t equals = word.find('=');
      if (equals == std::string::npos || equals == 0 || word[0] == '-' ||
          HoldsDocument(word)) {
        break;
      }
    }
    if (at >= count) return EntryViewer();
  }
  if (BaseName(command[at], "/") == "flatpak" && at + 1 < count &&
      command[at + 1] == "run") {
    return ReadFlatpakRun(command, at);
  }
  EntryViewer viewer;
  if (!OnlyOptions(command, at + 1, count, 1)) return viewer;
  viewer.family = ClassifyViewer(command[at]);
  viewer.launcher = FirstWords(command, at);
  viewer.program = command[at];
  return viewer;
}

bool RunsDocumentAsProgram(const std::vector<std::string>& command) {
  return RunsDocument(command, 0);
}

}  // namespace posix
