#pragma once
// An EffectList is a text whose character codes are the allowed EffectIds,
// which are also the 1-based positions in the configuration panel's list of
// effects.
#include <stdexcept>
#include <string>
#include <vector>

namespace gs::settings {

inline constexpr int kEffectListSize = 102;

struct EffectListError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The codes index + 1 of the checked items, in increasing order. A list
// longer than 255 items cannot be written as byte codes and is an error.
std::string EffectListFromChecks(const std::vector<bool>& checks);

// Clears every mark, then checks the item of each character (code - 1). A
// code of 0 or above checks.size() names no item and is an error; the marks
// are then left cleared.
void ChecksFromEffectList(const std::string& list, std::vector<bool>& checks);

}  // namespace gs::settings
