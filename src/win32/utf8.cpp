/*
 * Both conversions work in two passes: the first call only measures, then a buffer of exactly that
 * length is filled by the second. Both passes run in strict mode, so malformed text ends in an
 * EncodingError instead of replacement characters. A caller therefore gets the whole text or an
 * exception.
 */
#include "win32/utf8.h"

#include <windows.h>

#include <climits>

namespace gs::win32 {

std::wstring WidenUtf8(std::string_view utf8) {
  // The system call fails on a length of zero, so an empty text would otherwise be reported as
  // malformed.
  if (utf8.empty()) return {};
  if (utf8.size() > static_cast<std::size_t>(INT_MAX)) throw EncodingError("text too long to convert");
  const int in = static_cast<int>(utf8.size());
  // With an explicit length the view needs no terminator and n counts none: the two bytes of "é"
  // give n = 1.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in, nullptr, 0);
  if (n <= 0) throw EncodingError("'" + std::string(utf8) + "' is not valid UTF-8");
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in, wide.data(), n) != n)
    throw EncodingError("'" + std::string(utf8) + "' is not valid UTF-8");
  return wide;
}

std::string NarrowToUtf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  if (utf16.size() > static_cast<std::size_t>(INT_MAX)) throw EncodingError("text too long to convert");
  const int in = static_cast<int>(utf16.size());
  const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), in, nullptr, 0, nullptr, nullptr);
  if (n <= 0) throw EncodingError("a name from the system holds an unpaired UTF-16 surrogate");
  std::string utf8(static_cast<std::size_t>(n), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), in, utf8.data(), n, nullptr, nullptr) != n)
    throw EncodingError("a name from the system holds an unpaired UTF-16 surrogate");
  return utf8;
}

}  // namespace gs::win32
