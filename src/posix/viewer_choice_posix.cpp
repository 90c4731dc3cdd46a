#include "viewer_choice_posix.h"

#include <algorithm>

#include "desktop_exec_posix.h"
#include "messages.h"
#include "platform_posix.h"
#include "text.h"
#include "viewers_posix.h"

namespace posix {

namespace {

constexpr char kPdfType[] = "application/pdf";
constexpr std::string_view kEntrySuffix = ".desktop";

std::vector<std::string> KnownNames() {
  std::vector<std::string> names;
  for (const KnownViewer& viewer : KnownViewers()) names.push_back(viewer.name);
  return names;
}

bool IsEntryId(const std::string& name) {
  return name.size() > kEntrySuffix.size() &&
         name.compare(name.size() - kEntrySuffix.size(), kEntrySuffix.size(),
                      kEntrySuffix) == 0;
}

// The first of the viewer's programs on PATH; empty when none is there.
std::string ProgramOnPath(const KnownViewer& viewer) {
  for (const std::string& program : viewer.programs) {
    const std::string found = platform::FindProgram(program.c_str());
    if (!found.empty()) return found;
  }
  return std::string();
}

// Whether the entry runs one of the viewer's programs, plainly, through env
// or in flatpak, as the association's entry is read, and what it runs is
// there.
bool RunsViewer(const platform::DesktopEntry& entry,
                const KnownViewer& viewer) {
  if (entry.command.empty() || RunsDocumentAsProgram(entry.command)) {
    return false;
  }
  const EntryViewer runs = ReadEntryCommand(entry.command);
  const std::string program(BaseName(runs.program, "/"));
  if (runs.family == ViewerOther ||
      std::find(viewer.programs.begin(), viewer.programs.end(), program) ==
          viewer.programs.end()) {
    return false;
  }
  if (platform::FindProgram(entry.command[0].c_str()).empty()) return false;
  // In flatpak the program is the app's own, not one of this system's.
  return !runs.marker.empty() ||
         !platform::FindProgram(runs.program.c_str()).empty();
}

// The installed entries, the default for PDF files first, then the others
// for them, then the rest.
std::vector<platform::InstalledEntry> EntriesInTurn(
    const std::string& defaultId) {
  std::vector<platform::InstalledEntry> entries =
      platform::InstalledDesktopEntries(kPdfType);
  std::stable_partition(
      entries.begin(), entries.end(),
      [&defaultId](const platform::InstalledEntry& installed) {
        return installed.id == defaultId;
      });
  return entries;
}

// Where the viewer is found: the first entry that runs it, else its program
// on PATH; empty when it is not installed.
std::string FoundAs(const std::vector<platform::InstalledEntry>& entries,
                    const KnownViewer& viewer) {
  for (const platform::InstalledEntry& installed : entries) {
    if (RunsViewer(installed.entry, viewer)) return installed.id;
  }
  return ProgramOnPath(viewer);
}

// A path is run as it is given, never looked for anywhere else.
ViewerChoice ProgramChoice(const std::string& path) {
  const std::string quoted = "Viewer '" + path + "'";
  if (!platform::PathExists(path.c_str())) return {"", quoted + " not found\n"};
  if (!platform::IsExecutableFile(path.c_str())) {
    return {"", quoted + " is not a program\n"};
  }
  const std::optional<std::string> absolute =
      platform::AbsolutePath(path.c_str());
  if (!absolute) return {"", quoted + " not found\n"};
  return {*absolute, ""};
}

// The entry of that id, whatever it runs. GIO passes over an entry whose
// program is missing, as the association's lookup does, so the two are
// said together.
ViewerChoice EntryChoice(const std::string& id) {
  const platform::DesktopEntry entry = platform::ReadDesktopEntry(id.c_str());
  if (entry.command.empty() ||
      platform::FindProgram(entry.command[0].c_str()).empty()) {
    return {"", "Desktop entry '" + id +
                    "' is not installed here, or its program is missing\n"};
  }
  return {id, ""};
}

}  // namespace

ViewerChoice ChooseViewer(const std::string& name) {
  if (name.find('/') != std::string::npos) return ProgramChoice(name);
  if (IsEntryId(name)) return EntryChoice(name);
  for (const KnownViewer& viewer : KnownViewers()) {
    if (!EqualsAsciiCase(name, viewer.name)) continue;
    const std::string found =
        FoundAs(EntriesInTurn(platform::DefaultDesktopEntry(kPdfType)), viewer);
    if (found.empty()) return {"", NotInstalledHere(viewer.name)};
    return {found, ""};
  }
  return {"", UnknownViewer(name, KnownNames())};
}

std::vector<ListedViewer> ListViewers() {
  const std::string defaultId = platform::DefaultDesktopEntry(kPdfType);
  const std::vector<platform::InstalledEntry> entries =
      EntriesInTurn(defaultId);
  std::vector<ListedViewer> listed;
  bool defaultListed = false;
  for (const KnownViewer& viewer : KnownViewers()) {
    const std::string found = FoundAs(entries, viewer);
    if (found.empty()) continue;
    const bool isDefault = !defaultId.empty() && found == defaultId;
    defaultListed = defaultListed || isDefault;
    listed.push_back(
        {viewer.name, AbilitiesOf(viewer.family), found, isDefault});
  }
  // What the system opens PDF files with, though pdfjump only opens them
  // there.
  if (!defaultId.empty() && !defaultListed) {
    const platform::DesktopEntry entry =
        platform::ReadDesktopEntry(defaultId.c_str());
    listed.push_back({entry.name.empty() ? defaultId : entry.name,
                      AbilitiesOf(ViewerOther), defaultId, true});
  }
  return listed;
}

bool IsProgramPath(const std::string& viewerPath) {
  return !viewerPath.empty() && viewerPath[0] == '/';
}

}  // namespace posix
