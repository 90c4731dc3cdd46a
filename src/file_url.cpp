#include "file_url.h"

#include <cstring>

namespace {

bool IsAsciiAlphanumeric(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9');
}

std::string Encode(const std::string& text, const char* keptPunctuation) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    // strchr finds a NUL byte at the terminator.
    if (IsAsciiAlphanumeric(c) ||
        (c != '\0' && std::strchr(keptPunctuation, c) != nullptr)) {
      encoded += c;
      continue;
    }
    const unsigned byte = static_cast<unsigned char>(c);
    encoded += '%';
    encoded += kHex[byte >> 4];
    encoded += kHex[byte & 15];
  }
  return encoded;
}

}  // namespace

std::string EncodeUrlPath(const std::string& path) {
  return Encode(path, "!$&'()*+,-./:=@_~");
}

std::string EncodeUrlValue(const std::string& value) {
  return Encode(value, "-._~");
}

std::string FileUrl(const std::string& host, const std::string& path,
                    const OpenRequest& request) {
  std::string url = "file://" + EncodeUrlValue(host) + EncodeUrlPath(path);
  // Given both, Chromium takes the page and Firefox the name: send one.
  if (request.pageNumber > 0) {
    url += "#page=" + std::to_string(request.pageNumber);
  } else if (!request.destination.empty()) {
    url += "#nameddest=" + EncodeUrlValue(request.destination);
  }
  return url;
}
