// The viewer that -a names, on a POSIX desktop, and the list of the known
// viewers installed here.
#ifndef PDFJUMP_VIEWER_CHOICE_POSIX_H
#define PDFJUMP_VIEWER_CHOICE_POSIX_H

#include <string>
#include <vector>

#include "host.h"

namespace posix {

// `name` is a viewer's name as KnownViewers gives it, in any letter case
// (found among the installed desktop entries, those for PDF files first and
// the default first of all, then on PATH), a desktop entry's id or a
// program's path (one with a slash). The choice's viewerPath is a desktop
// id, or the program's absolute path.
ViewerChoice ChooseViewer(const std::string& name);
// Each known viewer found, as -a finds it by its name, and the system's
// default for PDF files, marked, after them when it is none of them.
std::vector<ListedViewer> ListViewers();
// Whether a viewerPath is a program's path, as ChooseViewer gives one,
// rather than a desktop id, which never holds a slash.
bool IsProgramPath(const std::string& viewerPath);

}  // namespace posix

#endif
