// The viewer that -a names, on a POSIX desktop, and the list of the known
// viewers installed here.
#ifndef PDFJUMP_VIEWER_CHOICE_POSIX_H
#define PDFJUMP_VIEWER_CHOICE_POSIX_H

#include <string>
#include <vector>

#include "host.h"

namespace posix {

// `name` is a viewer's name as KnownViewers gives it, in any letter case, a
// desktop entry's id or a program's path (one with a slash). The choice's
// viewerPath is a desktop id, or the program's absolute path.
ViewerChoice ChooseViewer(const std::string& name);
std::vector<ListedViewer> ListViewers();

}  // namespace posix

#endif
