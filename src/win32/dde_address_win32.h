// Which DDE service and topic Acrobat and Reader are addressed on: the one
// the .pdf association registers, or a Reader release's own from the table.
#ifndef PDFJUMP_DDE_ADDRESS_WIN32_H
#define PDFJUMP_DDE_ADDRESS_WIN32_H

#include "dde_exchange_win32.h"
#include "viewer_class_win32.h"

namespace win32 {

// The DDE service and topic that the .pdf association registers for its
// "open" verb, as the shell finds them: the user's choice of program where
// one is recorded, else the machine's. An empty service when there is none
// or it cannot be a DDE name.
DdeAddress RegisteredDdeAddress();
// The service that only the associated viewer answers on: the registered
// one, else a Reader release's own from the table; an empty service when
// neither is known, and a server there may be another program.
DdeAddress ViewersOwnDdeAddress(const ViewerClass& viewer,
                                ViewerRelease release);
// The table's service for the viewer, on "control".
DdeAddress TableDdeAddress(const ViewerClass& viewer);
// Where Acrobat is addressed: the registered service, else the table's, on
// "control" unless the registration names another topic. The earlier
// release reads no registration.
DdeAddress ChooseDdeAddress(const ViewerClass& viewer, ViewerRelease release);

}  // namespace win32

#endif
