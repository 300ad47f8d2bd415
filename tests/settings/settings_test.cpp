/*
 * Checks the path of the saver's settings: defaults are built from a payload header and its
 * strings, registry values are laid over them, and settings are written back to the registry or
 * applied to the payload again. The fixture holds one payload, the defaults made from it and an
 * in-memory registry, and the tests compare whole SaverSettings values, so an unexpected change in
 * another field also shows. The last tests cover the effect list by itself, a string in which each
 * byte is the 1-based number of a checked item.
 */
#include <gtest/gtest.h>

#include "settings/effect_list.h"
#include "support/memory_registry.h"
#include "settings/settings.h"

namespace gs::settings {
namespace {

using platform::MemoryRegistry;
using platform::RegistryError;

constexpr char kTitle[] = "Summer Show";
// Ends in the text of kTitle, since ReadSettings and WriteSettings are given only the title and
// find the key from it. Change the two together.
constexpr char kKey[] = "\\Software\\Glimmerset\\Summer Show";

class SettingsTest : public ::testing::Test {
 protected:
  // The header and the effect string must be filled before DefaultsFromPayload reads them.
  // GoogleTest builds a new fixture for each test, so the registry starts empty every time.
  SettingsTest() {
    header.Seconds = 5;
    header.Stretch = 2;
    header.DisplayOrder = 1;
    header.DesktopStart = 0;
    header.Loop = 1;
    header.Mute = 0;
    header.ShuffleMelody = 7;  // any non-zero byte is on
    header.EffectSpeed = 4;
    strings[payload::kDefaultEffects] = "\x01\x02\x03";
    defaults = DefaultsFromPayload(header, strings);
  }
  payload::PayloadHeader header;
  payload::PayloadStrings strings;
  SaverSettings defaults;
  MemoryRegistry registry;
};

TEST_F(SettingsTest, DefaultsComeFromThePayload) {
  // The braces follow the member order: Seconds, Stretch, DisplayOrder, DesktopStart, Loop, Mute,
  // ShuffleMelody, Effect, EffectSpeed. Reordering the struct's members would silently change what
  // these lists mean.
  EXPECT_EQ(defaults, (SaverSettings{5, 2, 1, false, true, false, true, "\x01\x02\x03", 4}));
}

TEST_F(SettingsTest, NoKeyKeepsEveryDefaultAndWritesNothing) {
  EXPECT_EQ(ReadSettings(registry, kTitle, defaults), defaults);
  // Reading must not create the key as a side effect.
  EXPECT_FALSE(registry.KeyExists(kKey));
}

TEST_F(SettingsTest, OnlyMuteChangesOnlyMute) {
  registry.Set(kKey, "Mute", MemoryRegistry::Dword{1});
  SaverSettings expected = defaults;
  expected.Mute = true;
  EXPECT_EQ(ReadSettings(registry, kTitle, defaults), expected);
}

TEST_F(SettingsTest, EveryStoredValueOverridesItsDefault) {
  registry.Set(kKey, "Seconds", MemoryRegistry::Dword{30});
  registry.Set(kKey, "Stretch", MemoryRegistry::Dword{0xFFFFFFFF});  // read as signed: -1
  registry.Set(kKey, "DisplayOrder", MemoryRegistry::Dword{2});
  // A stored 2 reads as true: switches count as on for other values than 1 too.
  registry.Set(kKey, "DesktopStart", MemoryRegistry::Dword{2});
  registry.Set(kKey, "Loop", MemoryRegistry::Dword{0});
  registry.Set(kKey, "Mute", MemoryRegistry::Dword{0});
  registry.Set(kKey, "ShuffleMelody", MemoryRegistry::Dword{0});
  // The explicit length 4 keeps the zero and the byte after it in the stored value. Without it the
  // string would end after 5 and 6, and the cut at the zero would go untested.
  registry.Set(kKey, "Effect", MemoryRegistry::String{std::string("\x05\x06\0\x07", 4), true});
  registry.Set(kKey, "EffectSpeed", MemoryRegistry::Dword{10});
  EXPECT_EQ(ReadSettings(registry, kTitle, defaults),
            (SaverSettings{30, -1, 2, true, false, false, false, "\x05\x06", 10}))
      << "an expandable string is accepted unexpanded and ends at its first zero";
}

TEST_F(SettingsTest, ValuesOfTheWrongTypeFail) {
  struct Case {
    const char* name;
    MemoryRegistry::Value value;
  };
  // A wrong type throws instead of falling back to the default. The binary value has the bytes of
  // a little-endian 1 and is still refused, so the type decides, not the content.
  for (const Case& c : {Case{"Seconds", MemoryRegistry::String{"5"}},
                        Case{"Mute", MemoryRegistry::Binary{{1, 0, 0, 0}}},
                        Case{"Effect", MemoryRegistry::Dword{1}},
                        Case{"EffectSpeed", MemoryRegistry::String{"4", true}}}) {
    // A new registry for each case, so that an earlier bad value cannot cause the exception.
    MemoryRegistry r;
    r.Set(kKey, c.name, c.value);
    EXPECT_THROW(ReadSettings(r, kTitle, defaults), RegistryError) << c.name;
  }
}

TEST_F(SettingsTest, TheTitleNamesTheKeyExactly) {
  registry.Set("\\Software\\Glimmerset\\Other Show", "Seconds", MemoryRegistry::Dword{60});
  // The title with a trailing blank is a different key. The values 5, 60 and 61 tell which key, if
  // any, was read.
  registry.Set("\\Software\\Glimmerset\\Summer Show ", "Seconds", MemoryRegistry::Dword{61});
  EXPECT_EQ(ReadSettings(registry, kTitle, defaults).Seconds, 5);
  EXPECT_EQ(ReadSettings(registry, "Other Show", defaults).Seconds, 60);
}

TEST_F(SettingsTest, WritesAllNineInOrderCreatingTheKey) {
  const SaverSettings s{12, 1, 2, true, false, true, false, "\x01\x03\x66", 8};
  WriteSettings(registry, kTitle, s);
  EXPECT_TRUE(registry.KeyExists("\\Software\\Glimmerset"));
  EXPECT_EQ(registry.writes, (std::vector<std::string>{"Seconds", "Stretch", "DisplayOrder", "DesktopStart",
                                                       "Loop", "Mute", "ShuffleMelody", "Effect",
                                                       "EffectSpeed"}));
  // get_if gives null for a value of another type and also for a null pointer, so the assertion
  // below stops the test before the dereference.
  const auto* desktop = std::get_if<MemoryRegistry::Dword>(registry.Get(kKey, "DesktopStart"));
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(desktop->value, 1u);
  const auto* effect = std::get_if<MemoryRegistry::String>(registry.Get(kKey, "Effect"));
  ASSERT_NE(effect, nullptr);
  EXPECT_FALSE(effect->expandable);
  EXPECT_EQ(ReadSettings(registry, kTitle, defaults), s);
}

TEST_F(SettingsTest, AFailedWriteIsReported) {
  registry.fail_writes = true;
  EXPECT_THROW(WriteSettings(registry, kTitle, defaults), RegistryError);
}

// ApplySettings is checked as the inverse of DefaultsFromPayload. Switches go back as exactly 0 or
// 1: the 7 the fixture put in ShuffleMelody becomes 0.
TEST_F(SettingsTest, ApplyPutsSettingsIntoHeaderAndEffectList) {
  const SaverSettings s{9, 0, 2, true, false, true, false, "\x09", 3};
  ApplySettings(s, header, strings);
  EXPECT_EQ(DefaultsFromPayload(header, strings), s);
  EXPECT_EQ(header.ShuffleMelody, 0);
  EXPECT_EQ(header.DesktopStart, 1);
}

// Turns 1-based item numbers into a full-size check vector, so item 102 sets index 101. Items must
// lie between 1 and kEffectListSize, because the index is not checked.
std::vector<bool> Checked(std::initializer_list<int> items) {
  std::vector<bool> checks(kEffectListSize, false);
  for (int i : items) checks[static_cast<std::size_t>(i - 1)] = true;
  return checks;
}

TEST(EffectList, ItemsRoundTripAsTheirCodes) {
  const std::string list = EffectListFromChecks(Checked({1, 3, 102}));
  EXPECT_EQ(list, std::string("\x01\x03\x66"));
  // Starts with everything checked, to show that items missing from the list are cleared too.
  std::vector<bool> checks(kEffectListSize, true);
  ChecksFromEffectList(list, checks);
  EXPECT_EQ(checks, Checked({1, 3, 102}));
}

TEST(EffectList, EmptyTextClearsEveryCheck) {
  std::vector<bool> checks(kEffectListSize, true);
  ChecksFromEffectList("", checks);
  EXPECT_EQ(checks, Checked({}));
  EXPECT_EQ(EffectListFromChecks(checks), "");
}

TEST(EffectList, RepeatsCheckTheSameItem) {
  std::vector<bool> checks(kEffectListSize, false);
  ChecksFromEffectList("\x05\x02\x05", checks);
  EXPECT_EQ(checks, Checked({2, 5}));
  EXPECT_EQ(EffectListFromChecks(checks), "\x02\x05") << "written back in increasing order, once each";
}

TEST(EffectList, CodesOutsideTheListAreErrors) {
  // The codes 0, 103 and 255 are refused, also when a valid code comes before them. The length 2
  // is needed to keep the zero byte in the first string.
  for (const std::string& bad : {std::string("\x01\0", 2), std::string("\x67"), std::string("\x02\xFF")}) {
    std::vector<bool> checks(kEffectListSize, false);
    EXPECT_THROW(ChecksFromEffectList(bad, checks), EffectListError);
  }
  std::vector<bool> all(kEffectListSize, false);
  EXPECT_NO_THROW(ChecksFromEffectList("\x66", all)) << "102 is the last item";
}

}  // namespace
}  // namespace gs::settings
