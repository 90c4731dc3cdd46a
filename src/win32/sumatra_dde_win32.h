// A SumatraPDF that is already running takes the document by DDE, so that
// no second viewer process is started only to hand the request over.
#ifndef PDFJUMP_SUMATRA_DDE_WIN32_H
#define PDFJUMP_SUMATRA_DDE_WIN32_H

#include <optional>
#include <string>

#include "request.h"

namespace win32 {

constexpr const char* kSumatraService = "SUMATRA";

// The source file that SumatraPDF's own forward search is given for
// `input`, a name as a SyncTeX file records it: the name itself, or made
// absolute against the folder of the document's `absolutePath` where it is
// relative. None when the viewer cannot be given it.
std::optional<std::string> SumatraSourcePath(const std::string& absolutePath,
                                             const std::string& input);
// The one execute text that opens `absolutePath` and has the viewer find
// and mark the found line, or else goes to the page or destination asked
// for, both in UTF-8; none when a value cannot be sent.
std::optional<std::string> SumatraCommandText(const std::string& absolutePath,
                                              const OpenRequest& request);
// True when a running SumatraPDF accepted the document; false when none
// answered, the text cannot be sent or the viewer refused it, and the
// viewer must be started instead.
bool HandOverToSumatra(const std::string& documentPath,
                       const OpenRequest& request);

}  // namespace win32

#endif
