#pragma once
// Which stored texts the desktop may be asked to open: the saver's web
// address and its exit address come from the author's payload, so only web
// and mail addresses pass, never a program, a file or a script.
#include <optional>
#include <string>
#include <string_view>

namespace gs::platform {

// The address to hand to the desktop for `text`, or nothing when it is no
// web or mail address. "http://", "https://", "ftp://" and "mailto:" (in any
// case) pass as they are; an address written without a scheme, as people
// write them, gets the one the Windows shell gives it: "www.example.org"
// becomes "https://www.example.org" and "ftp.example.org"
// "ftp://ftp.example.org". Everything else, leading blanks included, is
// refused.
std::optional<std::string> OpenableAddress(std::string_view text);

}  // namespace gs::platform
