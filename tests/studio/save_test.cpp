/*
 * Builds documents from small generated files, saves them as savers and checks both the file on
 * disk and the state of the document afterwards. Tests of content open the saved file in a second
 * Document, so what they compare has come from the file and not from memory. Others stop a save
 * halfway, by a cancel flag or by a file size limit in a child process, and compare the old file
 * and the folder listing with what was read before. Two tests split a save into BeginSave, Run and
 * FinishSave, called in that order.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <thread>

#include "payload/byte_io.h"
#include "payload/reader.h"
#include "payload/writer.h"
#include "platform/files.h"
#include "studio/document.h"
#include "studio/fixtures.h"

namespace gs::studio {
namespace {

using testing::Bmp;
using testing::Bytes;
using testing::ReadFile;
using testing::ReadRange;
using testing::TempDir;
using testing::Text;
using testing::Wav;
using testing::WriteFile;

// Reads through the item's own source, so the same call works for a loose file and for a range
// inside a saver. A negative size means the rest of the file, as ReadRange takes it.
Bytes ItemBytes(const ItemPtr& item) { return ReadRange(item->source.path, item->source.offset, item->source.size); }

class SaveTest : public ::testing::Test {
 protected:
  SaveTest() : files(platform::MakeFileSystem()) {
    WriteFile(player, Text("MZ a player program, unchanged in front"));
  }

  // Hands back the full path, so a file can be made right inside the list given to AddFiles.
  std::string Write(const std::string& name, const Bytes& bytes) {
    WriteFile(dir / name, bytes);
    return dir / name;
  }

  // A document of three pictures, two melodies, a background and every
  // text and default changed from what a new one has.
  std::unique_ptr<Document> Authored() {
    auto doc = std::make_unique<Document>(*files);
    // The options are copied, changed and set back, which leaves the ones not named here at their
    // defaults.
    SaveOptions o = doc->Options();
    o.player = player;
    doc->SetOptions(o);
    // An empty result means no file was refused. The checks here are EXPECT because an ASSERT
    // returns without a value, which a function returning a document cannot do.
    EXPECT_TRUE(doc->AddFiles(List::kPictures, {Write("red.bmp", Bmp(40, 30, gfx::Rgb(255, 0, 0))),
                                                Write("green.bmp", Bmp(30, 40, gfx::Rgb(0, 255, 0))),
                                                Write("blue.bmp", Bmp(16, 16, gfx::Rgb(0, 0, 255)))})
                    .empty());
    EXPECT_TRUE(doc->AddFiles(List::kMelodies, {Write("one.wav", Wav(900)), Write("two.wav", Wav(500))}).empty());
    // Here the result is false when all went well.
    EXPECT_FALSE(doc->SetBackground(Write("tile.bmp", Bmp(4, 4, gfx::Rgb(9, 9, 9)))));
    doc->SetTexts({"Garden", "Photos of the garden", "http://garden.example", "http://exit.example"});
    Defaults d = doc->GetDefaults();
    d.show.Seconds = 9;
    d.show.DisplayOrder = 1;
    d.show.Stretch = 1;
    d.show.DesktopStart = true;
    d.show.Loop = false;
    d.show.Mute = true;
    d.show.ShuffleMelody = true;
    d.show.EffectSpeed = 7;
    d.show.Effect = "\x02\x04\x66";
    d.gradient_style = 5;
    // The three bytes of each colour differ, so a swap of channels on the way to the file and back
    // would show.
    d.color1 = 0x112233;
    d.color2 = 0x445566;
    doc->SetDefaults(d);
    return doc;
  }

  // Members are built in this order: the folder must exist before player takes its path from it,
  // and the constructor body writes the player file once all three are there. They go in reverse,
  // so the folder is removed last.
  TempDir dir;
  std::unique_ptr<platform::FileSystem> files;
  const std::string player = dir / "player.scr";
};

TEST_F(SaveTest, ASavedSaverOpensAgainWithEverythingItHolds) {
  auto doc = Authored();
  const std::string out = dir / "Garden.scr";
  doc->Save(out);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->Path(), out);

  Document again(*files);
  again.Open(out);
  EXPECT_EQ(again.Path(), out);
  EXPECT_FALSE(again.IsModified());
  EXPECT_EQ(again.GetTexts(), doc->GetTexts());
  EXPECT_EQ(again.GetDefaults(), doc->GetDefaults());
  // The counts are ASSERTs because the lines below index into the lists.
  ASSERT_EQ(again.Pictures().size(), 3u);
  ASSERT_EQ(again.Melodies().size(), 2u);
  EXPECT_EQ(ItemBytes(again.Pictures()[0]), ReadFile(dir / "red.bmp"));
  EXPECT_EQ(ItemBytes(again.Pictures()[1]), ReadFile(dir / "green.bmp"));
  EXPECT_EQ(ItemBytes(again.Pictures()[2]), ReadFile(dir / "blue.bmp"));
  EXPECT_EQ(ItemBytes(again.Melodies()[0]), ReadFile(dir / "one.wav"));
  EXPECT_EQ(ItemBytes(again.Melodies()[1]), ReadFile(dir / "two.wav"));
  // The file's own name does not come back: red.bmp, at index 0, is now named by its kind, its
  // place counted from one and its extension.
  EXPECT_EQ(again.Pictures()[0]->name, "Picture 1.bmp");
  EXPECT_EQ(again.Melodies()[1]->name, "Melody 2.wav");
  ASSERT_NE(again.Background(), nullptr);
  EXPECT_EQ(ItemBytes(again.Background()), ReadFile(dir / "tile.bmp"));
  // The preview was made from the first picture and is kept from now on.
  ASSERT_NE(again.Preview(), nullptr);
  EXPECT_EQ(ItemBytes(again.Preview())[0], 'B');
  // The program in front is the player, unchanged.
  EXPECT_EQ(ReadRange(out, 0, static_cast<std::int64_t>(ReadFile(player).size())), ReadFile(player));

  // Saved again as it was opened, the saver is the same file byte for byte.
  again.Save(dir / "Copy.scr");
  // This holds only if the writer puts nothing into the file that changes from one save to the
  // next, and if the kept preview is written back as it was read.
  EXPECT_EQ(ReadFile(dir / "Copy.scr"), ReadFile(out));
}

TEST_F(SaveTest, AfterASaveTheDocumentIsTheSavedFile) {
  auto doc = Authored();
  const std::string out = dir / "Garden.scr";
  doc->Save(out);
  for (const ItemPtr& item : doc->Pictures()) EXPECT_EQ(item->source.path, out);
  for (const ItemPtr& item : doc->Melodies()) EXPECT_EQ(item->source.path, out);
  // The path alone could be right with a wrong offset; comparing the bytes checks the range inside
  // the saver too.
  EXPECT_EQ(ItemBytes(doc->Pictures()[1]), ReadFile(dir / "green.bmp"));
  // The pictures it came from may go now.
  std::filesystem::remove(dir / "green.bmp");
  // Moves the green picture from index 1 to index 0.
  doc->Step(List::kPictures, {1}, -1);
  EXPECT_TRUE(doc->IsModified());
  // Undo() on the document gives its history, and the call on that takes one step back. One edit
  // is undone here, not two, which brings the document back to its saved state.
  doc->Undo().Undo();
  EXPECT_FALSE(doc->IsModified());
  doc->Undo().Redo();
  doc->Save(out);
  Document again(*files);
  // Green must now be first, and its bytes can only have come from the saver that was just written
  // over. The expected bytes are made anew because green.bmp is gone.
  again.Open(out);
  EXPECT_EQ(ItemBytes(again.Pictures()[0]), Bmp(30, 40, gfx::Rgb(0, 255, 0)));
}

TEST_F(SaveTest, ASaverMadeByAnotherProgramOpens) {
  // Written with the payload writer alone, as any other tool would.
  const Bytes picture = Bmp(5, 5, gfx::Rgb(1, 2, 3));
  // These bytes are plain words and the extension below is in capitals, so the item must be known
  // as a video without a look at its content and whatever the case.
  const Bytes video = Text("video bytes");
  const Bytes melody = Text("MThd melody bytes");
  // A memory source only looks at its bytes: they must outlive the writing.
  std::deque<payload::MemorySource> sources;
  payload::SaverContent content;
  // The content keeps pointers to the sources. A deque leaves its elements where they are when it
  // grows at the end; a vector could move them and leave the earlier pointers dangling.
  content.images.push_back({".bmp", &sources.emplace_back(picture)});
  content.images.push_back({".MPEG", &sources.emplace_back(video)});
  content.melodies.push_back({".mid", &sources.emplace_back(melody)});
  content.strings[payload::kTitle] = "Theirs";
  content.strings[payload::kDefaultEffects] = "\x01";
  content.defaults.Seconds = 3;
  content.defaults.Stretch = 0;
  content.defaults.GradientStyle = 2;
  content.defaults.EffectSpeed = 4;
  const Bytes program = Text("MZ their player");
  payload::MemorySource prog(program);
  payload::MemorySink sink;
  payload::WriteSaver(sink, prog, content);
  const std::string path = Write("theirs.scr", sink.Bytes());

  Document doc(*files);
  doc.Open(path);
  ASSERT_EQ(doc.Pictures().size(), 2u);
  EXPECT_EQ(doc.Pictures()[0]->kind, ItemKind::kPicture);
  EXPECT_EQ(doc.Pictures()[1]->kind, ItemKind::kVideo);
  // The number is the place in the whole list, not among the videos: the only video is second, so
  // it is 2. The extension keeps its capitals.
  EXPECT_EQ(doc.Pictures()[1]->name, "Video 2.MPEG");
  EXPECT_EQ(ItemBytes(doc.Pictures()[0]), picture);
  EXPECT_EQ(ItemBytes(doc.Melodies()[0]), melody);
  EXPECT_EQ(doc.GetTexts().title, "Theirs");
  EXPECT_EQ(doc.GetDefaults().show.Seconds, 3);
  EXPECT_EQ(doc.GetDefaults().show.Stretch, 0);
  EXPECT_EQ(doc.GetDefaults().show.Effect, "\x01");
  // Neither was written, and opening must not make them up; a preview is made by a save.
  EXPECT_EQ(doc.Background(), nullptr);
  EXPECT_EQ(doc.Preview(), nullptr);
  // Its pictures are kept as they are unless the author says otherwise.
  EXPECT_TRUE(doc.Options().keep_originals);
}

TEST_F(SaveTest, SavingOverTheOpenedSaverKeepsWhatUndoMayBringBack) {
  auto doc = Authored();
  const std::string out = dir / "Garden.scr";
  doc->Save(out);
  Document opened(*files);
  opened.Open(out);
  // Read before the save below, while the range in the file is still the one the item was opened
  // with.
  const Bytes first = ItemBytes(opened.Pictures()[0]);
  opened.Remove(List::kPictures, {0});
  opened.Save(out);  // the removed picture's bytes are gone from the file
  opened.Undo().Undo();
  ASSERT_EQ(opened.Pictures().size(), 3u);
  // The file at the item's old place has been rewritten without this picture, so its bytes must
  // have been kept somewhere else before that.
  EXPECT_EQ(ItemBytes(opened.Pictures()[0]), first);
  opened.Save(out);
  Document again(*files);
  again.Open(out);
  ASSERT_EQ(again.Pictures().size(), 3u);
  EXPECT_EQ(ItemBytes(again.Pictures()[0]), Bmp(40, 30, gfx::Rgb(255, 0, 0)));
  EXPECT_EQ(ItemBytes(again.Pictures()[1]), Bmp(30, 40, gfx::Rgb(0, 255, 0)));
}

TEST_F(SaveTest, ACancelledSaveLeavesTheOldFileWholeAndNothingBeside) {
  auto doc = Authored();
  const std::string out = dir / "Garden.scr";
  doc->Save(out);
  const Bytes saved = ReadFile(out);
  // The listing is compared after the save to catch a partly written file left beside the saver.
  const std::vector<std::string> names = dir.Names();
  doc->Remove(List::kPictures, {0});

  std::atomic<bool> cancel{false};
  int reports = 0;
  EXPECT_THROW(doc->Save(out,
                         [&](const SaveStatus& s) {
                           ++reports;
                           EXPECT_GE(Percent(s), 0);
                           EXPECT_LE(Percent(s), 100);
                           // The flag is set from within the first report, so the cancel arrives
                           // while the save is running and not before it starts.
                           cancel = true;
                         },
                         &cancel),
               SaveCancelled);
  EXPECT_GE(reports, 1);
  EXPECT_EQ(ReadFile(out), saved);
  EXPECT_EQ(dir.Names(), names);
  // A failed save must not touch the edit: the picture stays removed and the document still counts
  // as unsaved.
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->Pictures().size(), 2u);
}

TEST_F(SaveTest, ProgressReachesTheWholeFile) {
  auto doc = Authored();
  // Starts below zero so that a first report of 0 is not taken for a step back.
  int last = -1;
  bool backwards = false;
  doc->Save(dir / "out.scr", [&](const SaveStatus& s) {
    const int p = Percent(s);
    // Once set, the flag stays set: a fall from 40 to 39 is remembered even if later reports rise
    // to 100. Equal values in a row are allowed.
    backwards |= p < last;
    last = p;
  });
  EXPECT_EQ(last, 100);
  EXPECT_FALSE(backwards);
}

TEST_F(SaveTest, AFullDiskLeavesTheOldFileWholeAndNothingHalfWritten) {
  auto doc = Authored();
  const std::string out = dir / "Garden.scr";
  doc->Save(out);
  const Bytes saved = ReadFile(out);
  const std::vector<std::string> names = dir.Names();
  // A picture large enough that the new saver cannot fit under the limit.
  ASSERT_TRUE(doc->AddFiles(List::kPictures, {Write("big.bmp", Bmp(300, 300, gfx::Rgb(7, 7, 7)))}).empty());
  // Listed after big.bmp was written, since that file rightly stays in the folder.
  const std::vector<std::string> with_big = dir.Names();

  // The limit holds in a child only, where writing past it fails as a full
  // disk does.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  // The child must leave through _exit: it runs no destructors, so the child's copy of the fixture
  // does not delete the folder that the parent still has to check.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the child.
    // The limit leaves 1000 bytes over the old saver, while 300 x 300 pixels of 3 bytes come to
    // 270,000.
    const rlimit limit{static_cast<rlim_t>(saved.size() + 1000), static_cast<rlim_t>(saved.size() + 1000)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The outcome travels to the parent as the exit status: 0 only for a DocumentError that leaves
    // the document modified, another number for any other ending, so that a failure tells which
    // one it was.
    int status = 3;
    try {
      doc->Save(out);
      status = 1;  // it claimed success
    } catch (const SaveCancelled&) {
      status = 2;
    } catch (const DocumentError&) {
      status = doc->IsModified() ? 0 : 4;
    }
    ::_exit(status);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // False if a signal ended the child, in which case there is no exit status to read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(out), saved);
  EXPECT_EQ(dir.Names(), with_big);
  (void)names;
}

TEST_F(SaveTest, ASaveRunsOnAnotherThread) {
  auto doc = Authored();
  const std::string out = dir / "Garden.scr";
  std::unique_ptr<SaveJob> job = doc->BeginSave(out);
  EXPECT_EQ(job->Path(), out);
  std::thread writer([&] { job->Run(); });
  // FinishSave comes only after the join, when Run has surely ended and its work can be seen from
  // this thread.
  writer.join();
  doc->FinishSave(*job);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->Path(), out);
}

TEST_F(SaveTest, AnEditDuringASaveKeepsTheDocumentModified) {
  auto doc = Authored();
  std::unique_ptr<SaveJob> job = doc->BeginSave(dir / "Garden.scr");
  job->Run();
  // Same lists, another title: the saved file no longer is the document.
  Texts t = doc->GetTexts();
  t.title = "Changed meanwhile";
  doc->SetTexts(t);
  // The edit falls between Run and FinishSave, so the job no longer matches the document and must
  // not mark it as saved.
  EXPECT_THROW(doc->FinishSave(*job), DocumentError);
  EXPECT_TRUE(doc->IsModified());
  // The document had never been saved, and a refused finish must not give it the job's path.
  EXPECT_EQ(doc->Path(), "");
}

TEST_F(SaveTest, AnOpenedSaverIsSavedWithItsOwnPlayer) {
  auto doc = Authored();
  const std::string out = dir / "Garden.scr";
  doc->Save(out);
  Document opened(*files);
  opened.Open(out);
  // With the player file gone, the second save can only take its program from the front of the
  // opened saver.
  std::filesystem::remove(player);
  opened.Save(dir / "Second.scr");
  const Bytes program = Text("MZ a player program, unchanged in front");
  EXPECT_EQ(ReadRange(dir / "Second.scr", 0, static_cast<std::int64_t>(program.size())), program);
}

}  // namespace
}  // namespace gs::studio
