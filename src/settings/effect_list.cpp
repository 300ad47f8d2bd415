/*
 * Converts between check marks and effect lists, whose bytes are 1-based item numbers: marks on
 * items 0 and 2 give the bytes 1 and 3, and those bytes set the same marks again.
 */
#include "settings/effect_list.h"

#include <algorithm>

namespace gs::settings {

std::string EffectListFromChecks(const std::vector<bool>& checks) {
  if (checks.size() > 255) throw EffectListError("an effect list holds at most 255 items");
  std::string list;
  for (std::size_t i = 0; i < checks.size(); ++i)
    if (checks[i]) list += static_cast<char>(static_cast<unsigned char>(i + 1));
  return list;
}

void ChecksFromEffectList(const std::string& list, std::vector<bool>& checks) {
  std::fill(checks.begin(), checks.end(), false);
  for (const char c : list) {
    // Taken through unsigned char, since plain char may be signed and codes above 127 would then
    // turn negative.
    const auto code = static_cast<unsigned char>(c);
    if (code == 0 || code > checks.size()) {
      std::fill(checks.begin(), checks.end(), false);
      throw EffectListError("effect list names effect " + std::to_string(code) +
                            ", outside 1.." + std::to_string(checks.size()));
    }
    checks[code - 1u] = true;
  }
}

}  // namespace gs::settings
