#include "viewer_choice_win32.h"

#include <initializer_list>
#include <optional>

#include "messages.h"
#include "platform_win32.h"
#include "text.h"
#include "viewers_win32.h"

namespace win32 {

namespace {

using platform::RegistryClassesRoot;
using platform::RegistryCurrentUser;
using platform::RegistryMachine32;
using platform::RegistryMachine64;

// Where Explorer keeps what each user opened .pdf files with.
constexpr const char* kFileExts =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.pdf\\";
// Where a program's installer tells the shell where it is, by its file name.
constexpr const char* kAppPaths =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
// The folders that programs install to: the user's, then the machine's,
// 64-bit and 32-bit. A 32-bit program sees the 64-bit one only by
// %ProgramW6432%; on 32-bit Windows %ProgramFiles% is all there is.
constexpr const char* kProgramFolders[] = {"LOCALAPPDATA", "ProgramW6432",
                                           "ProgramFiles", "ProgramFiles(x86)"};

// Only a program is started as the viewer: the shell would open any other
// file with whatever its type is associated with.
bool IsProgramName(const std::string& path) {
  const std::string_view file = BaseName(path, "\\/");
  return file.size() > 4 &&
         EqualsAsciiCase(file.substr(file.size() - 4), ".exe");
}

std::vector<std::string> KnownNames() {
  std::vector<std::string> names;
  for (const KnownViewer& viewer : KnownViewers()) names.push_back(viewer.name);
  return names;
}

// Whether `path` names one of the viewer's program files.
bool IsViewersProgram(const KnownViewer& viewer, std::string_view path) {
  const std::string_view file = BaseName(path, "\\/");
  for (const std::string& program : viewer.programs) {
    if (EqualsAsciiCase(file, program)) return true;
  }
  return false;
}

// `program` when it is one of the viewer's and there, by a path that means
// the same from any folder; empty otherwise. Nothing is searched for.
std::string Installed(const KnownViewer& viewer, const std::string& program) {
  if (!IsViewersProgram(viewer, program) || !platform::IsFullPath(program) ||
      !platform::IsRegularFile(program.c_str())) {
    return std::string();
  }
  return program;
}

// The program of the open command under the class `name`.
std::string OpenCommandProgram(const std::string& name) {
  return platform::CommandLineProgram(platform::ReadRegistryText(
      RegistryClassesRoot, name + "\\shell\\open\\command", nullptr));
}

// What the system opens .pdf files with; empty when none or not there.
std::string DefaultProgram() {
  const std::string program = platform::AssociatedProgram(".pdf");
  if (program.empty() || !platform::IsRegularFile(program.c_str())) {
    return std::string();
  }
  return program;
}

// The ProgIDs that may open .pdf files: the user's, then the machine's.
std::string FromProgIds(const KnownViewer& viewer) {
  std::vector<std::string> progIds = platform::RegistryValueNames(
      RegistryCurrentUser, std::string(kFileExts) + "OpenWithProgids");
  for (const std::string& progId : platform::RegistryValueNames(
           RegistryClassesRoot, ".pdf\\OpenWithProgids")) {
    progIds.push_back(progId);
  }
  for (const std::string& progId : progIds) {
    const std::string found = Installed(viewer, OpenCommandProgram(progId));
    if (!found.empty()) return found;
  }
  return std::string();
}

// The programs that "Open with" lists for .pdf files, each a registered
// application by its file name: the user's (values), then the machine's
// (keys).
std::string FromOpenWithList(const KnownViewer& viewer) {
  const std::string userList = std::string(kFileExts) + "OpenWithList";
  std::vector<std::string> names;
  for (const std::string& value :
       platform::RegistryValueNames(RegistryCurrentUser, userList)) {
    names.push_back(platform::ReadRegistryText(RegistryCurrentUser, userList,
                                               value.c_str()));
  }
  for (const std::string& key : platform::RegistrySubkeyNames(
           RegistryClassesRoot, ".pdf\\OpenWithList")) {
    names.push_back(key);
  }
  for (const std::string& name : names) {
    if (!IsViewersProgram(viewer, name)) continue;
    const std::string found =
        Installed(viewer, OpenCommandProgram("Applications\\" + name));
    if (!found.empty()) return found;
  }
  return std::string();
}

// The viewer's programs registered as applications, whatever they open.
std::string FromApplications(const KnownViewer& viewer) {
  for (const std::string& program : viewer.programs) {
    const std::string found =
        Installed(viewer, OpenCommandProgram("Applications\\" + program));
    if (!found.empty()) return found;
  }
  return std::string();
}

// Where the viewer's installer said it put each program: for the user, then
// for the machine in both of its views.
std::string FromAppPaths(const KnownViewer& viewer) {
  for (const std::string& program : viewer.programs) {
    for (const platform::RegistryRoot root :
         {RegistryCurrentUser, RegistryMachine64, RegistryMachine32}) {
      const std::string found =
          Installed(viewer, platform::UnquotedPath(platform::ReadRegistryText(
                                root, kAppPaths + program, nullptr)));
      if (!found.empty()) return found;
    }
  }
  return std::string();
}

// The viewer in the first of its install folders that holds it.
std::string FromInstallFolders(const KnownViewer& viewer) {
  std::vector<std::string> seen;
  for (const char* variable : kProgramFolders) {
    const std::string folder =
        platform::EnvironmentValue(variable).value_or("");
    bool again = folder.empty();
    for (const std::string& earlier : seen) {
      again = again || EqualsAsciiCase(earlier, folder);
    }
    if (again) continue;
    seen.push_back(folder);
    for (const std::string& path : viewer.folders) {
      const std::string found = Installed(viewer, folder + "\\" + path);
      if (!found.empty()) return found;
    }
  }
  return std::string();
}

// The viewer as the system finds it: the default for .pdf files, then
// among the applications registered for them, then in the install folders.
std::string FindViewer(const KnownViewer& viewer,
                       const std::string& defaultProgram) {
  if (IsViewersProgram(viewer, defaultProgram)) return defaultProgram;
  for (auto place : {FromProgIds, FromOpenWithList, FromApplications,
                     FromAppPaths, FromInstallFolders}) {
    const std::string found = place(viewer);
    if (!found.empty()) return found;
  }
  return std::string();
}

// A path is run as given: it must be a program that is there.
ViewerChoice ChoosePath(const std::string& path) {
  if (!platform::PathExists(path.c_str())) {
    return {"", "Viewer '" + path + "' not found\n"};
  }
  if (!platform::IsRegularFile(path.c_str()) || !IsProgramName(path)) {
    return {"", "Viewer '" + path + "' is not a program\n"};
  }
  const std::optional<std::string> full = platform::AbsolutePath(path.c_str());
  if (!full) return {"", "Viewer '" + path + "' not found\n"};
  return {*full, ""};
}

}  // namespace

ViewerChoice ChooseViewer(const std::string& name) {
  if (name.find_first_of("\\/:") != std::string::npos) return ChoosePath(name);
  for (const KnownViewer& viewer : KnownViewers()) {
    if (!EqualsAsciiCase(name, viewer.name)) continue;
    const std::string program = FindViewer(viewer, DefaultProgram());
    if (program.empty()) return {"", NotInstalledHere(viewer.name)};
    return {program, ""};
  }
  return {"", UnknownViewer(name, KnownNames())};
}

std::vector<ListedViewer> ListViewers() {
  const std::string defaultProgram = DefaultProgram();
  bool defaultListed = defaultProgram.empty();
  std::vector<ListedViewer> listed;
  for (const KnownViewer& viewer : KnownViewers()) {
    const std::string program = FindViewer(viewer, defaultProgram);
    if (program.empty()) continue;
    const bool isDefault = program == defaultProgram;
    defaultListed = defaultListed || isDefault;
    listed.push_back(
        {viewer.name,
         AbilitiesOf(ClassifyViewer(program, ReleaseCurrent).family), program,
         isDefault});
  }
  // A default that pdfjump does not know goes by its file name, and is
  // driven as what its name makes it.
  if (!defaultListed) {
    listed.push_back(
        {std::string(BaseName(defaultProgram, "\\/")),
         AbilitiesOf(ClassifyViewer(defaultProgram, ReleaseCurrent).family),
         defaultProgram, true});
  }
  return listed;
}

}  // namespace win32
