// The file: URL that a browser on Windows is started with. Pure text logic.
#ifndef PDFJUMP_FILE_URL_WIN32_H
#define PDFJUMP_FILE_URL_WIN32_H

#include <optional>
#include <string>

#include "request.h"

namespace win32 {

// The file: URL of an absolute Windows path (a drive's, or a UNC path, with
// or without the \\?\ prefix) and the request's place in the document; none
// for a path of any other form.
std::optional<std::string> WindowsFileUrl(const std::string& absolutePath,
                                          const OpenRequest& request);

}  // namespace win32

#endif
