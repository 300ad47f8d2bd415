/*
 * Compares the start of a text with a short list of prefixes: one with an accepted scheme comes
 * back unchanged, one that looks like a bare host gets a scheme in front, and the rest gives
 * nothing.
 */
#include "platform/address.h"

#include <cctype>

namespace gs::platform {
namespace {

// Only `text` is lowered, so `prefix` must be passed in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

std::optional<std::string> OpenableAddress(std::string_view text) {
  for (std::string_view scheme : {"http://", "https://", "ftp://", "mailto:"})
    if (StartsWithNoCase(text, scheme)) return std::string(text);
  // A bare host needs at least one character after its first label.
  struct Bare {
    std::string_view start, scheme;
  };
  for (const Bare& bare : {Bare{"www.", "https://"}, Bare{"ftp.", "ftp://"}})
    if (text.size() > bare.start.size() && StartsWithNoCase(text, bare.start))
      return std::string(bare.scheme) + std::string(text);
  return std::nullopt;
}

}  // namespace gs::platform
