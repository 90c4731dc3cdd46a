/*
 * Builds absolute source names by joining text; the source itself is not looked up on disk.
 */
#include "forward_search_posix.h"

#include "platform.h"
#include "text.h"

namespace posix {

std::optional<std::string> AbsoluteSource(const std::string& absoluteDocument,
                                          const std::string& input) {
  if (input.empty() || !IsUtf8(input)) return std::nullopt;
  if (input[0] == '/') return input;
  const std::size_t slash = absoluteDocument.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  // Keeps the slash and does not normalise: "/d/x.pdf" with "./main.tex" gives "/d/./main.tex". A
  // document path without a slash has no folder to join to.
  return absoluteDocument.substr(0, slash + 1) + input;
}

std::optional<std::string> SourceBesideDocument(const std::string& documentPath,
                                                const std::string& input) {
  const std::optional<std::string> absolute =
      platform::AbsolutePath(documentPath.c_str());
  if (!absolute) return std::nullopt;
  return AbsoluteSource(*absolute, input);
}

}  // namespace posix
