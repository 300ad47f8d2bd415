// End-to-end runs of the pack, inspect and unpack verbs of the built tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "payload/reader.h"
#include "payload/saver_builder.h"
#include "tools/tool_test.h"

namespace {

namespace fs = std::filesystem;
using namespace gs::payload;
namespace hand = gs::payload::testing;
using gs::tools_test::ReadAll;
using gs::tools_test::ToolRun;

// Binary mode, and a std::string that may hold zero bytes, so the files get exactly the bytes the
// cases build.
void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// A picture of the imaging tests.
std::string TestPicture(const char* name) { return ReadAll(fs::path(GS_IMAGING_TEST_DATA) / name); }

class PayloadVerbs : public gs::tools_test::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // It need not run: pack is expected to copy it as plain bytes. The text at its end makes a cut
    // or shifted copy show up in the comparison.
    player = std::string("MZ") + std::string(1000, '\x90') + "player";
    WriteAll(dir_ / "player.exe", player);
    // Real pictures (16 x 16 and 4 x 3) and a video with an MPEG pack
    // start: packing checks them.
    WriteAll(dir_ / "a.jpg", TestPicture("baseline.jpg"));
    // The length 4 is given because the literal starts with zero bytes, where a plain conversion
    // would stop and yield an empty string. The capitals in the extension let later tests check
    // that letter case is kept.
    WriteAll(dir_ / "b.MPEG", std::string("\0\0\1\xBA", 4) + "MPEG video bytes");
    WriteAll(dir_ / "c.gif", TestPicture("transparent.gif"));
    WriteAll(dir_ / "tune.mid", "MThd melody");
    WriteAll(dir_ / "bg.bmp", hand::TinyBmp());
    WriteAll(dir_ / "preview.bmp", hand::TinyBmp());
  }

  ToolRun Tool(const std::string& args) { return Glimmerset(args); }

  // Gives the parsed payload and, through bytes, the raw file as well, so that a test can look up
  // the positions named in the one within the other.
  Payload Read(const std::string& name, std::vector<std::uint8_t>& bytes) {
    const std::string s = ReadAll(dir_ / name);
    bytes.assign(s.begin(), s.end());
    MemorySource src(bytes);
    return ReadPayload(src);
  }

  // Every entry of the folder, to show that a failed run left nothing.
  std::vector<std::string> Listing() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // Sorted because directory order is unspecified and listings are compared before and after a
    // run.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string player;
};

// Copies n bytes from position at without a range check; the caller must pass a range that lies
// inside the file.
std::string At(const std::vector<std::uint8_t>& f, std::int64_t at, std::int64_t n) {
  return std::string(f.begin() + at, f.begin() + at + n);
}

TEST_F(PayloadVerbs, PackStoresEverythingByteForByte) {
  // Sets nearly every option to something other than its default, so an option that is ignored
  // shows up below. The title holds the single byte 0xE9, which must pass through unconverted.
  const ToolRun r = Tool(
      "pack -o show.scr --player player.exe --title 'Caf\xE9 Show' --about 'About it' --web http://w.invalid "
      "--exit http://x.invalid --effects 1-3,43,102 --seconds 12 --order mixed --display fit --speed 9 "
      "--no-loop --mute --shuffle --desktop-start --background bg.bmp --color1 102030 --color2 A0B0C0 "
      "--preview preview.bmp --melody tune.mid a.jpg b.MPEG c.gif");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::uint8_t> f;
  const Payload p = Read("show.scr", f);
  const PayloadHeader& h = p.header;
  // The layout is worked out from the header and gives the file positions of the sections. The
  // positions of single pictures and melodies are then derived from it.
  const Layout l = MakeLayout(h);
  EXPECT_EQ(At(f, 0, l.payload_start), player) << "the player is copied unchanged";
  EXPECT_EQ(p.strings[kTitle], "Caf\xE9 Show");
  EXPECT_EQ(p.strings[kAboutText], "About it");
  EXPECT_EQ(p.strings[kWebAddress], "http://w.invalid");
  EXPECT_EQ(p.strings[kExitAddress], "http://x.invalid");
  // One byte for each effect number, with the range written out: 1-3,43,102 becomes 01 02 03 2B
  // 66.
  EXPECT_EQ(p.strings[kDefaultEffects], std::string("\x01\x02\x03\x2B\x66"));
  EXPECT_EQ(h.Seconds, 12);
  EXPECT_EQ(h.DisplayOrder, 2);
  EXPECT_EQ(h.Stretch, 2);
  EXPECT_EQ(h.EffectSpeed, 9);
  EXPECT_EQ(h.Loop, 0);
  EXPECT_EQ(h.Mute, 1);
  EXPECT_EQ(h.ShuffleMelody, 1);
  EXPECT_EQ(h.DesktopStart, 1);
  EXPECT_EQ(h.BackColor1, 0x00302010u) << "RRGGBB on the command line is stored as 0x00BBGGRR";
  EXPECT_EQ(h.BackColor2, 0x00C0B0A0u);
  EXPECT_EQ(h.BackgroundExt, ".bmp");
  // The preview comes first in the payload, right where the player ends.
  EXPECT_EQ(At(f, l.payload_start, h.PreviewSize), hand::TinyBmp());
  EXPECT_EQ(At(f, l.background, h.BackgroundSize), hand::TinyBmp());
  const char* names[] = {"a.jpg", "b.MPEG", "c.gif"};
  ASSERT_EQ(p.images.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The extension is stored with its dot and in its own letter case, so b.MPEG keeps .MPEG.
    EXPECT_EQ(p.images[i].Ext, fs::path(names[i]).extension().string());
    EXPECT_EQ(At(f, ImagePosition(l, p.images[i]), p.images[i].Size), ReadAll(dir_ / names[i]));
  }
  ASSERT_EQ(p.melodies.size(), 1u);
  EXPECT_EQ(p.melodies[0].Ext, ".mid");
  EXPECT_EQ(At(f, MelodyPosition(l, p.melodies[0]), p.melodies[0].Size), "MThd melody");
}

TEST_F(PayloadVerbs, PackDefaults) {
  ASSERT_EQ(Tool("pack -o 'Quiet Garden.scr' --player player.exe a.jpg").status, 0);
  std::vector<std::uint8_t> f;
  const Payload p = Read("Quiet Garden.scr", f);
  // Without --title the output's file name is used, less its extension and with the space kept.
  EXPECT_EQ(p.strings[kTitle], "Quiet Garden");
  // The default list is 102 bytes long, beginning with effect 1 and ending with effect 102 (0x66).
  EXPECT_EQ(p.strings[kDefaultEffects].size(), 102u);
  EXPECT_EQ(p.strings[kDefaultEffects].front(), '\x01');
  EXPECT_EQ(p.strings[kDefaultEffects].back(), '\x66');
  EXPECT_EQ(p.header.Seconds, 5);
  EXPECT_EQ(p.header.DisplayOrder, 0);
  EXPECT_EQ(p.header.Stretch, 2) << "fit: authors pack photos";
  EXPECT_EQ(p.header.EffectSpeed, 4);
  EXPECT_EQ(p.header.Loop, 1);
  EXPECT_EQ(p.header.Mute, 0);
  EXPECT_EQ(p.header.GradientStyle, 1);
  EXPECT_EQ(p.header.BackColor1, 0u);
  EXPECT_EQ(p.header.BackColor2, 0x00800000u) << "dark blue";
  EXPECT_GT(p.header.PreviewSize, 0) << "made from the first picture";
  EXPECT_EQ(p.header.BackgroundSize, 0);
  EXPECT_EQ(p.melodies.size(), 0u);
}

// Status 2 stands for a command line that cannot be right, status 1 for a file that fails once it
// is used. A picture argument notes.txt is refused with 2 although no such file exists, so its
// extension decides; missing.jpg has a fitting extension and fails with 1.
TEST_F(PayloadVerbs, PackRefusesBadInputAndLeavesNothing) {
  const auto before = Listing();
  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  for (const Case& c : {
           Case{"a.jpg notes.txt", 2, "notes.txt"},
           Case{"--loop --no-loop a.jpg", 2, "--no-loop"},
           Case{"--background bg.bmp --gradient 2 a.jpg", 2, "--gradient"},
           Case{"--background b.MPEG a.jpg", 2, "b.MPEG"},
           Case{"--effects 0 a.jpg", 2, "--effects"},
           Case{"--speed 11 a.jpg", 2, "--speed"},
           Case{"--melody tune.abcde a.jpg", 2, "tune.abcde"},
           Case{"", 2, "picture"},
           Case{"--preview notes.txt a.jpg", 1, "notes.txt"},
           Case{"missing.jpg", 1, "missing.jpg"},
       }) {
    const ToolRun r = Tool(std::string("pack -o out.scr --player player.exe ") + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    // Comparing the whole folder also catches temporary files, not just out.scr. It is checked
    // after every case, so a leftover is blamed on the right one.
    EXPECT_EQ(Listing(), before) << c.args;
  }
  // Run apart from the table because the table's command already names a player that exists.
  const ToolRun r = Tool("pack -o out.scr --player absent.exe a.jpg");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Listing(), before);
}

// Four bytes, little-endian, as the metafile headers hold them.
std::string Le32(std::uint32_t v) {
  // Each cast keeps the lowest eight bits, so 88 becomes 58 00 00 00.
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

TEST_F(PayloadVerbs, PackChecksEveryFileByItsKind) {
  const std::string png = TestPicture("rgba8.png");
  WriteAll(dir_ / "good.png", png);
  // Just the last byte is missing: the signature and size are still intact, so a check of the
  // file's start alone would let it pass.
  WriteAll(dir_ / "cut.png", png.substr(0, png.size() - 1));
  WriteAll(dir_ / "fake.jpg", "JPEG bytes");
  WriteAll(dir_ / "placeable.wmf", Le32(0x9AC6CDD7u) + std::string(40, '\0'));
  // Standard header: type 1, 9 words, version 0x0300, then the rest.
  WriteAll(dir_ / "plain.wmf", std::string("\1\0\x09\0\0\x03", 6) + std::string(12, '\0'));
  // Same as plain.wmf except that the header claims 8 words instead of 9.
  WriteAll(dir_ / "bad.wmf", std::string("\1\0\x08\0\0\x03", 6) + std::string(12, '\0'));
  // The signature belongs at offset 40: two 4-byte fields and 32 zeros come before it. With 44
  // more zeros the record is 88 bytes long, as its size field says. The bad file differs only in
  // where the space in the signature stands.
  WriteAll(dir_ / "good.emf", Le32(1) + Le32(88) + std::string(32, '\0') + " EMF" + std::string(44, '\0'));
  WriteAll(dir_ / "bad.emf", Le32(1) + Le32(88) + std::string(32, '\0') + "EMF " + std::string(44, '\0'));
  // In a RIFF file the kind is named at offset 8, after the tag and the size. The bad AVI, WAV and
  // RMI files are well-formed at the start but name another kind there.
  WriteAll(dir_ / "good.avi", "RIFF" + Le32(4) + "AVI LIST");
  WriteAll(dir_ / "bad.avi", "RIFF" + Le32(4) + "WAVEfmt ");
  WriteAll(dir_ / "good.mpg", std::string("\0\0\1\xB3", 4) + "sequence");
  // Still an MPEG start code prefix, 00 00 01, but followed by the code that ends a stream instead
  // of one that begins it.
  WriteAll(dir_ / "bad.mpg", std::string("\0\0\1\xB9", 4) + "end code");
  WriteAll(dir_ / "good.wav", "RIFF" + Le32(4) + "WAVEfmt ");
  WriteAll(dir_ / "bad.wav", "RIFF" + Le32(4) + "AVI LIST");
  WriteAll(dir_ / "good.rmi", "RIFF" + Le32(4) + "RMIDdata");
  WriteAll(dir_ / "bad.rmi", "RIFF" + Le32(4) + "WAVEfmt ");
  WriteAll(dir_ / "bad.mid", "MTrk track");
  WriteAll(dir_ / "tagged.mp3", "ID3\x04 tag");
  WriteAll(dir_ / "frame.mp3", std::string("\xFF\xFB\x90\x00", 4));
  // An MP3 frame starts with eleven set bits. FF FB has them; in FF 1B the top three bits of the
  // second byte are clear.
  WriteAll(dir_ / "bad.mp3", std::string("\xFF\x1B\x90\x00", 4));
  WriteAll(dir_ / "notes.txt", "any melody kind without a signature");

  // The good files must pass first; otherwise a check that refused everything would satisfy the
  // cases below. A melody named notes.txt is accepted too, as there is no signature to hold it
  // against.
  ASSERT_EQ(Tool("pack -o ok.scr --player player.exe --melody good.wav --melody good.rmi --melody tune.mid "
                 "--melody tagged.mp3 --melody frame.mp3 --melody notes.txt --background good.png "
                 "good.png placeable.wmf plain.wmf good.emf good.avi good.mpg b.MPEG a.jpg c.gif")
                .status,
            0);
  fs::remove(dir_ / "ok.scr");

  // Taken after the good run, so the listing includes every sample file written above.
  const auto before = Listing();
  struct Case {
    const char* args;
    const char* says;
  };
  // Some cases put a good picture before or after the bad one: a single bad file must stop the
  // whole run, wherever it stands.
  for (const Case& c : {
           Case{"a.jpg cut.png", "cut.png: not a picture the player can show"},
           Case{"fake.jpg a.jpg", "fake.jpg: not a picture the player can show"},
           Case{"--background fake.jpg a.jpg", "fake.jpg"},
           Case{"bad.wmf", "bad.wmf: not a Windows metafile"},
           Case{"bad.emf", "bad.emf: not an enhanced metafile"},
           Case{"bad.avi", "bad.avi: not an AVI video"},
           Case{"bad.mpg", "bad.mpg: not an MPEG video"},
           Case{"--melody bad.wav a.jpg", "bad.wav: not a WAV file"},
           Case{"--melody bad.rmi a.jpg", "bad.rmi: not an RMI file"},
           Case{"--melody bad.mid a.jpg", "bad.mid: not a MIDI file"},
           Case{"--melody bad.mp3 a.jpg", "bad.mp3: not an MP3 file"},
           Case{"--melody a.jpg c.gif", "a.jpg: a picture, not a melody"},
           Case{"--melody good.avi a.jpg", "good.avi: a video, not a melody"},
       }) {
    const ToolRun r = Tool(std::string("pack -o out.scr --player player.exe ") + c.args);
    EXPECT_EQ(r.status, 1) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(Listing(), before) << c.args;
  }
  // Unchecked, the same files are packed as they are.
  ASSERT_EQ(Tool("pack -o raw.scr --player player.exe --no-check --melody bad.mp3 fake.jpg cut.png bad.avi").status,
            0);
  std::vector<std::uint8_t> f;
  const Payload p = Read("raw.scr", f);
  ASSERT_EQ(p.images.size(), 3u);
  EXPECT_EQ(At(f, ImagePosition(MakeLayout(p.header), p.images[0]), p.images[0].Size), "JPEG bytes");
}

TEST_F(PayloadVerbs, InspectShowsEachPicturesKindAndSize) {
  WriteAll(dir_ / "turned.jpg", TestPicture("orientation6.jpg"));
  WriteAll(dir_ / "alpha.png", TestPicture("rgba8.png"));
  WriteAll(dir_ / "fake.jpg", "JPEG bytes");
  // The check is turned off so that fake.jpg gets into the saver; inspect must then report it as
  // damaged and still succeed.
  ASSERT_EQ(Tool("pack -o s.scr --player player.exe --no-check turned.jpg alpha.png c.gif b.MPEG fake.jpg").status, 0);
  const ToolRun text = Tool("inspect s.scr");
  ASSERT_EQ(text.status, 0) << text.err;
  // Sizes as shown: the turned JPEG is stored 32 x 16.
  for (const char* shown : {"JPEG 16 x 32 orientation 6", "PNG 4 x 2", "GIF 4 x 3", "MPEG\n", "damaged: not a picture"})
    EXPECT_NE(text.out.find(shown), std::string::npos) << shown << "\n" << text.out;

  const ToolRun json = Tool("inspect --json s.scr");
  ASSERT_EQ(json.status, 0) << json.err;
  // The closing brace is part of each text, so an extra field fails: the PNG and GIF carry no
  // Orientation, and the MPEG has no size.
  for (const char* shown : {"\"Kind\": \"JPEG\", \"Width\": 16, \"Height\": 32, \"Orientation\": 6}",
                            "\"Kind\": \"PNG\", \"Width\": 4, \"Height\": 2}",
                            "\"Kind\": \"GIF\", \"Width\": 4, \"Height\": 3}", "\"Kind\": \"MPEG\"}",
                            "\"Problem\": \"not a picture the player can show: "})
    EXPECT_NE(json.out.find(shown), std::string::npos) << shown << "\n" << json.out;
}

TEST_F(PayloadVerbs, InspectPrintsFieldsAndJson) {
  ASSERT_EQ(Tool("pack -o s.scr --player player.exe --title 'Caf\xE9' --melody tune.mid a.jpg").status, 0);
  const ToolRun text = Tool("inspect s.scr");
  ASSERT_EQ(text.status, 0) << text.err;
  for (const char* field : {"PayloadSize", "ImageSectionSize", "BackgroundExt", "EffectSpeed", "Title", "\".jpg\""})
    EXPECT_NE(text.out.find(field), std::string::npos) << field;

  const ToolRun json = Tool("inspect --json s.scr");
  ASSERT_EQ(json.status, 0) << json.err;
  std::vector<std::uint8_t> f;
  const Payload p = Read("s.scr", f);
  // The expected text is built from the file as the payload reader sees it, so the test holds when
  // sizes change but still fixes the names and order of the fields.
  const std::string header_start = "\"header\": {\"PayloadSize\": " + std::to_string(p.header.PayloadSize) +
                                   ", \"FileSize\": " + std::to_string(f.size()) + ", \"ImageCount\": 1";
  EXPECT_NE(json.out.find(header_start), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"BackgroundExt\": \"\"}"), std::string::npos);
  // The title is stored as one byte, while JSON text is UTF-8, where U+00E9 takes the two bytes C3
  // A9.
  EXPECT_NE(json.out.find("\"strings\": [\"Caf\xC3\xA9\", \"\""), std::string::npos)
      << "byte 0xE9 is the code point U+00E9";
  const std::string image = "\"images\": [{\"Offset\": " + std::to_string(p.images[0].Offset) +
                            ", \"Size\": " + std::to_string(p.images[0].Size) +
                            ", \"Ext\": \".jpg\", \"Kind\": \"JPEG\", \"Width\": 16, \"Height\": 16, \"Orientation\": 1}]";
  EXPECT_NE(json.out.find(image), std::string::npos) << json.out;
  // Size 11 is the length of "MThd melody". The offset is printed as it is stored; it is not the
  // position in the file, which MelodyPosition works out.
  EXPECT_NE(json.out.find("\"melodies\": [{\"Offset\": 16, \"Size\": 11, \"Ext\": \".mid\"}]"), std::string::npos);
}

// Starts from a working saver and damages one thing at a time, so each message can be tied to its
// cause.
TEST_F(PayloadVerbs, InspectSaysWhyAFileIsNoSaver) {
  ASSERT_EQ(Tool("pack -o s.scr --player player.exe a.jpg").status, 0);
  const std::string good = ReadAll(dir_ / "s.scr");
  std::string huge_count = good;
  // The header starts 114 bytes before the end of the file and ImageCount lies 8 bytes into it.
  // Adding 3 reaches the highest byte of the little-endian number, which turns 1 into 0x7F000001.
  huge_count[good.size() - 114 + 8 + 3] = '\x7F';  // ImageCount 0x7F000001
  std::string negative_preview = good;
  // PreviewSize lies 32 bytes into the header; setting its highest byte to FF sets the sign bit
  // and makes the number negative.
  negative_preview[good.size() - 114 + 32 + 3] = '\xFF';
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  for (const Case& c : {Case{"bare.scr", player, "mark"},
                        Case{"short.scr", "tiny", "too short"},
                        Case{"cut.scr", good.substr(0, good.size() - 1), "mark"},
                        Case{"count.scr", huge_count, "ImageCount"},
                        Case{"preview.scr", negative_preview, "PreviewSize"}}) {
    WriteAll(dir_ / c.name, c.bytes);
    // Both forms of output are tried. Standard output must stay empty, so a script reading the
    // JSON is not handed half an object.
    for (const char* json : {"", " --json"}) {
      const ToolRun r = Tool(std::string("inspect ") + c.name + json);
      EXPECT_EQ(r.status, 1) << c.name;
      EXPECT_NE(r.err.find("not a valid saver"), std::string::npos) << c.name << ": " << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
      EXPECT_EQ(r.out, "") << c.name;
    }
  }
}

TEST_F(PayloadVerbs, UnpackWritesEveryItemAndText) {
  ASSERT_EQ(Tool("pack -o s.scr --player player.exe --preview preview.bmp --background c.gif "
                 "--melody tune.mid --about Hello a.jpg b.MPEG")
                .status,
            0);
  const ToolRun r = Tool("unpack s.scr -o out");
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path out = dir_ / "out";
  EXPECT_EQ(ReadAll(out / "preview.bmp"), hand::TinyBmp());
  EXPECT_EQ(ReadAll(out / "picture-001.jpg"), ReadAll(dir_ / "a.jpg"));
  // The extension comes from the payload, so the capitals survive both packing and unpacking; only
  // the base name is numbered anew.
  EXPECT_EQ(ReadAll(out / "picture-002.MPEG"), ReadAll(dir_ / "b.MPEG"));
  EXPECT_EQ(ReadAll(out / "background.gif"), ReadAll(dir_ / "c.gif"));
  EXPECT_EQ(ReadAll(out / "melody-001.mid"), "MThd melody");
  // No title was given, so it was taken from s.scr when packing.
  EXPECT_EQ(ReadAll(out / "title.txt"), "s");
  EXPECT_EQ(ReadAll(out / "about.txt"), "Hello");
  EXPECT_EQ(ReadAll(out / "default-effects.bin").size(), 102u);

  // A second unpack into the same folder overwrites nothing.
  WriteAll(out / "about.txt", "mine");
  // The folder is already filled, so the run must fail with status 1. The altered about.txt shows
  // whether an existing file was replaced.
  EXPECT_EQ(Tool("unpack s.scr -o out").status, 1);
  EXPECT_EQ(ReadAll(out / "about.txt"), "mine");
}

TEST_F(PayloadVerbs, UnpackKeepsHostileExtensionsInsideTheFolder) {
  // The saver is built by hand because pack takes extensions from real file names, which cannot
  // contain a slash.
  hand::HandSaver s;
  // After unpacking, "/../x" is left as .x, while "./.." has nothing usable left and becomes .bin.
  // The background's backslashes and dots and the melody's empty extension also end as .bin.
  s.images = {{"/../x", "escaped?"}, {"./..", "dots"}};
  s.background = "bg";
  s.background_ext = "\\..\\";
  s.melodies = {{"", "no extension"}};
  const auto bytes = hand::BuildSaver(s);
  WriteAll(dir_ / "hostile.scr", std::string(bytes.begin(), bytes.end()));
  const auto before = Listing();
  const ToolRun r = Tool("unpack hostile.scr -o out");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(dir_ / "out" / "picture-001.x"), "escaped?");
  EXPECT_EQ(ReadAll(dir_ / "out" / "picture-002.bin"), "dots");
  EXPECT_EQ(ReadAll(dir_ / "out" / "background.bin"), "bg");
  EXPECT_EQ(ReadAll(dir_ / "out" / "melody-001.bin"), "no extension");
  auto after = Listing();
  // The output folder is the one expected addition; with it taken out, the listing must equal the
  // one from before.
  after.erase(std::find(after.begin(), after.end(), "out"));
  EXPECT_EQ(after, before) << "nothing was written beside the folder";
  // Looks one level higher as well, since the listing covers only the test's own folder.
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "x"));
}

}  // namespace
