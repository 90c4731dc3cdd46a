#include "viewer_choice_posix.h"

#include "platform_posix.h"
#include "text.h"
#include "viewers_posix.h"

namespace posix {

namespace {

std::string KnownNames() {
  std::string names;
  for (const KnownViewer& viewer : KnownViewers()) {
    names += (names.empty() ? "" : ", ") + viewer.name;
  }
  return names;
}

// The first of the viewer's programs on PATH; empty when none is there.
std::string ProgramOnPath(const KnownViewer& viewer) {
  for (const std::string& program : viewer.programs) {
    const std::string found = platform::FindProgram(program.c_str());
    if (!found.empty()) return found;
  }
  return std::string();
}

}  // namespace

ViewerChoice ChooseViewer(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    if (!platform::IsExecutableFile(name.c_str())) {
      return {"", "Viewer '" + name + "' is not a program\n"};
    }
    return {platform::AbsolutePath(name.c_str()).value_or(""), ""};
  }
  for (const KnownViewer& viewer : KnownViewers()) {
    if (!EqualsAsciiCase(name, viewer.name)) continue;
    const std::string program = ProgramOnPath(viewer);
    if (program.empty()) return {"", viewer.name + " is not installed here\n"};
    return {program, ""};
  }
  return {"", "Unknown viewer '" + name + "' (known: " + KnownNames() + ")\n"};
}

std::vector<ListedViewer> ListViewers() {
  std::vector<ListedViewer> listed;
  for (const KnownViewer& viewer : KnownViewers()) {
    const std::string program = ProgramOnPath(viewer);
    if (!program.empty()) {
      listed.push_back({viewer.name, AbilitiesOf(viewer.family), program});
    }
  }
  return listed;
}

}  // namespace posix
