#pragma once
// Paths travel through the core as UTF-8 and through the system as UTF-16.
// They are converted here, at the front-end's edge, and handed to the wide
// calls: the ANSI calls turn every character outside the system's code page
// into '?', so a temporary folder or a saver's folder named in another
// language could not be opened. Texts of the payload are no paths: they
// stay bytes in the ANSI code page and never pass through here.
#include <stdexcept>
#include <string>
#include <string_view>

namespace gs::win32 {

// A text that is not what its encoding promises: malformed UTF-8 (a stray
// continuation byte, a cut-off sequence, an overlong form, an encoded
// surrogate), or UTF-16 with an unpaired surrogate.
struct EncodingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// UTF-8 to UTF-16; EncodingError on malformed input, which is never
// patched into a different path.
std::wstring WidenUtf8(std::string_view utf8);

// UTF-16 to UTF-8; EncodingError on an unpaired surrogate.
std::string NarrowToUtf8(std::wstring_view utf16);

}  // namespace gs::win32
