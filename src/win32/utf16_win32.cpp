/*
 * Converts text to and from UTF-16 by calling the Win32 function twice, first to measure, then to
 * fill a string of that size.
 */
#include <windows.h>
// windows.h first.
#include <climits>
#include <cwchar>

#include "utf16_win32.h"

namespace platform {

bool Widen(unsigned codePage, const std::string& text, std::wstring& wide) {
  wide.clear();
  if (text.size() > INT_MAX) return false;
  // The API fails on a length of zero, so empty text has to succeed before the call.
  if (text.empty()) return true;
  const int length = static_cast<int>(text.size());
  // Without a buffer the call only counts UTF-16 units: the UTF-8 bytes C3 A9 give 1.
  const int wideLength = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS,
                                             text.data(), length, nullptr, 0);
  if (wideLength <= 0) return false;
  wide.assign(static_cast<std::size_t>(wideLength), L'\0');
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(),
                             length, &wide[0], wideLength) == wideLength;
}

std::string Utf8(const wchar_t* wide, std::size_t length) {
  if (length == 0 || length > INT_MAX) return std::string();
  const int wideLength = static_cast<int>(length);
  // The explicit length keeps a terminator out of the count: U+00E9 alone gives 2.
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, nullptr, 0,
                                       nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, &utf8[0], size, nullptr,
                      nullptr);
  return utf8;
}

// `wide` must be non-null and zero-terminated for wcslen.
std::string Utf8(const wchar_t* wide) { return Utf8(wide, std::wcslen(wide)); }

std::wstring Wide(const std::string& utf8, bool& ok) {
  std::wstring wide;
  ok = Widen(CP_UTF8, utf8, wide);
  return wide;
}

}  // namespace platform
