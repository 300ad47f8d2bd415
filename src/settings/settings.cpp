/*
 * Carries the settings along one path: the payload header gives the defaults, registry values
 * override them one by one, and ApplySettings puts the result back into the header and strings.
 * WriteSettings saves under the same key and value names that ReadSettings looks for, so the two
 * must change together. Flags travel as integers: a non-zero value reads as true, and true is
 * stored as 1.
 */
#include "settings/settings.h"

#include <vector>

#include "settings/effect_list.h"

namespace gs::settings {

std::string SettingsKey(const std::string& title) { return "\\Software\\Glimmerset\\" + title; }

SaverSettings DefaultsFromPayload(const payload::PayloadHeader& h, const payload::PayloadStrings& strings) {
  SaverSettings s;
  s.Seconds = h.Seconds;
  s.Stretch = h.Stretch;
  s.DisplayOrder = h.DisplayOrder;
  s.DesktopStart = h.DesktopStart != 0;
  s.Loop = h.Loop != 0;
  s.Mute = h.Mute != 0;
  s.ShuffleMelody = h.ShuffleMelody != 0;
  s.Effect = strings[payload::kDefaultEffects];
  s.EffectSpeed = h.EffectSpeed;
  return s;
}

SaverSettings ReadSettings(platform::Registry& registry, const std::string& title, SaverSettings s,
                           Unreadable unreadable) {
  std::unique_ptr<platform::RegistryKey> key;
  try {
    key = registry.OpenCurrentUser(SettingsKey(title), false);
  } catch (const platform::RegistryError&) {
    if (unreadable == Unreadable::Fail) throw;
  }
  // A missing key, or with UseDefault one that cannot be opened, leaves the defaults in s as they
  // are.
  if (!key) return s;
  // Each value on its own: one bad value costs only itself its user's choice.
  auto read = [&](const char* name, auto&& assign) {
    try {
      if (key->ValueExists(name)) assign();
    } catch (const std::runtime_error&) {
      if (unreadable == Unreadable::Fail) throw;
    }
  };
  auto number = [&](const char* name, std::int32_t& field) {
    // When ReadInteger throws, the assignment does not happen, so the default stays in field.
    read(name, [&] { field = key->ReadInteger(name); });
  };
  auto flag = [&](const char* name, bool& field) {
    read(name, [&] { field = key->ReadInteger(name) != 0; });
  };
  number("Seconds", s.Seconds);
  number("Stretch", s.Stretch);
  number("DisplayOrder", s.DisplayOrder);
  flag("DesktopStart", s.DesktopStart);
  flag("Loop", s.Loop);
  flag("Mute", s.Mute);
  flag("ShuffleMelody", s.ShuffleMelody);
  read("Effect", [&] {
    std::string list = key->ReadString("Effect");
    if (unreadable == Unreadable::UseDefault) {
      // The list is tried on scratch marks first. A bad one throws EffectListError, a
      // runtime_error that read catches, so the assignment to s.Effect is not reached and the
      // author's list stays.
      std::vector<bool> checks(kEffectListSize);
      ChecksFromEffectList(list, checks);
    }
    s.Effect = std::move(list);
  });
  number("EffectSpeed", s.EffectSpeed);
  return s;
}

void WriteSettings(platform::Registry& registry, const std::string& title, const SaverSettings& s) {
  auto key = registry.OpenCurrentUser(SettingsKey(title), true);
  if (!key) throw platform::RegistryError("cannot open or create the settings key");
  key->WriteInteger("Seconds", s.Seconds);
  key->WriteInteger("Stretch", s.Stretch);
  key->WriteInteger("DisplayOrder", s.DisplayOrder);
  key->WriteInteger("DesktopStart", s.DesktopStart ? 1 : 0);
  key->WriteInteger("Loop", s.Loop ? 1 : 0);
  key->WriteInteger("Mute", s.Mute ? 1 : 0);
  key->WriteInteger("ShuffleMelody", s.ShuffleMelody ? 1 : 0);
  key->WriteString("Effect", s.Effect);
  key->WriteInteger("EffectSpeed", s.EffectSpeed);
}

// The reverse of DefaultsFromPayload, field for field, except that flags are normalised: a 5 in
// the header comes back as 1.
void ApplySettings(const SaverSettings& s, payload::PayloadHeader& h, payload::PayloadStrings& strings) {
  h.Seconds = s.Seconds;
  h.Stretch = s.Stretch;
  h.DisplayOrder = s.DisplayOrder;
  h.DesktopStart = s.DesktopStart ? 1 : 0;
  h.Loop = s.Loop ? 1 : 0;
  h.Mute = s.Mute ? 1 : 0;
  h.ShuffleMelody = s.ShuffleMelody ? 1 : 0;
  strings[payload::kDefaultEffects] = s.Effect;
  h.EffectSpeed = s.EffectSpeed;
}

}  // namespace gs::settings
