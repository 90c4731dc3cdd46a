// The viewer that -a names, on Windows, and the list of the known viewers
// installed here.
#ifndef PDFJUMP_VIEWER_CHOICE_WIN32_H
#define PDFJUMP_VIEWER_CHOICE_WIN32_H

#include <string>
#include <vector>

#include "host.h"

namespace win32 {

// `name` is a viewer's name as KnownViewers gives it, in any letter case, or
// a program's path (it holds a \, / or :), taken as given. A name is found
// as the system finds the viewer: the default for .pdf files, the ProgIDs
// and the "Open with" list registered for them, the registered
// applications, App Paths, then the install folders. The choice's
// viewerPath is the program's full path.
ViewerChoice ChooseViewer(const std::string& name);
// Each known viewer found so, in KnownViewers' order, with what a jump does
// there; the default for .pdf files marked, and listed last by its file
// name when it is none of them.
std::vector<ListedViewer> ListViewers();

}  // namespace win32

#endif
