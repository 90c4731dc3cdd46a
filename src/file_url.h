// file: URLs for the browsers: a document's absolute path and the place to
// open it at, percent-encoded so that a browser reads both back unchanged.
// Pure text logic.
#ifndef PDFJUMP_FILE_URL_H
#define PDFJUMP_FILE_URL_H

#include <string>

#include "request.h"

// `path`, '/'-separated bytes, as the path of a URL: every byte but the
// ASCII letters and digits and !$&'()*+,-./:=@_~ as %XX. So blanks, '#',
// '%', '?', ';', '"', '\\', control characters and every non-ASCII byte are
// encoded; GLib's g_filename_to_uri keeps the same set.
std::string EncodeUrlPath(const std::string& path);

// A host name, or a value in the fragment, which the browsers read as
// search parameters: every byte but the ASCII letters and digits and -._~
// as %XX, so '+', '&', '=' and '#' too.
std::string EncodeUrlValue(const std::string& value);

// "file://" HOST PATH, then "#page=N" when the request asks for a page, else
// "#nameddest=NAME" when it asks for a destination, never both. With a
// line's place, the page is followed by "&zoom=SCALE,LEFT,TOP" that puts
// the line at the top of the view. `path` begins with '/'; HOST is empty
// for this machine.
std::string FileUrl(const std::string& host, const std::string& path,
                    const OpenRequest& request);

#endif
