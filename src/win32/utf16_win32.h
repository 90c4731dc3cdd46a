// The one conversion between the program's UTF-8 and the UTF-16 (or a code
// page's bytes) of the Win32 calls.
#ifndef PDFJUMP_UTF16_WIN32_H
#define PDFJUMP_UTF16_WIN32_H

#include <cstddef>
#include <string>

namespace platform {

// `text` in `codePage` as UTF-16, no terminator added; false when it does
// not convert whole.
bool Widen(unsigned codePage, const std::string& text, std::wstring& wide);
// The program's UTF-8 text for a W function; empty, and `ok` false, when it
// is not valid UTF-8 (no system name is then meant).
std::wstring Wide(const std::string& utf8, bool& ok);
// UTF-16 from the system as UTF-8. A lone surrogate, which a file name may
// hold, has no UTF-8 form; it becomes U+FFFD, and no such file is found.
std::string Utf8(const wchar_t* wide, std::size_t length);
std::string Utf8(const wchar_t* wide);

}  // namespace platform

#endif
