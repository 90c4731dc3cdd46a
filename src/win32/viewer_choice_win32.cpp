#include "viewer_choice_win32.h"

#include "platform.h"
#include "text.h"
#include "viewers_win32.h"

namespace win32 {

namespace {

constexpr const char* kProgramFolders[] = {"LOCALAPPDATA", "ProgramW6432",
                                           "ProgramFiles", "ProgramFiles(x86)"};

// Only a program is started as the viewer: the shell would open any other
// file with whatever its type is associated with.
bool IsProgramName(const std::string& path) {
  const std::string_view file = BaseName(path, "\\/");
  return file.size() > 4 &&
         EqualsAsciiCase(file.substr(file.size() - 4), ".exe");
}

std::string KnownNames() {
  std::string names;
  for (const KnownViewer& viewer : KnownViewers()) {
    names += (names.empty() ? "" : ", ") + viewer.name;
  }
  return names;
}

// The viewer in the first of its install folders that holds it; empty when
// none does.
std::string InstalledProgram(const KnownViewer& viewer) {
  for (const char* variable : kProgramFolders) {
    const std::string folder =
        platform::EnvironmentValue(variable).value_or("");
    if (folder.empty()) continue;
    for (const std::string& path : viewer.folders) {
      const std::string program = folder + "\\" + path;
      if (platform::IsRegularFile(program.c_str())) return program;
    }
  }
  return std::string();
}

}  // namespace

ViewerChoice ChooseViewer(const std::string& name) {
  if (name.find_first_of("\\/:") != std::string::npos) {
    if (!platform::IsRegularFile(name.c_str()) || !IsProgramName(name)) {
      return {"", "Viewer '" + name + "' is not a program\n"};
    }
    return {platform::AbsolutePath(name.c_str()).value_or(""), ""};
  }
  for (const KnownViewer& viewer : KnownViewers()) {
    if (!EqualsAsciiCase(name, viewer.name)) continue;
    const std::string program = InstalledProgram(viewer);
    if (program.empty()) return {"", viewer.name + " is not installed here\n"};
    return {program, ""};
  }
  return {"", "Unknown viewer '" + name + "' (known: " + KnownNames() + ")\n"};
}

std::vector<ListedViewer> ListViewers() {
  std::vector<ListedViewer> listed;
  for (const KnownViewer& viewer : KnownViewers()) {
    const std::string program = InstalledProgram(viewer);
    if (!program.empty()) {
      listed.push_back({viewer.name, AbilitiesOf(viewer.family), program});
    }
  }
  return listed;
}

}  // namespace win32
