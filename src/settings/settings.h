#pragma once
// The user's nine settings. The payload supplies the author's defaults;
// values stored under "\Software\Glimmerset\" + Title override them.
#include <cstdint>
#include <string>

#include "payload/format.h"
#include "platform/registry.h"

namespace gs::settings {

struct SaverSettings {
  std::int32_t Seconds = 0;
  std::int32_t Stretch = 0;
  std::int32_t DisplayOrder = 0;
  bool DesktopStart = false;
  bool Loop = false;
  bool Mute = false;
  bool ShuffleMelody = false;
  std::string Effect;  // an EffectList
  std::int32_t EffectSpeed = 0;

  bool operator==(const SaverSettings&) const = default;
};

// "\Software\Glimmerset\" + title, the title exactly as stored.
std::string SettingsKey(const std::string& title);

SaverSettings DefaultsFromPayload(const payload::PayloadHeader& header,
                                  const payload::PayloadStrings& strings);

// What a per-user value that cannot be used does: the show refuses to run
// on it; the configuration dialog takes the author's value instead, so that
// the user can repair the settings by closing it.
enum class Unreadable { Fail, UseDefault };

// Replaces each default whose value exists under the title's key; a missing
// key keeps them all. A value of the wrong type, or an effect list naming an
// effect outside the list, throws (platform::RegistryError, EffectListError)
// or, with UseDefault, keeps the default. Nothing is written.
SaverSettings ReadSettings(platform::Registry& registry, const std::string& title, SaverSettings defaults,
                           Unreadable unreadable = Unreadable::Fail);

// Writes all nine values, creating the key and its parents when needed. The
// first failure throws and the remaining values are not written.
void WriteSettings(platform::Registry& registry, const std::string& title, const SaverSettings& settings);

// Puts the settings where the running program keeps them: the header's
// fields of the same names and the effect list in strings entry 11.
void ApplySettings(const SaverSettings& settings, payload::PayloadHeader& header,
                   payload::PayloadStrings& strings);

}  // namespace gs::settings
