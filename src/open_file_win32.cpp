/*
 * Opens a file by its UTF-8 name, converting the name to UTF-16 in two calls: one to measure, one
 * to fill.
 */
#include <windows.h>
// windows.h first.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "open_file.h"

namespace platform {

int OpenForReading(const char* path) {
  const std::size_t length = std::strlen(path);
  // The length counts the terminating NUL, so size covers it and is at least 1 for a valid name,
  // even an empty one.
  const int size =
      length > INT_MAX
          ? 0
          : MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path,
                                static_cast<int>(length) + 1, nullptr, 0);
  // Not UTF-8: no file has that name.
  if (size <= 0) {
    errno = ENOENT;
    return -1;
  }
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path,
                      static_cast<int>(length) + 1, &wide[0], size);
  return _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
}

}  // namespace platform
