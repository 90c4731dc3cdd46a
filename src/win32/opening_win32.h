// How a document is opened, closed and handed the editor command on
// Windows: the program classified, its family's parameters built and its
// opening run; the run's hosts, one a release of the viewer table.
#ifndef PDFJUMP_OPENING_WIN32_H
#define PDFJUMP_OPENING_WIN32_H

#include "host.h"

namespace win32 {

extern const Host kHost;
extern const Host kEarlierHost;  // the table of the earlier release

}  // namespace win32

#endif
