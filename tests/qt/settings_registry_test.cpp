/*
 * Checks a registry whose keys are text files in a folder: how key names become file names, when a
 * key comes into being, and which values are accepted as integers or strings. The fixture gives
 * each test a new temporary directory, so no state passes between tests. A test builds the
 * registry on a folder in it, opens a key by its path, and reads or writes typed values through
 * that key. Tests of hand-edited files write the text first and open the key afterwards. The last
 * tests pass the registry to the core's own settings functions, to see that values and errors come
 * through them unchanged.
 */
#include "qt/settings_registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "settings/settings.h"

namespace gs::qt {
namespace {

class SettingsFiles : public ::testing::Test {
 protected:
  // A folder below the temporary directory that does not exist yet, so a test can see the registry
  // create it and with which permissions.
  std::string Folder() const { return (dir_.path() + "/glimmerset").toStdString(); }
  // Creates the settings folder first, as opening a file for writing does not make its
  // directories. The file is flushed and closed when f goes out of scope, so the registry then
  // finds the whole text.
  void WriteFile(const std::string& path, const char* text) {
    QDir().mkpath(QString::fromStdString(Folder()));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QTemporaryDir dir_;
};

TEST_F(SettingsFiles, TitlesAndOtherKeysHaveTheirOwnFiles) {
  SettingsRegistry r(Folder());
  // A title keeps its case in the file name. The fixed part of the key is matched without regard
  // to case, with or without a leading backslash.
  EXPECT_EQ(r.FileOf("\\Software\\Glimmerset\\My Show"), Folder() + "/My Show.conf");
  EXPECT_EQ(r.FileOf("software\\GLIMMERSET\\My Show"), Folder() + "/My Show.conf");
  // Any other key goes to a hidden file in lower case, with '_' for the backslash. Only the start
  // of the name is checked; rfind(..., 0) == 0 means "begins with".
  EXPECT_EQ(r.FileOf("Control Panel\\Desktop").rfind(Folder() + "/.control panel_desktop-", 0), 0u);
  const std::string evil = r.FileOf("\\Software\\Glimmerset\\..\\..\\x");
  EXPECT_EQ(evil.rfind(Folder() + "/", 0), 0u);
  // The search starts just after the folder's separator. No further '/' may follow, so a title
  // with "..\" parts still names a file directly in the folder.
  EXPECT_EQ(evil.find('/', Folder().size() + 1), std::string::npos);
}

TEST_F(SettingsFiles, MissingKeyIsNoneUntilCreated) {
  SettingsRegistry r(Folder());
  EXPECT_EQ(r.OpenCurrentUser("Software\\Glimmerset\\T", false), nullptr);
  ASSERT_NE(r.OpenCurrentUser("Software\\Glimmerset\\T", true), nullptr);
  EXPECT_NE(r.OpenCurrentUser("Software\\Glimmerset\\T", false), nullptr);
  // The folder that was created must be readable by neither the group nor others.
  EXPECT_EQ(QFile::permissions(QString::fromStdString(Folder())) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());
}

TEST_F(SettingsFiles, ValuesKeepTheirTypes) {
  SettingsRegistry r(Folder());
  {
    // The writing key is destroyed at the end of this block, so the reads below go through a newly
    // opened one.
    auto key = r.OpenCurrentUser("Software\\Glimmerset\\T", true);
    key->WriteInteger("Seconds", 12);
    key->WriteInteger("Negative", -3);
    // Control bytes, a comma, a space and quotes, which a text format could split, trim or escape.
    // The length 9 is passed so that the string is taken by count.
    key->WriteString("Effect", std::string("\x01\x02\x41, \"q\"\x66", 9));
    // A lone byte E9 is not valid UTF-8, so the text must be stored as bytes to come back the
    // same.
    key->WriteString("Text", "caf\xE9");
  }
  auto key = r.OpenCurrentUser("Software\\Glimmerset\\T", false);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->ValueExists("Seconds"));
  EXPECT_FALSE(key->ValueExists("Loop"));
  EXPECT_EQ(key->ReadInteger("Seconds"), 12);
  EXPECT_EQ(key->ReadInteger("Negative"), -3);
  EXPECT_EQ(key->ReadString("Effect"), std::string("\x01\x02\x41, \"q\"\x66", 9));
  EXPECT_EQ(key->ReadString("Text"), "caf\xE9");
  // A value of the other type is refused, not converted, and a missing value is an error too, not
  // 0 or an empty string.
  EXPECT_THROW(key->ReadString("Seconds"), platform::RegistryError);
  EXPECT_THROW(key->ReadInteger("Effect"), platform::RegistryError);
  EXPECT_THROW(key->ReadInteger("Loop"), platform::RegistryError);
}

// One value as a user might type it after "V=". integer and string count only where the matching
// flag is true; otherwise that read must throw.
struct HandEdit {
  const char* line;
  bool integer_ok;
  std::int32_t integer;
  bool string_ok;
  const char* string;
};

class HandEdits : public SettingsFiles, public ::testing::WithParamInterface<HandEdit> {};

TEST_P(HandEdits, ReadAsTheirTypeOrRefused) {
  const HandEdit& c = GetParam();
  SettingsRegistry r(Folder());
  WriteFile(r.FileOf("Software\\Glimmerset\\T"), (std::string("[General]\nV=") + c.line + "\n").c_str());
  auto key = r.OpenCurrentUser("Software\\Glimmerset\\T", false);
  ASSERT_NE(key, nullptr);
  if (c.integer_ok) EXPECT_EQ(key->ReadInteger("V"), c.integer);
  else EXPECT_THROW(key->ReadInteger("V"), platform::RegistryError);
  if (c.string_ok) EXPECT_EQ(key->ReadString("V"), c.string);
  else EXPECT_THROW(key->ReadString("V"), platform::RegistryError);
}

// A dword holds 32 bits read back as signed: 4294967295 is -1, and one more no longer fits and is
// refused. "sz:" is a valid empty string, but "dword:" without digits is no number. A value
// without a type prefix is neither.
INSTANTIATE_TEST_SUITE_P(Lines, HandEdits,
                         ::testing::Values(HandEdit{"dword:7", true, 7, false, ""},
                                           HandEdit{"dword:4294967295", true, -1, false, ""},
                                           HandEdit{"dword:4294967296", false, 0, false, ""},
                                           HandEdit{"dword:seven", false, 0, false, ""},
                                           HandEdit{"dword:", false, 0, false, ""},
                                           HandEdit{"sz:seven", false, 0, true, "seven"},
                                           HandEdit{"sz:", false, 0, true, ""},
                                           HandEdit{"sz:a,b", false, 0, true, "a,b"},
                                           HandEdit{"7", false, 0, false, ""},
                                           HandEdit{"", false, 0, false, ""}));

TEST_F(SettingsFiles, AWrongTypeFailsTheCoreReadAndChangesNothing) {
  SettingsRegistry r(Folder());
  const std::string file = r.FileOf(settings::SettingsKey("T"));
  // Loop is well formed, so the one bad value, Seconds, must fail the whole read.
  const char text[] = "[General]\nSeconds=sz:12\nLoop=dword:1\n";
  WriteFile(file, text);
  EXPECT_THROW(settings::ReadSettings(r, "T", settings::SaverSettings{}), platform::RegistryError);
  QFile f(QString::fromStdString(file));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toStdString(), text);
}

TEST_F(SettingsFiles, TheNineSettingsRoundTrip) {
  SettingsRegistry r(Folder());
  settings::SaverSettings s;
  s.Seconds = 17;
  s.Stretch = 2;
  s.DisplayOrder = 1;
  s.DesktopStart = true;
  s.Loop = false;
  s.Mute = true;
  s.ShuffleMelody = true;
  s.Effect = "\x03\x05\x07";
  s.EffectSpeed = 9;
  settings::WriteSettings(r, "Round Trip", s);
  // The defaults given here fill in for values not found, so a setting lost in writing shows as a
  // difference wherever its default differs from the value set above.
  EXPECT_EQ(settings::ReadSettings(r, "Round Trip", settings::SaverSettings{}), s);
}

TEST_F(SettingsFiles, AnUnwritableFolderIsARegistryError) {
  // A plain file stands where the folder's parent should be, so creating the folder fails even for
  // a user whom permissions would not stop.
  WriteFile(Folder() + "/blocker", "");
  SettingsRegistry r(Folder() + "/blocker");
  EXPECT_THROW(r.OpenCurrentUser("Software\\Glimmerset\\T", true), platform::RegistryError);
}

}  // namespace
}  // namespace gs::qt
