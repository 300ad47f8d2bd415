// Per-user settings of any type and size, as an older version, another
// program or a hand edit may leave them. The show may refuse them with one
// of the two errors the settings store throws; the configuration dialog
// must take every one of them and come out with values it can show.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "settings/effect_list.h"
#include "settings/settings.h"
#include "support/memory_registry.h"

namespace {

using gs::platform::MemoryRegistry;

constexpr const char* kNames[] = {"Seconds", "Stretch", "DisplayOrder", "DesktopStart", "Loop",
                                  "Mute", "ShuffleMelody", "Effect", "EffectSpeed", "Other"};

// Records of [name, type, length, bytes...] until the input ends.
void Plant(MemoryRegistry& registry, const std::string& key, const std::uint8_t* data, std::size_t size) {
  std::size_t i = 0;
  while (i + 3 <= size) {
    const char* name = kNames[data[i] % std::size(kNames)];
    const int type = data[i + 1] % 4;
    std::size_t length = data[i + 2];
    i += 3;
    if (length > size - i) length = size - i;
    const std::string bytes(reinterpret_cast<const char*>(data + i), length);
    i += length;
    switch (type) {
      case 0: {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4 && k < bytes.size(); ++k)
          v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])) << (8 * k);
        registry.Set(key, name, MemoryRegistry::Dword{v});
        break;
      }
      case 1: registry.Set(key, name, MemoryRegistry::String{bytes, false}); break;
      case 2: registry.Set(key, name, MemoryRegistry::String{bytes, true}); break;
      default: registry.Set(key, name, MemoryRegistry::Binary{{bytes.begin(), bytes.end()}}); break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryRegistry registry;
  Plant(registry, gs::settings::SettingsKey("Show"), data, size);
  gs::settings::SaverSettings defaults;
  defaults.Effect = std::string("\x01\x02\x66", 3);
  try {
    gs::settings::ReadSettings(registry, "Show", defaults, gs::settings::Unreadable::Fail);
  } catch (const gs::platform::RegistryError&) {
  } catch (const gs::settings::EffectListError&) {
  }
  // No catch here: any exception is a finding.
  const gs::settings::SaverSettings s =
      gs::settings::ReadSettings(registry, "Show", defaults, gs::settings::Unreadable::UseDefault);
  std::vector<bool> checks(gs::settings::kEffectListSize);
  gs::settings::ChecksFromEffectList(s.Effect, checks);
  return 0;
}
