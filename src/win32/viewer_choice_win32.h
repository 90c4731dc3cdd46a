// The viewer that -a names, on Windows, and the list of the known viewers
// installed here.
#ifndef PDFJUMP_VIEWER_CHOICE_WIN32_H
#define PDFJUMP_VIEWER_CHOICE_WIN32_H

#include <string>
#include <vector>

#include "host.h"

namespace win32 {

// `name` is a viewer's name as KnownViewers gives it, in any letter case, or
// a program's path. The choice's viewerPath is the program's full path.
ViewerChoice ChooseViewer(const std::string& name);
std::vector<ListedViewer> ListViewers();

}  // namespace win32

#endif
