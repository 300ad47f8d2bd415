/*
 * Drives a Document through its public calls and compares what it holds, what it announces and
 * what its undo stack counts. Most tests fill a document from small files in a temporary folder,
 * edit it, and then undo or compare with an earlier state. Two tables carry the repetitive part:
 * one runs edits through undo and redo, the other tries both ends of each numeric setting. Refused
 * files come back as values, while bad rows and settings throw DocumentError, and both must leave
 * the document as it was. The last test looks up the installed player and needs no document.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "authoring/installed_player.h"
#include "platform/files.h"
#include "studio/document.h"
#include "studio/fixtures.h"

namespace gs::studio {
namespace {

using testing::Bmp;
using testing::TempDir;
using testing::Text;
using testing::Wav;
using testing::WriteFile;

// Gives each test a fresh folder and an empty document, and records the document's change notices
// in order.
class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest() : files(platform::MakeFileSystem()), doc(*files) {
    // Set before a test makes its first edit, so changes also holds the notices from Fill; a test
    // that counts notices clears it first.
    doc.changed = [this](const Change& c) { changes.push_back(c); };
  }

  std::string Picture(const std::string& name, gfx::Pixel colour = gfx::Rgb(200, 10, 10)) {
    const std::string path = dir / name;
    WriteFile(path, Bmp(8, 6, colour));
    return path;
  }
  std::string Melody(const std::string& name) {
    const std::string path = dir / name;
    WriteFile(path, Wav());
    return path;
  }
  // Five pictures a..e and two melodies, added as two edits.
  void Fill() {
    // Assertions in a helper end only the helper, not the test that called it.
    ASSERT_TRUE(doc.AddFiles(List::kPictures, {Picture("a.bmp"), Picture("b.bmp"), Picture("c.bmp"),
                                               Picture("d.bmp"), Picture("e.bmp")})
                    .empty());
    ASSERT_TRUE(doc.AddFiles(List::kMelodies, {Melody("m1.wav"), Melody("m2.wav")}).empty());
  }

  static std::string Names(const std::vector<ItemPtr>& items) {
    std::string s;
    for (const ItemPtr& i : items) s += (s.empty() ? "" : ",") + i->name;
    return s;
  }
  // Everything an edit can change, as one text.
  std::string State() const {
    // Fields are joined in a fixed order with a space after each but the last. The edit table
    // searches this text for fragments, so renaming or reordering a field breaks its expected
    // strings.
    const Defaults& d = doc.GetDefaults();
    const Texts& t = doc.GetTexts();
    return "pictures=" + Names(doc.Pictures()) + " melodies=" + Names(doc.Melodies()) + " title=" + t.title +
           " about=" + t.about + " web=" + t.web_address + " exit=" + t.exit_address +
           " seconds=" + std::to_string(d.show.Seconds) + " order=" + std::to_string(d.show.DisplayOrder) +
           " stretch=" + std::to_string(d.show.Stretch) + " speed=" + std::to_string(d.show.EffectSpeed) +
           " effects=" + std::to_string(d.show.Effect.size()) + " gradient=" + std::to_string(d.gradient_style) +
           " colours=" + std::to_string(d.color1) + "/" + std::to_string(d.color2) +
           " flags=" + std::to_string(d.show.Loop) + std::to_string(d.show.Mute) + std::to_string(d.show.ShuffleMelody) +
           std::to_string(d.show.DesktopStart) + " background=" + (doc.Background() ? doc.Background()->name : "-") +
           " preview=" + (doc.Preview() ? doc.Preview()->name : "-");
  }

  TempDir dir;
  // Must stay above doc: members are built in declaration order, and doc is constructed from
  // *files.
  std::unique_ptr<platform::FileSystem> files;
  Document doc;
  std::vector<Change> changes;
};

TEST_F(DocumentTest, ANewDocumentIsAnEmptySaverWithEveryEffectAndTheDefaultBox) {
  EXPECT_TRUE(doc.Pictures().empty());
  EXPECT_TRUE(doc.Melodies().empty());
  EXPECT_EQ(doc.GetTexts().title, "New Saver");
  EXPECT_EQ(doc.GetDefaults().show.Effect.size(), 102u);
  // Effect is a byte string with one effect number per byte, here running from 1 at the front to
  // 102 at the back.
  EXPECT_EQ(doc.GetDefaults().show.Effect.front(), '\x01');
  EXPECT_EQ(static_cast<unsigned char>(doc.GetDefaults().show.Effect.back()), 102u);
  EXPECT_EQ(doc.Options().fit_width, 1920);
  EXPECT_EQ(doc.Options().fit_height, 1080);
  EXPECT_FALSE(doc.Options().keep_originals);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.Path(), "");
}

struct EditCase {
  const char* name;
  std::function<void(DocumentTest&, Document&)> edit;
  // Searched for as a substring. A trailing space pins the end of a value, so "seconds=12 " does
  // not match 120, and a list ending in a space has no further items.
  const char* changed;  // the parts of State() that differ afterwards
};

// The fixture's protected members, for the table's functions.
class EditTable : public DocumentTest, public ::testing::WithParamInterface<EditCase> {
 public:
  using DocumentTest::Picture;
  using DocumentTest::dir;
};

TEST_P(EditTable, EveryEditIsUndoneAndRedone) {
  Fill();
  const std::string before = State();
  // Fill has already made edits of its own, so the count is compared with this starting point and
  // not with zero.
  const std::size_t commands = doc.Undo().Count();
  GetParam().edit(*this, doc);
  const std::string after = State();
  EXPECT_NE(after.find(GetParam().changed), std::string::npos) << after;
  EXPECT_NE(after, before);
  // One call is one undo step, however many rows or fields it touches.
  EXPECT_EQ(doc.Undo().Count(), commands + 1);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(doc.Undo().UndoText().empty());
  doc.Undo().Undo();
  // Comparing the whole state, not just the changed part, also catches an undo that disturbs
  // something else.
  EXPECT_EQ(State(), before);
  doc.Undo().Redo();
  EXPECT_EQ(State(), after);
}

// Takes the texts by value, so the document's own copy is untouched until the result is passed to
// SetTexts.
Texts With(Texts t, std::string Texts::*field, std::string value) {
  t.*field = std::move(value);
  return t;
}

// Move's target counts places among the rows left after the moved ones are taken out: moving 0 and
// 2 to 3 leaves b, d, e and puts a, c behind them. A target past the end means the end. Remove
// takes rows in any order and ignores repeats, so {3, 0, 1, 3} leaves c and e. Step moves what it
// can: with {0, 2, 4} going up, a stays at the top while c and e each pass one neighbour.
INSTANTIATE_TEST_SUITE_P(
    Edits, EditTable,
    ::testing::Values(
        EditCase{"AddAtEnd",
                 [](DocumentTest& f, Document& d) {
                   // The cast is valid because the table's test passes itself, an EditTable, and
                   // it is needed because Picture is protected in DocumentTest.
                   d.AddFiles(List::kPictures, {static_cast<EditTable&>(f).Picture("f.bmp")});
                 },
                 "pictures=a.bmp,b.bmp,c.bmp,d.bmp,e.bmp,f.bmp "},
        EditCase{"AddInFront",
                 [](DocumentTest& f, Document& d) {
                   auto& e = static_cast<EditTable&>(f);
                   // Files inserted at a row keep the order in which they were given, so f comes
                   // before g.
                   d.AddFiles(List::kPictures, {e.Picture("f.bmp"), e.Picture("g.bmp")}, 0);
                 },
                 "pictures=f.bmp,g.bmp,a.bmp,b.bmp"},
        EditCase{"AddMelody",
                 [](DocumentTest& f, Document& d) {
                   auto& e = static_cast<EditTable&>(f);
                   WriteFile(e.dir / "m3.wav", Wav());
                   d.AddFiles(List::kMelodies, {e.dir / "m3.wav"}, 1);
                 },
                 "melodies=m1.wav,m3.wav,m2.wav "},
        EditCase{"RemoveScattered", [](DocumentTest&, Document& d) { d.Remove(List::kPictures, {3, 0, 1, 3}); },
                 "pictures=c.bmp,e.bmp "},
        EditCase{"RemoveMelody", [](DocumentTest&, Document& d) { d.Remove(List::kMelodies, {0}); },
                 "melodies=m2.wav "},
        EditCase{"MoveTwoDown", [](DocumentTest&, Document& d) { d.Move(List::kPictures, {0, 2}, 3); },
                 "pictures=b.bmp,d.bmp,e.bmp,a.bmp,c.bmp "},
        EditCase{"MoveToTop", [](DocumentTest&, Document& d) { d.Move(List::kPictures, {4}, 0); },
                 "pictures=e.bmp,a.bmp,b.bmp,c.bmp,d.bmp "},
        EditCase{"MovePastTheEnd", [](DocumentTest&, Document& d) { d.Move(List::kPictures, {1}, 99); },
                 "pictures=a.bmp,c.bmp,d.bmp,e.bmp,b.bmp "},
        EditCase{"StepUp", [](DocumentTest&, Document& d) { d.Step(List::kPictures, {0, 2, 4}, -1); },
                 "pictures=a.bmp,c.bmp,b.bmp,e.bmp,d.bmp "},
        EditCase{"StepDown", [](DocumentTest&, Document& d) { d.Step(List::kPictures, {1, 2}, +1); },
                 "pictures=a.bmp,d.bmp,b.bmp,c.bmp,e.bmp "},
        EditCase{"StepMelodyDown", [](DocumentTest&, Document& d) { d.Step(List::kMelodies, {0}, +1); },
                 "melodies=m2.wav,m1.wav "},
        EditCase{"Replace",
                 [](DocumentTest& f, Document& d) {
                   // The result holds a refusal only when the file was not taken, so false means
                   // success.
                   EXPECT_FALSE(d.Replace(List::kPictures, 2, static_cast<EditTable&>(f).Picture("x.bmp")));
                 },
                 "pictures=a.bmp,b.bmp,x.bmp,d.bmp,e.bmp "},
        EditCase{"Title", [](DocumentTest&, Document& d) { d.SetTexts(With(d.GetTexts(), &Texts::title, "Garden")); },
                 "title=Garden "},
        EditCase{"AllTexts",
                 [](DocumentTest&, Document& d) { d.SetTexts({"T", "About it", "http://x.example", "http://y.example"}); },
                 "title=T about=About it web=http://x.example exit=http://y.example "},
        EditCase{"Seconds",
                 [](DocumentTest&, Document& d) {
                   Defaults v = d.GetDefaults();
                   v.show.Seconds = 12;
                   d.SetDefaults(v);
                 },
                 "seconds=12 "},
        EditCase{"Effects",
                 [](DocumentTest&, Document& d) {
                   Defaults v = d.GetDefaults();
                   // Two bytes, thus two effects, which State reports as a size of 2.
                   v.show.Effect = "\x01\x03";
                   d.SetDefaults(v);
                 },
                 "effects=2 "},
        EditCase{"Gradient",
                 [](DocumentTest&, Document& d) {
                   Defaults v = d.GetDefaults();
                   v.gradient_style = 8;
                   // State prints colours in decimal: 0x0000FF reads 255 and 0xFF0000 reads
                   // 16711680.
                   v.color1 = 0x0000FF;
                   v.color2 = 0xFF0000;
                   d.SetDefaults(v);
                 },
                 "gradient=8 colours=255/16711680 "},
        EditCase{"Flags",
                 [](DocumentTest&, Document& d) {
                   Defaults v = d.GetDefaults();
                   // The flags print in the order Loop, Mute, ShuffleMelody, DesktopStart, so only
                   // the first is 0 in "0111".
                   v.show.Loop = false;
                   v.show.Mute = true;
                   v.show.ShuffleMelody = true;
                   v.show.DesktopStart = true;
                   v.show.DisplayOrder = 2;
                   v.show.Stretch = 0;
                   v.show.EffectSpeed = 10;
                   d.SetDefaults(v);
                 },
                 "order=2 stretch=0 speed=10 effects=102 gradient=1 colours=0/8388608 flags=0111 "},
        EditCase{"Background",
                 [](DocumentTest& f, Document& d) {
                   EXPECT_FALSE(d.SetBackground(static_cast<EditTable&>(f).Picture("tile.bmp")));
                 },
                 "background=tile.bmp "},
        EditCase{"Preview",
                 [](DocumentTest& f, Document& d) {
                   EXPECT_FALSE(d.SetPreview(static_cast<EditTable&>(f).Picture("small.bmp")));
                 },
                 "preview=small.bmp"}),
    [](const ::testing::TestParamInfo<EditCase>& p) { return std::string(p.param.name); });

TEST_F(DocumentTest, RemovingABackgroundOrPreviewIsAnEditToo) {
  ASSERT_FALSE(doc.SetBackground(Picture("tile.bmp")));
  ASSERT_FALSE(doc.SetPreview(Picture("small.bmp")));
  const std::size_t count = doc.Undo().Count();
  // An empty path clears the picture and does not count as a file to load.
  doc.SetBackground("");
  doc.SetPreview("");
  EXPECT_EQ(doc.Background(), nullptr);
  EXPECT_EQ(doc.Preview(), nullptr);
  // Undo runs backwards: the first call brings the preview back, the second the background.
  doc.Undo().Undo();
  doc.Undo().Undo();
  ASSERT_NE(doc.Background(), nullptr);
  EXPECT_EQ(doc.Background()->name, "tile.bmp");
  EXPECT_EQ(doc.Preview()->name, "small.bmp");
  // Both must be cleared again here, or the call after these would be a real edit.
  doc.Undo().Redo();
  doc.Undo().Redo();
  // Clearing what is not set is no edit.
  doc.SetBackground("");
  EXPECT_EQ(doc.Undo().Count(), count + 2);
}

TEST_F(DocumentTest, EditsThatChangeNothingAreNotKept) {
  Fill();
  const std::size_t count = doc.Undo().Count();
  // Row 2 taken out and put back at place 2 leaves the same order.
  doc.Move(List::kPictures, {2}, 2);
  doc.Step(List::kPictures, {0, 1}, -1);  // already at the top
  doc.Step(List::kPictures, {3, 4}, +1);  // already at the bottom
  doc.Remove(List::kPictures, {});
  // Equal values are compared away, so a dialog closed without changes would add no undo step.
  doc.SetTexts(doc.GetTexts());
  doc.SetDefaults(doc.GetDefaults());
  EXPECT_EQ(doc.Undo().Count(), count);
}

TEST_F(DocumentTest, TypingIntoOneFieldIsOneEdit) {
  Texts t = doc.GetTexts();
  for (const char* title : {"G", "Ga", "Gar", "Gard"}) {
    t.title = title;
    doc.SetTexts(t);
  }
  // A change to a different field starts a new edit, which makes two in all: the four titles and
  // this one.
  t.about = "x";
  doc.SetTexts(t);
  EXPECT_EQ(doc.Undo().Count(), 2u);
  doc.Undo().Undo();
  EXPECT_EQ(doc.GetTexts().title, "Gard");
  EXPECT_EQ(doc.GetTexts().about, "");
  // The merged edit goes back past "Gar", "Ga" and "G" to the title from before the typing began.
  doc.Undo().Undo();
  EXPECT_EQ(doc.GetTexts().title, "New Saver");
}

TEST_F(DocumentTest, RowsOutsideTheListAreAnErrorAndChangeNothing) {
  Fill();
  const std::string before = State();
  // Row 1 exists and row 5 does not. The whole call is refused, so row 1 must not be gone
  // afterwards.
  EXPECT_THROW(doc.Remove(List::kPictures, {1, 5}), DocumentError);
  EXPECT_THROW(doc.Move(List::kPictures, {-1}, 0), DocumentError);
  // The file itself is a good melody; only the row is wrong, since two melodies fill rows 0 and 1.
  EXPECT_THROW(doc.Replace(List::kMelodies, 2, Melody("m9.wav")), DocumentError);
  EXPECT_EQ(State(), before);
}

TEST_F(DocumentTest, ChangesNameTheRowsAsTheListHoldsThemAtEachStep) {
  Fill();
  // Drops the notices from Fill so that the indexes below start with the removal.
  changes.clear();
  doc.Remove(List::kPictures, {0, 1, 3});
  // Neighbouring rows are joined into one notice: 0, 1 and 3 make the runs {3} and {0, 1}.
  ASSERT_EQ(changes.size(), 2u);
  // From the bottom up, so each row number is right when it is announced.
  EXPECT_EQ(changes[0].what, Change::What::kRemoved);
  EXPECT_EQ(changes[0].first, 3);
  EXPECT_EQ(changes[0].count, 1);
  EXPECT_EQ(changes[1].first, 0);
  EXPECT_EQ(changes[1].count, 2);
  changes.clear();
  doc.Undo().Undo();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].what, Change::What::kInserted);
  // Undo works from the top down for the same reason: with a and b back in front of c and e, row 3
  // is the right place for d.
  EXPECT_EQ(changes[0].first, 0);
  EXPECT_EQ(changes[0].count, 2);
  EXPECT_EQ(changes[1].first, 3);
  EXPECT_EQ(changes[1].count, 1);
  EXPECT_EQ(Names(doc.Pictures()), "a.bmp,b.bmp,c.bmp,d.bmp,e.bmp");
}

TEST_F(DocumentTest, ItemsKeepTheirIdsThroughUndo) {
  Fill();
  // Names could repeat, so the id is what shows that the same item came back.
  const std::uint64_t id = doc.Pictures()[1]->id;
  doc.Remove(List::kPictures, {1});
  doc.Undo().Undo();
  EXPECT_EQ(doc.Pictures()[1]->id, id);
  std::set<std::uint64_t> ids;
  for (const ItemPtr& i : doc.Pictures()) ids.insert(i->id);
  for (const ItemPtr& i : doc.Melodies()) ids.insert(i->id);
  // Five pictures and two melodies: ids are unique across both lists, not just within one.
  EXPECT_EQ(ids.size(), 7u);
}

TEST_F(DocumentTest, FilesThatCannotGoInAreRefusedOneByOneAndTheOthersAdded) {
  const std::string text = dir / "notes.txt";
  WriteFile(text, Text("hello"));
  const std::string broken = dir / "broken.bmp";
  // Starts with the "BM" signature of a bitmap, so the extension and the first two bytes alone are
  // not enough to be accepted.
  WriteFile(broken, Text("BM not really a bitmap"));
  const std::string missing = dir / "missing.jpg";
  // A JPEG cut short before its frame header says how large it is.
  const std::string cut = dir / "cut.jpg";
  // The APP0 segment declares 16 bytes, but the data stops after the "JFIF" name and its zero.
  WriteFile(cut, {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0});
  const std::vector<Refusal> refused =
      doc.AddFiles(List::kPictures, {Picture("a.bmp"), text, broken, missing, cut, Picture("b.bmp")});
  // Refusals come back in the order the files were given, which the indexes below rely on.
  ASSERT_EQ(refused.size(), 4u);
  EXPECT_EQ(refused[0].path, text);
  EXPECT_EQ(refused[1].path, broken);
  EXPECT_EQ(refused[2].path, missing);
  EXPECT_EQ(refused[3].path, cut);
  for (const Refusal& r : refused) EXPECT_FALSE(r.reason.empty()) << r.path;
  EXPECT_NE(refused[0].reason.find(".txt"), std::string::npos) << refused[0].reason;
  EXPECT_EQ(Names(doc.Pictures()), "a.bmp,b.bmp");
  // The two good files share one edit although refused ones stood between them.
  EXPECT_EQ(doc.Undo().Count(), 1u);
}

TEST_F(DocumentTest, PicturesAndMelodiesDroppedTogetherAreOneEdit) {
  Fill();
  const std::size_t edits = doc.Undo().Count();
  const std::string before = State();
  WriteFile(dir / "bad.wav", Text("not a melody"));
  const std::vector<Refusal> refused =
      doc.AddFiles({Picture("x.bmp"), Picture("y.bmp")}, 1, {Melody("m3.wav"), dir / "bad.wav"});
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].path, dir / "bad.wav");
  // The row given applies to the pictures only; the new melody goes to the end of its own list.
  EXPECT_EQ(Names(doc.Pictures()), "a.bmp,x.bmp,y.bmp,b.bmp,c.bmp,d.bmp,e.bmp");
  EXPECT_EQ(Names(doc.Melodies()), "m1.wav,m2.wav,m3.wav");
  // A single undo has to take back both lists, or a drop of mixed files would need two.
  EXPECT_EQ(doc.Undo().Count(), edits + 1);
  doc.Undo().Undo();
  EXPECT_EQ(State(), before);
  doc.Undo().Redo();
  EXPECT_EQ(Names(doc.Pictures()), "a.bmp,x.bmp,y.bmp,b.bmp,c.bmp,d.bmp,e.bmp");
  EXPECT_EQ(Names(doc.Melodies()), "m1.wav,m2.wav,m3.wav");
  // Nothing addable of either kind: no edit.
  EXPECT_EQ(doc.AddFiles({dir / "bad.wav"}, -1, {dir / "bad.wav"}).size(), 2u);
  EXPECT_EQ(doc.Undo().Count(), edits + 1);
}

TEST_F(DocumentTest, NothingAddableIsNoEdit) {
  const std::string text = dir / "notes.txt";
  WriteFile(text, Text("hello"));
  EXPECT_EQ(doc.AddFiles(List::kPictures, {text}).size(), 1u);
  EXPECT_EQ(doc.Undo().Count(), 0u);
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentTest, APictureIsNoMelodyAndAMelodyNoPicture) {
  // Both files are well formed, so the refusal here is due to the list they were offered to.
  EXPECT_EQ(doc.AddFiles(List::kMelodies, {Picture("a.bmp")}).size(), 1u);
  EXPECT_EQ(doc.AddFiles(List::kPictures, {Melody("m.wav")}).size(), 1u);
  EXPECT_TRUE(doc.Pictures().empty());
  EXPECT_TRUE(doc.Melodies().empty());
}

TEST_F(DocumentTest, AReplacementThatIsRefusedChangesNothing) {
  Fill();
  const std::string text = dir / "notes.txt";
  WriteFile(text, Text("hello"));
  const std::size_t count = doc.Undo().Count();
  const auto refusal = doc.Replace(List::kPictures, 0, text);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->path, text);
  EXPECT_EQ(doc.Pictures()[0]->name, "a.bmp");
  EXPECT_EQ(doc.Undo().Count(), count);
  // The background follows the same rule: a refusal is returned and nothing is set.
  EXPECT_TRUE(doc.SetBackground(text));
  EXPECT_EQ(doc.Background(), nullptr);
}

TEST_F(DocumentTest, VideosAreKeptAsVideos) {
  // An AVI as a video camera writes it starts "RIFF....AVI ".
  std::vector<std::uint8_t> avi = Text("RIFF");
  // Four bytes for the RIFF size field, which put "AVI " at offset 8, where the format expects it.
  for (int i = 0; i < 4; ++i) avi.push_back(0x40);
  for (char c : std::string("AVI LIST")) avi.push_back(static_cast<std::uint8_t>(c));
  // Zeros fill the file up to 64 bytes. It holds no frames, so adding it must not depend on
  // decoding any.
  avi.resize(64, 0);
  WriteFile(dir / "clip.avi", avi);
  ASSERT_TRUE(doc.AddFiles(List::kPictures, {dir / "clip.avi"}).empty());
  EXPECT_EQ(doc.Pictures()[0]->kind, ItemKind::kVideo);
}

struct Limit {
  const char* name;
  // A function and not a member pointer, because some settings lie inside d.show and a member
  // pointer cannot reach into a nested struct.
  int& (*field)(Defaults&);
  int lowest, highest;
};

class DefaultsLimits : public DocumentTest, public ::testing::WithParamInterface<Limit> {};

TEST_P(DefaultsLimits, BothEndsAreTakenAndTheValuesBeyondRefused) {
  const Limit& l = GetParam();
  for (int ok : {l.lowest, l.highest}) {
    Defaults d = doc.GetDefaults();
    l.field(d) = ok;
    doc.SetDefaults(d);
    // A copy, since field needs a Defaults it may write to.
    Defaults after = doc.GetDefaults();
    EXPECT_EQ(l.field(after), ok);
  }
  const Defaults before = doc.GetDefaults();
  // For Seconds, with limits 1 and 60, these are 0 and 61.
  for (int bad : {l.lowest - 1, l.highest + 1}) {
    Defaults d = doc.GetDefaults();
    l.field(d) = bad;
    try {
      doc.SetDefaults(d);
      // Records the failure without leaving the test, so the other bad value is still tried.
      ADD_FAILURE() << bad << " was taken";
    } catch (const DocumentError& e) {
      // The message has to name the refused value, so the user can see which number was wrong.
      EXPECT_NE(std::string(e.what()).find(std::to_string(bad)), std::string::npos) << e.what();
    }
    EXPECT_EQ(doc.GetDefaults(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, DefaultsLimits,
                         ::testing::Values(Limit{"Seconds", [](Defaults& d) -> int& { return d.show.Seconds; }, 1, 60},
                                           Limit{"Order", [](Defaults& d) -> int& { return d.show.DisplayOrder; }, 0, 2},
                                           Limit{"Stretch", [](Defaults& d) -> int& { return d.show.Stretch; }, 0, 2},
                                           Limit{"Speed", [](Defaults& d) -> int& { return d.show.EffectSpeed; }, 1, 10},
                                           Limit{"Gradient", [](Defaults& d) -> int& { return d.gradient_style; }, 1, 8}),
                         [](const ::testing::TestParamInfo<Limit>& p) { return std::string(p.param.name); });

TEST_F(DocumentTest, EffectListsHoldOnlyTheChoosableEffects) {
  Defaults d = doc.GetDefaults();
  // The lowest and the highest effect number together, both of which must be accepted.
  d.show.Effect = std::string(1, '\x01') + static_cast<char>(102);
  doc.SetDefaults(d);
  EXPECT_EQ(doc.GetDefaults().show.Effect.size(), 2u);
  d.show.Effect = "";
  doc.SetDefaults(d);  // none: pictures change without animation
  EXPECT_EQ(doc.GetDefaults().show.Effect, "");
  for (int bad : {0, 103}) {
    // Appending a char keeps a zero byte as part of the string, whereas a C string would end
    // there. The 5 in front is in range, so the second byte alone causes the refusal.
    d.show.Effect = std::string(1, '\x05') + static_cast<char>(bad);
    EXPECT_THROW(doc.SetDefaults(d), DocumentError) << bad;
  }
  EXPECT_EQ(doc.GetDefaults().show.Effect, "");
}

TEST_F(DocumentTest, TextsUpToTheFormatsLengthAreTaken) {
  Texts t = doc.GetTexts();
  // 65535 is the largest length that fits in 16 bits; one more character must be refused.
  t.about = std::string(65535, 'a');
  doc.SetTexts(t);
  EXPECT_EQ(doc.GetTexts().about.size(), 65535u);
  for (auto field : {&Texts::title, &Texts::about, &Texts::web_address, &Texts::exit_address}) {
    // Starts from the stored texts each time, so exactly one field is too long in each round.
    Texts longer = doc.GetTexts();
    longer.*field = std::string(65536, 'b');
    EXPECT_THROW(doc.SetTexts(longer), DocumentError);
  }
  EXPECT_EQ(doc.GetTexts().about.size(), 65535u);
}

TEST_F(DocumentTest, ColoursHaveTwentyFourBits) {
  Defaults d = doc.GetDefaults();
  d.color1 = 0xFFFFFF;
  doc.SetDefaults(d);
  // One above 0xFFFFFF, the first value that needs a 25th bit.
  d.color2 = 0x1000000;
  EXPECT_THROW(doc.SetDefaults(d), DocumentError);
}

TEST_F(DocumentTest, TheFittingBoxNeedsBothSidesOrNeither) {
  SaveOptions o = doc.Options();
  o.fit_width = 0;
  o.fit_height = 0;
  doc.SetOptions(o);
  // Width 800 with height still 0 is half a box, which is refused; 0 by 0 was accepted just
  // before.
  o.fit_width = 800;
  EXPECT_THROW(doc.SetOptions(o), DocumentError);
  o.fit_height = 600;
  o.quality = 100;
  doc.SetOptions(o);
  o.quality = 101;
  EXPECT_THROW(doc.SetOptions(o), DocumentError);
  o.quality = 0;
  EXPECT_THROW(doc.SetOptions(o), DocumentError);
  // The refused calls left the last good options in place, those with quality 100.
  EXPECT_EQ(doc.Options().fit_width, 800);
  EXPECT_EQ(doc.Options().quality, 100);
  // Save options are not part of the edited content, so changing them does not mark the document
  // modified.
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentTest, TheModifiedFlagIsAnnouncedWhenItChanges) {
  std::vector<bool> announced;
  doc.modified_changed = [&](bool m) { announced.push_back(m); };
  Texts t = doc.GetTexts();
  t.title = "One";
  doc.SetTexts(t);
  t.about = "Two";
  doc.SetTexts(t);
  doc.Undo().Undo();
  doc.Undo().Undo();
  // Four changes give two notices: the second edit finds the document already modified, and the
  // first undo leaves one edit standing.
  EXPECT_EQ(announced, (std::vector<bool>{true, false}));
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentTest, AFileThatIsNoSaverDoesNotOpenAndTheDocumentStays) {
  Fill();
  const std::string before = State();
  // Has the right extension and the "MZ" start of a program, but no saver inside.
  WriteFile(dir / "plain.scr", Text("MZ just a program"));
  EXPECT_THROW(doc.Open(dir / "plain.scr"), DocumentError);
  EXPECT_THROW(doc.Open(dir / "missing.scr"), DocumentError);
  EXPECT_EQ(State(), before);
  // A failed open must not clear the flag either, or unsaved work could be closed without a
  // question.
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocumentTest, SavingANewDocumentWithoutAPlayerSaysSo) {
  Fill();
  try {
    doc.Save(dir / "out.scr");
    FAIL() << "saved without a player";
  } catch (const DocumentError& e) {
    EXPECT_NE(std::string(e.what()).find("player"), std::string::npos) << e.what();
  }
  // Only the seven source files remain, so the failed save left neither out.scr nor a partly
  // written file.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp", "m1.wav", "m2.wav"}));
}

}  // namespace
}  // namespace gs::studio

namespace gs::studio {
namespace {

using authoring::FindInstalledPlayer;

// A new saver in the studio starts with the player this finds: the one
// beside the program first, then (on Linux) the installed one in share/.
TEST(FindInstalledPlayer, BesideTheProgramFirstThenInTheSharedFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "bin");
  std::filesystem::create_directories(dir.path() / "share" / "glimmerset");
  const std::string program = dir / "bin/glimmerset-studio";
  // Compares as paths, not strings, so that a different separator does not count as a difference.
  const auto found = [&] { return std::filesystem::path(FindInstalledPlayer(program)); };
  // The folders exist but hold no player yet, and an empty string reports that nothing was found.
  EXPECT_EQ(FindInstalledPlayer(program), "");
  EXPECT_EQ(FindInstalledPlayer(""), "");
  WriteFile(dir / "share/glimmerset/glimmerset-player.scr", Text("MZ"));
#ifdef _WIN32
  EXPECT_EQ(FindInstalledPlayer(program), "") << "no shared folder on Windows";
#else
  EXPECT_EQ(found(), dir.path() / "share" / "glimmerset" / "glimmerset-player.scr");
#endif
  // Where the shared player was found before, both now exist, and the one beside the program must
  // win.
  WriteFile(dir / "bin/glimmerset-player.scr", Text("MZ"));
  EXPECT_EQ(found(), dir.path() / "bin" / "glimmerset-player.scr");
}

}  // namespace
}  // namespace gs::studio
