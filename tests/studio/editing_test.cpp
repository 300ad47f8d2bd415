// What every studio window does with files and rows: kinds by extension,
// the saver among "Open with" files, adding with one message of refusals,
// and moving pictures by a drag or a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/files.h"
#include "studio/editing.h"
#include "studio/fixtures.h"

namespace gs::studio {
namespace {

using testing::Bmp;
using testing::TempDir;
using testing::Text;
using testing::Wav;
using testing::WriteFile;

TEST(KindOf, SaversOpenMelodiesAreMelodiesAndTheRestPictures) {
  struct Case {
    const char* path;
    FileKind kind;
  };
  const Case cases[] = {
      {"/shows/Family.scr", FileKind::kSaver},
      {"/shows/FAMILY.SCR", FileKind::kSaver},
      {"/music/Song.MID", FileKind::kMelody},
      {"/music/song.midi", FileKind::kMelody},
      {"/music/song.rmi", FileKind::kMelody},
      {"/music/song.mp3", FileKind::kMelody},
      {"/music/song.wav", FileKind::kMelody},
      {"/photos/\xce\xa9.jpg", FileKind::kPicture},
      // The document refuses what it cannot store, with the reason.
      {"/photos/notes.txt", FileKind::kPicture},
      // A dot in a folder's name is no extension.
      {"/v1.scr/photo", FileKind::kPicture},
#ifdef _WIN32
      {"C:\\Shows\\Family.scr", FileKind::kSaver},
      {"C:\\v1.scr\\photo", FileKind::kPicture},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(KindOf(c.path), c.kind) << c.path;
}

TEST(PlanOpen, TheFirstSaverOpensAndTheRestIsAdded) {
  const OpenPlan plan = PlanOpen({"a.jpg", "", "one.scr", "song.mp3", "two.scr"});
  EXPECT_EQ(plan.saver, "one.scr");
  EXPECT_EQ(plan.others, (std::vector<std::string>{"a.jpg", "song.mp3", "two.scr"}));
  const OpenPlan none = PlanOpen({"a.jpg"});
  EXPECT_EQ(none.saver, "");
  EXPECT_EQ(none.others, std::vector<std::string>{"a.jpg"});
}

class Editing : public ::testing::Test {
 protected:
  Editing() : files(platform::MakeFileSystem()), doc(*files) {}

  std::string Write(const std::string& name, const testing::Bytes& bytes) {
    WriteFile(dir / name, bytes);
    return dir / name;
  }
  // Five pictures a..e.
  void Fill() {
    std::vector<std::string> paths;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"})
      paths.push_back(Write(name, Bmp(4, 3, gfx::Rgb(10, 20, 30))));
    ASSERT_EQ(AddFiles(doc, paths, -1), "");
  }
  std::string Names() const {
    std::string s;
    for (const ItemPtr& i : doc.Pictures()) s += i->name[0];
    return s;
  }

  TempDir dir;
  std::unique_ptr<platform::FileSystem> files;
  Document doc;
};

// Pictures where they fall, melodies to theirs, and one message for the
// rest: a saver (opened, not added) and each refusal with its reason.
TEST_F(Editing, FilesAreSortedAndTheRefusedSaidInOneMessage) {
  Fill();
  const std::string saver = Write("show.scr", Text("MZ"));
  const std::string text = Write("notes.txt", Text("hi"));
  const std::string message =
      AddFiles(doc, {Write("f.bmp", Bmp(2, 2, 0)), saver, Write("tune.wav", Wav()), text}, 1);
  EXPECT_EQ(Names(), "afbcde");
  ASSERT_EQ(doc.Melodies().size(), 1u);
  EXPECT_EQ(message.rfind("These files were not added:\n\n" + saver + ": a saver is opened, not added (File, Open)\n" +
                              text + ": ",
                          0),
            0u)
      << message;
  EXPECT_EQ(message.find('\n', message.find(text)), std::string::npos) << "one line for the refused text";
}

TEST_F(Editing, RowsMoveBeforeTheRowTheyWereDroppedOn) {
  struct Case {
    std::vector<int> rows;
    int to;
    const char* expected;
  };
  const Case cases[] = {
      {{0}, 3, "bcade"},         // down: before d as it was
      {{4, 1}, 0, "beacd"},      // any order, kept in show order
      {{1, 1, 9, -1}, 4, "acdbe"},  // repeats and rows out of range ignored
      {{0, 2}, -1, "bdeac"},     // to the end
      {{2}, 99, "abdec"},        // past the end is the end
      {{1, 2}, 2, "abcde"},      // dropped inside itself: no move
  };
  for (const Case& c : cases) {
    doc.New();
    Fill();
    std::vector<std::uint64_t> expected_ids;
    for (int r : c.rows)
      if (r >= 0 && r < 5) expected_ids.push_back(doc.Pictures()[static_cast<std::size_t>(r)]->id);
    std::sort(expected_ids.begin(), expected_ids.end());
    std::vector<std::uint64_t> moved = MovePicturesBefore(doc, c.rows, c.to);
    EXPECT_EQ(Names(), c.expected) << c.to;
    std::sort(moved.begin(), moved.end());
    expected_ids.erase(std::unique(expected_ids.begin(), expected_ids.end()), expected_ids.end());
    EXPECT_EQ(moved, expected_ids);
  }
}

// A block steps past its neighbour; at the end it moves towards it stays.
TEST_F(Editing, ABlockStepsOnePlaceAndStaysAtAnEnd) {
  Fill();
  StepPictures(doc, {1, 2}, -1);
  EXPECT_EQ(Names(), "bcade");
  StepPictures(doc, {0, 1}, -1);
  EXPECT_EQ(Names(), "bcade");
  StepPictures(doc, {3, 4}, +1);
  EXPECT_EQ(Names(), "bcade");
  StepPictures(doc, {2, 3}, +1);
  EXPECT_EQ(Names(), "bcead");
}

}  // namespace
}  // namespace gs::studio
