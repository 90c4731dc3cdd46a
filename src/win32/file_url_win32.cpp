#include "file_url_win32.h"

#include "file_url.h"
#include "text.h"

namespace win32 {

std::optional<std::string> WindowsFileUrl(const std::string& absolutePath,
                                          const OpenRequest& request) {
  std::string path = absolutePath;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // The long-path prefix names the same file as the path without it.
  if (StartsWithAsciiCase(path, "//?/UNC/")) {
    path.erase(2, 6);
  } else if (StartsWithAsciiCase(path, "//?/")) {
    path.erase(0, 4);
  }
  const bool drive = path.size() >= 3 && AsciiLower(path[0]) >= 'a' &&
                     AsciiLower(path[0]) <= 'z' && path[1] == ':' &&
                     path[2] == '/';
  if (drive) return FileUrl("", "/" + path, request);
  if (!StartsWith(path, "//")) return std::nullopt;
  // \\server\share\x.pdf is file://server/share/x.pdf.
  const std::size_t slash = path.find('/', 2);
  if (slash == std::string::npos) return std::nullopt;
  const std::string host = path.substr(2, slash - 2);
  // Empty, or a device path's "." or "?": no server.
  if (host.empty() || host == "." || host == "?") return std::nullopt;
  return FileUrl(host, path.substr(slash), request);
}

}  // namespace win32
