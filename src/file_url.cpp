#include "file_url.h"

#include <algorithm>
#include <cmath>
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

std::string Whole(double value) {
  return std::to_string(static_cast<long long>(value));
}

// SCALE,LEFT,TOP with the browser's own fit kept: PDF.js takes "auto", and
// Chromium's viewer leaves the zoom alone for 0. PDF.js places by points
// from the page's bottom and reads whole numbers only; Chromium's viewer by
// CSS pixels at 100 % from the page's top. Rounded so that the line's top
// stays in view.
std::string ZoomAt(const LinePlace& place) {
  const double left = std::max(place.left, 0.0);
  const double top = std::max(place.top, 0.0);
  if (place.fromBottom) {
    return "auto," + Whole(std::floor(left)) + "," +
           Whole(std::ceil(std::max(place.pageTop - top, 0.0)));
  }
  constexpr double kPixelsPerPoint = 96.0 / 72.0;
  return "0," + Whole(std::floor(left * kPixelsPerPoint)) + "," +
         Whole(std::floor(top * kPixelsPerPoint));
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
    if (request.linePlace.known) url += "&zoom=" + ZoomAt(request.linePlace);
  } else if (!request.destination.empty()) {
    url += "#nameddest=" + EncodeUrlValue(request.destination);
  }
  return url;
}
