#include <windows.h>
// windows.h first.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <string>

#include "open_file.h"
#include "utf16_win32.h"

namespace platform {

int OpenForReading(const char* path) {
  bool ok = false;
  const std::wstring wide = Wide(path, ok);
  // Not UTF-8: no file has that name.
  if (!ok || wide.empty()) {
    errno = ENOENT;
    return -1;
  }
  return _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
}

}  // namespace platform
