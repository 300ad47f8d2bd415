// Glimmerset Studio's window without a display (QT_QPA_PLATFORM=offscreen):
// drops from a file manager and inside the grid, the keys of the grid, undo,
// the slide preview against the core's drawing, saving and opening.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QAction>
#include <QComboBox>
#include <QCheckBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>

#include "background/gradient.h"
#include "gfx/canvas.h"
#include "imaging/bmp.h"
#include "imaging/picture.h"
#include "payload/format.h"
#include "qt/event_loop.h"
#include "qt/qt_platform.h"
#include "qt/studio/open_with.h"
#include "qt/studio/slide_model.h"
#include "qt/studio/slide_preview.h"
#include "qt/studio/studio_window.h"
#include "platform/files.h"
#include "studio/document.h"
#include "studio/fixtures.h"
#include "slideshow/geometry.h"

namespace gs::qt::studio {
namespace {

// Creates the QApplication on first use and keeps it for the rest of the program. A platform
// already chosen in the environment is respected, so the same tests can also run on a real
// display.
QApplication& App() {
  static int argc = 1;
  static char name[] = "gs_qt_studio_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

using gs::studio::Document;
using gs::studio::ItemPtr;
using gs::studio::List;

// The bytes of an item, wherever the document keeps them.
std::vector<std::uint8_t> BytesOf(const ItemPtr& item) {
  // Reads the bytes through a file system made just for this call; the result is a copy that does
  // not depend on it.
  const auto files = platform::MakeFileSystem();
  return ItemBytes(*files, item->source);
}

// A picture of w x h pixels of one colour, with its top left pixel `corner`.
std::vector<std::uint8_t> Bmp(int w, int h, gfx::Pixel colour, gfx::Pixel corner) {
  gfx::Bitmap b(w, h);
  b.Fill(colour);
  // Set after the fill, which would otherwise paint over it. The odd corner shows later whether a
  // picture was moved, flipped or scaled.
  b.At(0, 0) = corner;
  return imaging::EncodeBmp24(b);
}

// A drop as the window system delivers one: the drag enters the grid,
// moves to `at` and is dropped there. Whether the grid took it.
bool DropOn(QAbstractItemView& view, const QMimeData& data, QPoint at) {
  // An item view takes drag and drop events on its viewport, not on the view itself.
  QWidget* viewport = view.viewport();
  // The window system proposes the action; without one, nothing is dropped.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  enter.setDropAction(Qt::CopyAction);
  QApplication::sendEvent(viewport, &enter);
  // A refused enter or move ends the sequence, as a window system would then deliver no drop.
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  move.setDropAction(Qt::CopyAction);
  QApplication::sendEvent(viewport, &move);
  if (!move.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  drop.setDropAction(Qt::CopyAction);
  QApplication::sendEvent(viewport, &drop);
  return drop.isAccepted();
}

// Opens a Studio window whose questions and warnings are answered by hooks instead of dialogs,
// which would wait for a user for ever. The tests act on the window through its actions, widgets
// and keys, then look at the document, the selection and the collected warnings. Files go into a
// temporary directory that is new for each test.
class Studio : public ::testing::Test {
 protected:
  void SetUp() override {
    // No widget can be built before the QApplication exists.
    App();
    window_ = std::make_unique<StudioWindow>();
    window_->warn = [this](const QString& text) { warnings_ << text; };
    // The program in front of the payload: any file; a build without the
    // Windows player has none installed beside the tests.
    player_ = Write(QStringLiteral("front.scr"), {'M', 'Z', 0, 0});
    window_->choose_player = [this](QWidget*) {
      ++players_asked_;
      return player_;
    };
    // The answer is read when the question is asked, so a test can change asked_answer_ between
    // two attempts to close.
    window_->ask_unsaved = [this] { return asked_answer_; };
    window_->resize(1000, 700);
    window_->show();
  }
  void TearDown() override {
    // The default answer is Cancel, which would keep a changed window open, so from here on
    // changes are discarded. The window is destroyed explicitly, while the members its hooks write
    // to still exist: warnings_ is declared after window_ and would be destroyed before it.
    window_->ask_unsaved = [] { return int(QMessageBox::Discard); };
    window_.reset();
  }

  // Replaces a file of the same name. The data reaches the disk when f is destroyed on return, so
  // the returned path can be read at once.
  QString Write(const QString& name, const std::vector<std::uint8_t>& bytes) {
    QFile f(dir_.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return f.fileName();
  }
  // Pictures named p0.bmp ... each of its own colour.
  QStringList Pictures(int n) {
    // Picture i is 4 + i pixels wide and 3 high with red 10 * i, so p2.bmp is 6 x 3 in (20, 20,
    // 30); several tests rely on these numbers. The corner pixel has the same colour in each
    // picture.
    QStringList paths;
    for (int i = 0; i < n; ++i)
      paths << Write(QStringLiteral("p%1.bmp").arg(i), Bmp(4 + i, 3, gfx::Rgb(10 * i, 20, 30), gfx::Rgb(1, 2, 3)));
    return paths;
  }
  QStringList Names() const {
    QStringList names;
    for (const ItemPtr& f : window_->Document().Pictures()) names << QString::fromStdString(f->name);
    return names;
  }
  // A key pressed on the grid, through the shortcut map as a user's is.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Shortcuts fire only in the active window, and the grid needs the focus to receive its own
    // keys, so both are arranged before the key is sent.
    QApplication::setActiveWindow(window_.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    window_->Grid().setFocus();
    QTest::keyClick(&window_->Grid(), key, modifiers);
  }

  QTemporaryDir dir_;
  std::unique_ptr<StudioWindow> window_;
  QStringList warnings_;
  QString player_;
  int players_asked_ = 0;
  int asked_answer_ = QMessageBox::Cancel;
};

TEST_F(Studio, FilesDroppedFromAFileManagerAreAddedWhereTheyFallAndTheOthersRefusedOneByOne) {
  const QStringList pictures = Pictures(3);
  const QString text = Write(QStringLiteral("notes.txt"), {'h', 'i'});
  const QString damaged = Write(QStringLiteral("broken.bmp"), {'B', 'M', 1, 2, 3});
  const QString melody = Write(QStringLiteral("tune.wav"), gs::studio::testing::Wav());
  window_->AddFiles({pictures[0], pictures[1]});
  ASSERT_EQ(Names(), (QStringList{"p0.bmp", "p1.bmp"}));

  // As a file manager passes them: text/uri-list.
  QMimeData data;
  // One drop mixes a picture, a file of an unknown kind, a damaged picture and a melody, to show
  // that each is judged by itself and a bad one does not stop those after it.
  data.setUrls({QUrl::fromLocalFile(pictures[2]), QUrl::fromLocalFile(text), QUrl::fromLocalFile(damaged),
                QUrl::fromLocalFile(melody)});
  ASSERT_TRUE(data.hasFormat(QStringLiteral("text/uri-list")));
  // Dragged over the grid and dropped on the first picture: the grid puts
  // what is dropped on a picture after it.
  const QRect first = window_->Grid().visualRect(window_->Model().index(0));
  EXPECT_TRUE(DropOn(window_->Grid(), data, first.center()));
  // The files are not necessarily added by the time the drop event returns, so the event loop runs
  // until the third picture appears.
  ASSERT_TRUE(SpinUntil([&] { return Names().size() == 3; }));

  EXPECT_EQ(Names(), (QStringList{"p0.bmp", "p2.bmp", "p1.bmp"}));
  ASSERT_EQ(window_->Document().Melodies().size(), 1u);
  EXPECT_EQ(window_->Document().Melodies()[0]->name, "tune.wav");
  // The two refused files share one warning, which names each with its own reason.
  ASSERT_EQ(warnings_.size(), 1);
  EXPECT_TRUE(warnings_[0].contains(QStringLiteral("notes.txt: the player shows no file of extension '.txt'")))
      << warnings_[0].toStdString();
  EXPECT_TRUE(warnings_[0].contains(QStringLiteral("broken.bmp: not a picture the player can show"))) << warnings_[0].toStdString();
  // The picture just added is selected, in its new place at row 1.
  EXPECT_EQ(window_->SelectedRows(), std::vector<int>{1});
  // One drop, one edit.
  window_->UndoAction().trigger();
  // One undo takes back the picture and the melody together.
  EXPECT_EQ(Names(), (QStringList{"p0.bmp", "p1.bmp"}));
  EXPECT_TRUE(window_->Document().Melodies().empty());
}

TEST_F(Studio, ThumbnailsFillInFromTheWorkers) {
  window_->AddFiles(Pictures(3));
  // Thumbnails are made off the main thread and handed over through the event loop, so it must run
  // until none is pending.
  ASSERT_TRUE(SpinUntil([&] { return window_->Model().PendingThumbnails() == 0; }));
  const QPixmap thumb = window_->Model().data(window_->Model().index(2), Qt::DecorationRole).value<QPixmap>();
  ASSERT_EQ(thumb.size(), QSize(kThumbnailSize, kThumbnailSize));
  // A 6 x 3 picture drawn at its size in the middle of the frame, opaque
  // though the document's pixels leave their top byte 0.
  const QImage image = thumb.toImage().convertToFormat(QImage::Format_ARGB32);
  // A Pixel has 0 in its top byte, which would be fully transparent in an ARGB image; the
  // thumbnail must have it set to FF.
  EXPECT_EQ(image.pixel(kThumbnailSize / 2, kThumbnailSize / 2), 0xFF000000u | gfx::Rgb(20, 20, 30));
  // And so the grid shows it: its 17 pixels of that colour and its corner
  // in the item's cell (unselected, so not tinted by the selection).
  window_->Grid().clearSelection();
  const QRect cell = window_->Grid().visualRect(window_->Model().index(2));
  const QImage drawn = window_->Grid().viewport()->grab().toImage();
  int colour = 0, corner = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) {
      // The top byte is masked off, so only the colour is compared.
      const gfx::Pixel p = drawn.pixel(x, y) & 0xFFFFFFu;
      colour += p == gfx::Rgb(20, 20, 30);
      corner += p == gfx::Rgb(1, 2, 3);
    }
  }
  // 6 x 3 = 18 pixels, less the corner one, are 17. More or fewer would mean that the picture was
  // scaled or clipped in the cell.
  EXPECT_EQ(colour, 17);
  EXPECT_EQ(corner, 1);
}

// A drag of rows onto the item at row `to`, where -1 means past the last item, with the order and
// the selected rows that must result.
struct MoveCase {
  std::vector<int> rows;
  int to;
  QStringList expected;
  std::vector<int> selected;
};

class Reorder : public Studio, public ::testing::WithParamInterface<MoveCase> {};

// Dragged inside the grid, the selection travels as its rows and lands
// before the item it is dropped on, in its own order.
TEST_P(Reorder, ByDragInsideTheGrid) {
  const MoveCase& c = GetParam();
  window_->AddFiles(Pictures(5));
  QModelIndexList indexes;
  for (int r : c.rows) indexes << window_->Model().index(r);
  // The caller owns what mimeData returns, so it is held here until the drop has been handled.
  std::unique_ptr<QMimeData> data(window_->Model().mimeData(indexes));
  // A drop reported as a successful move makes a Qt item view remove the source rows, which would
  // delete the pictures just moved. The model therefore returns false and does the move itself.
  EXPECT_FALSE(window_->Model().dropMimeData(data.get(), Qt::MoveAction, c.to, 0, {}))
      << "the view must not remove the dragged rows itself";
  // Adding the pictures was the first edit and the move is the second. It arrives through the
  // event loop, after dropMimeData has returned.
  ASSERT_TRUE(SpinUntil([&] { return window_->Undo().Count() == 2; }));
  EXPECT_EQ(Names(), c.expected);
  EXPECT_EQ(window_->SelectedRows(), c.selected);
  window_->UndoAction().trigger();
  EXPECT_EQ(Names(), (QStringList{"p0.bmp", "p1.bmp", "p2.bmp", "p3.bmp", "p4.bmp"}));
}

// In the third case rows 0 and 2 land before p4: without them the list is p1, p3, p4, so they end
// up at rows 2 and 3. A target row is counted before the dragged rows are taken out.
INSTANTIATE_TEST_SUITE_P(
    Drops, Reorder,
    ::testing::Values(MoveCase{{3}, 0, {"p3.bmp", "p0.bmp", "p1.bmp", "p2.bmp", "p4.bmp"}, {0}},
                      MoveCase{{0}, -1, {"p1.bmp", "p2.bmp", "p3.bmp", "p4.bmp", "p0.bmp"}, {4}},
                      MoveCase{{0, 2}, 4, {"p1.bmp", "p3.bmp", "p0.bmp", "p2.bmp", "p4.bmp"}, {2, 3}},
                      MoveCase{{1, 4}, 0, {"p1.bmp", "p4.bmp", "p0.bmp", "p2.bmp", "p3.bmp"}, {0, 1}}));

TEST_F(Studio, DeleteRemovesTheSelectionAndUndoBringsItBack) {
  window_->AddFiles(Pictures(4));
  // Holds the item pointers, so the comparison after the undo asks for the very same items and not
  // for equal copies.
  const std::vector<ItemPtr> before = window_->Document().Pictures();
  window_->SelectRows({1, 3});
  ASSERT_EQ(window_->SelectedRows(), (std::vector<int>{1, 3}));
  Key(Qt::Key_Delete);
  EXPECT_EQ(Names(), (QStringList{"p0.bmp", "p2.bmp"}));
  EXPECT_TRUE(window_->isWindowModified());
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window_->Document().Pictures(), before) << "the same items";
  // Undo restores the selection along with the pictures.
  EXPECT_EQ(window_->SelectedRows(), (std::vector<int>{1, 3}));
  // Ctrl+Shift+Z is redo, and removes the same two pictures again.
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Names(), (QStringList{"p0.bmp", "p2.bmp"}));
}

// A selection, the arrow pressed with Ctrl, and the order expected. An expected order equal to the
// starting one means that nothing may move.
struct KeyMove {
  std::vector<int> selected;
  Qt::Key key;
  QStringList expected;
};

class MoveKeys : public Studio, public ::testing::WithParamInterface<KeyMove> {};

// Ctrl+Up and Ctrl+Down move the selection one place; at either end of the
// list it stays where it is.
TEST_P(MoveKeys, MoveTheSelectionOnePlace) {
  const KeyMove& c = GetParam();
  window_->AddFiles(Pictures(4));
  window_->SelectRows(c.selected);
  // Counted after the pictures are added, so only an edit made by the key shows as a difference.
  const std::size_t edits = window_->Undo().Count();
  Key(c.key, Qt::ControlModifier);
  EXPECT_EQ(Names(), c.expected);
  const bool moved = c.expected != QStringList{"p0.bmp", "p1.bmp", "p2.bmp", "p3.bmp"};
  // A key that moves nothing must leave no undo step, or an undo would seem to do nothing.
  EXPECT_EQ(window_->Undo().Count(), edits + (moved ? 1u : 0u));
  if (moved) {
    EXPECT_EQ(window_->SelectedRows().size(), c.selected.size()) << "the moved pictures stay selected";
  }
}

// With {0, 2} and Up, row 0 is already at the top, so row 2 stays as well although it has room:
// the selection moves as a whole or not at all. {1, 3} with Down is the same at the other end.
INSTANTIATE_TEST_SUITE_P(
    Keys, MoveKeys,
    ::testing::Values(KeyMove{{1, 2}, Qt::Key_Up, {"p1.bmp", "p2.bmp", "p0.bmp", "p3.bmp"}},
                      KeyMove{{1, 2}, Qt::Key_Down, {"p0.bmp", "p3.bmp", "p1.bmp", "p2.bmp"}},
                      KeyMove{{0, 2}, Qt::Key_Up, {"p0.bmp", "p1.bmp", "p2.bmp", "p3.bmp"}},
                      KeyMove{{1, 3}, Qt::Key_Down, {"p0.bmp", "p1.bmp", "p2.bmp", "p3.bmp"}},
                      KeyMove{{1}, Qt::Key_Up, {"p1.bmp", "p0.bmp", "p2.bmp", "p3.bmp"}},
                      KeyMove{{2}, Qt::Key_Down, {"p0.bmp", "p1.bmp", "p3.bmp", "p2.bmp"}}));

// A 1920 x 1080 screen shown in a 320 x 180 area: a 2 x 1 red picture
// "resized to fit" is as wide as the screen and 960 high (1920 x 1 div 2),
// from row 60 (540 - 480) to row 1019, which is rows 10 to 169 of the
// preview; above and below it the gradient, here of one colour.
TEST_F(Studio, ThePreviewDrawsTheSlideAsTheShowDoes) {
  gfx::Bitmap red(2, 1);
  red.Fill(gfx::Rgb(255, 0, 0));
  window_->AddFiles({Write(QStringLiteral("red.bmp"), imaging::EncodeBmp24(red))});
  gs::studio::Defaults d = window_->Document().GetDefaults();
  d.show.Stretch = slideshow::kResize;
  // Colours of the settings have red in the lowest byte, unlike QRgb, so the expected value below
  // names the three parts in the opposite order.
  d.color1 = d.color2 = 0x00804020;  // red 0x20, green 0x40, blue 0x80
  const auto files = platform::MakeFileSystem();
  SlidePreview preview(*files);
  preview.resize(320, 180);
  // Shape 0 is the 1920 x 1080 screen, which fills 320 x 180 exactly at a sixth of its size.
  preview.SetShape(0);
  preview.SetSlide(d, window_->Document().Pictures()[0], nullptr);
  preview.show();
  preview.Image().Present();
  ASSERT_EQ(preview.Image().Width(), 320);
  ASSERT_EQ(preview.Image().Height(), 180);
  const QImage shown = preview.Image().grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb back = qRgb(0x20, 0x40, 0x80);
  // The points lie on both sides of the picture's edges: rows 9 and 10 at the top, 169 and 170 at
  // the bottom. Columns 0 and 319 show that it reaches the full width.
  for (const auto& [x, y, expected] : std::vector<std::tuple<int, int, QRgb>>{{0, 0, back},
                                                                              {319, 9, back},
                                                                              {0, 10, qRgb(255, 0, 0)},
                                                                              {319, 10, qRgb(255, 0, 0)},
                                                                              {160, 169, qRgb(255, 0, 0)},
                                                                              {160, 170, back},
                                                                              {319, 179, back}})
    EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFFu, expected & 0xFFFFFFu) << x << "," << y;

  // 4:3 in the same area: 240 x 180, centred.
  preview.SetShape(2);
  EXPECT_EQ(preview.Image().Width(), 240);
  EXPECT_EQ(preview.Image().Height(), 180);
  // The 80 columns left over are split evenly, 40 on each side.
  EXPECT_EQ(preview.Image().x(), 40);
}

// A picture not resized keeps its size on the screen: 4 x 3 in the middle
// of 1024 x 768 starts at ((1024 - 4) div 2, (768 - 3) div 2) = (510, 382).
TEST_F(Studio, ASlideIsComposedAtTheScreensSize) {
  window_->AddFiles(Pictures(1));
  gs::studio::Defaults d = window_->Document().GetDefaults();
  d.show.Stretch = slideshow::kNoResize;
  d.color1 = d.color2 = 0x000000FF;  // red
  const imaging::Picture picture = imaging::DecodePicture(".bmp", BytesOf(window_->Document().Pictures()[0]));
  const gfx::Bitmap slide = ComposeSlide(d, &picture, nullptr, 1024, 768);
  EXPECT_EQ(slide.At(510, 382), gfx::Rgb(1, 2, 3)) << "the picture's top left pixel";
  // The pixel beside the corner already has the fill colour, so the picture was drawn pixel for
  // pixel, without smoothing.
  EXPECT_EQ(slide.At(511, 382), gfx::Rgb(0, 20, 30));
  EXPECT_EQ(slide.At(513, 384), gfx::Rgb(0, 20, 30)) << "its bottom right pixel";
  // The points just outside the picture: left, above, right and below. The picture spans columns
  // 510 to 513 and rows 382 to 384, so an error of one pixel in place or size hits one of them.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{509, 382}, {510, 381}, {514, 384}, {513, 385}})
    EXPECT_EQ(slide.At(x, y), gfx::Rgb(255, 0, 0)) << x << "," << y;
}

TEST_F(Studio, ThePreviewIsTheCoresDrawingOfTheSelectedSlide) {
  window_->AddFiles(Pictures(2));
  window_->SelectRows({1});
  for (int mode : {0, 1, 2}) {
    gs::studio::Defaults d = window_->Document().GetDefaults();
    d.show.Stretch = mode;
    // The number 3 stored in the document must mean the gsElliptic style that the expected drawing
    // asks for below.
    d.gradient_style = 3;  // elliptic
    d.color1 = 0x000000;
    d.color2 = 0xFFC080;
    window_->Document().SetDefaults(d);
    const auto files = platform::MakeFileSystem();
    SlidePreview preview(*files);
    preview.resize(200, 150);
    // 200 wide at 1200 / 1920 gives a height of 125, which leaves part of the 150 rows unused.
    preview.SetShape(1);  // 1920 x 1200 in 200 x 125
    preview.SetSlide(window_->Document().GetDefaults(), window_->Document().Pictures()[1], nullptr);
    const gfx::Bitmap& shown = preview.Image().Picture();
    ASSERT_EQ(shown.Width(), 200);
    ASSERT_EQ(shown.Height(), 125);
    // The same slide drawn by the core's functions on the screen, then
    // made smaller.
    imaging::Picture screen;
    screen.pixels = gfx::Bitmap(1920, 1200);
    gfx::Canvas canvas(screen.pixels);
    background::DrawGradient(canvas, background::TGradientStyle::gsElliptic, 0x000000, 0xFFC080,
                             screen.pixels.Bounds());
    const imaging::Picture picture = imaging::DecodePicture(".bmp", BytesOf(window_->Document().Pictures()[1]));
    // 5 x 3 is the size of p1.bmp, the picture selected above.
    imaging::DrawPicture(canvas, slideshow::PictureRect(mode, 1920, 1200, 5, 3), picture);
    gfx::Bitmap expected(200, 125);
    gfx::Canvas small(expected);
    // The finished screen is reduced in one piece. As the comparison is exact, the preview must
    // also compose at full size and then shrink; drawing each part straight into the small area
    // would round differently.
    imaging::DrawPicture(small, expected.Bounds(), screen);
    EXPECT_TRUE(shown == expected) << "display mode " << mode;
  }
}

TEST_F(Studio, SettingsAreEditsThatUndo) {
  ConfigWidgets& w = *window_->Panel().Widgets();
  const int seconds = window_->Document().GetDefaults().show.Seconds;
  ASSERT_EQ(seconds, 5);
  w.seconds->setValue(60);
  EXPECT_EQ(window_->Document().GetDefaults().show.Seconds, 60);
  // The player's limits: 60 is the most, 1 the least.
  w.seconds->setValue(61);
  // The spin box holds 61 at 60, so its value does not change and no edit is recorded.
  EXPECT_EQ(window_->Document().GetDefaults().show.Seconds, 60);
  w.seconds->setValue(0);
  EXPECT_EQ(window_->Document().GetDefaults().show.Seconds, 1);
  EXPECT_TRUE(window_->isWindowModified());
  // Two undos are enough, since only 5 to 60 and 60 to 1 were edits.
  window_->UndoAction().trigger();
  window_->UndoAction().trigger();
  EXPECT_EQ(window_->Document().GetDefaults().show.Seconds, 5);
  EXPECT_EQ(w.seconds->value(), 5);
  // Back at the state the window started from, it no longer counts as modified.
  EXPECT_FALSE(window_->isWindowModified());
  // Select None leaves an empty effect list, Select All all 102.
  w.select_none->click();
  EXPECT_EQ(window_->Document().GetDefaults().show.Effect, "");
  w.select_all->click();
  EXPECT_EQ(window_->Document().GetDefaults().show.Effect.size(), 102u);
}

TEST_F(Studio, ClickingAnEffectPlaysItsDemo) {
  ConfigWidgets& w = *window_->Panel().Widgets();
  window_->Pages().setCurrentIndex(0);
  // A copy, since the demo draws into the control's own picture.
  const gfx::Bitmap before = window_->Panel().Demo().Picture();
  w.effects->setCurrentRow(4);
  // Choosing an effect only sets the request; the demo itself runs later, from the event loop.
  EXPECT_TRUE(window_->Demo().DemoRequested);
  // Both flags must be clear: the request may already be taken while the transition is still
  // playing.
  ASSERT_TRUE(SpinUntil([&] { return !window_->Demo().DemoRequested && !window_->DemoTransitions().InTransition; }));
  // Rows count from 0 and effects from 1, so row 4 is effect 5.
  EXPECT_EQ(window_->DemoTransitions().LastEffect(), 5);
  EXPECT_FALSE(window_->Panel().Demo().Picture() == before);
}

TEST_F(Studio, SaveAsksWhereTheFirstTimeAndTheSaverOpensAgainWithEverything) {
  window_->AddFiles(Pictures(2));
  window_->AddFiles({Write(QStringLiteral("tune.wav"), gs::studio::testing::Wav(400))});
  // The bytes are taken before saving, so the reopened saver is compared with what was added and
  // not with what the save left in the document.
  std::vector<std::vector<std::uint8_t>> pictures;
  for (const ItemPtr& item : window_->Document().Pictures()) pictures.push_back(BytesOf(item));
  ASSERT_EQ(window_->Document().Melodies().size(), 1u) << warnings_.join(QLatin1Char('\n')).toStdString();
  const std::vector<std::uint8_t> melody = BytesOf(window_->Document().Melodies()[0]);
  const std::string effects = window_->Document().GetDefaults().show.Effect;
  int asked = 0;
  const QString target = dir_.filePath(QStringLiteral("My Show"));
  window_->choose_save_file = [&](QWidget*, const QString&, const QString&, const QString&) {
    ++asked;
    return target;
  };
  ASSERT_TRUE(window_->Save());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(players_asked_, 1) << "no Windows player is installed beside the tests";
  // The chosen name had no extension, so the save added .scr.
  EXPECT_EQ(window_->FilePath(), target + ".scr");
  EXPECT_FALSE(window_->isWindowModified());
  EXPECT_TRUE(window_->windowTitle().startsWith(QStringLiteral("My Show.scr[*]")));
  // Saved again without asking.
  window_->Panel().Widgets()->seconds->setValue(9);
  EXPECT_TRUE(window_->isWindowModified());
  ASSERT_TRUE(window_->Save());
  // The second save reuses the path of the first and does not ask again.
  EXPECT_EQ(asked, 1);

  StudioWindow other;
  // Opening and reading back must give no warning at all, so any warning fails the test.
  other.warn = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
  ASSERT_TRUE(other.Open(target + ".scr"));
  const Document& back = other.Document();
  ASSERT_EQ(back.Pictures().size(), 2u);
  // Pictures smaller than the fitting box are stored as they are.
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(BytesOf(back.Pictures()[i]), pictures[i]);
  ASSERT_EQ(back.Melodies().size(), 1u);
  EXPECT_EQ(BytesOf(back.Melodies()[0]), melody);
  // The value of the second save, which shows that it replaced the first file.
  EXPECT_EQ(back.GetDefaults().show.Seconds, 9);
  EXPECT_EQ(back.GetDefaults().show.Effect, effects);
  EXPECT_TRUE(back.Preview()) << "made from the first picture";
  EXPECT_FALSE(other.isWindowModified());
}

TEST_F(Studio, ACancelledSaveLeavesTheOldFileWhole) {
  window_->AddFiles(Pictures(3));
  const QString path = dir_.filePath(QStringLiteral("kept.scr"));
  window_->choose_save_file = [&](QWidget*, const QString&, const QString&, const QString&) { return path; };
  ASSERT_TRUE(window_->Save());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray old = f.readAll();
  // Closed so that the same QFile can be opened again below; opening one that is already open
  // fails.
  f.close();
  // The document must now differ from the file on disk, or a save that wrongly went through could
  // leave the same bytes and pass unnoticed.
  window_->SelectRows({2});
  window_->RemoveSelected();
  // Cancel pressed in the saving dialog.
  int watched = 0;
  window_->watch_save = [&](QProgressDialog& dialog) {
    ++watched;
    dialog.cancel();
  };
  EXPECT_FALSE(window_->Save());
  // Proves that the hook ran, so the save failed because of the cancel and not before it got that
  // far.
  EXPECT_GT(watched, 0);
  EXPECT_TRUE(warnings_.isEmpty()) << "a cancel is no failure to report";
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), old);
  // The pattern takes in any file whose name begins like the target's, so a temporary file left
  // beside it under such a name would be listed.
  EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("kept*")}, QDir::Files), QStringList{"kept.scr"})
      << "no partial file is left behind";
  EXPECT_TRUE(window_->isWindowModified()) << "the change is still to be saved";
}

TEST_F(Studio, ASaverWithNoPictureIsNotWritten) {
  const QString path = dir_.filePath(QStringLiteral("empty.scr"));
  // A path is supplied, so the save cannot fail merely for want of one; the missing picture must
  // be the reason.
  window_->choose_save_file = [&](QWidget*, const QString&, const QString&, const QString&) { return path; };
  EXPECT_FALSE(window_->Save());
  ASSERT_EQ(warnings_.size(), 1);
  EXPECT_TRUE(warnings_[0].contains(QStringLiteral("was not saved"))) << warnings_[0].toStdString();
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(Studio, WithoutAWindowsPlayerChosenNothingIsSaved) {
  window_->AddFiles(Pictures(1));
  const QString path = dir_.filePath(QStringLiteral("none.scr"));
  window_->choose_save_file = [&](QWidget*, const QString&, const QString&, const QString&) { return path; };
  // An empty path is how the chooser says that the user picked nothing.
  window_->choose_player = [](QWidget*) { return QString(); };
  EXPECT_FALSE(window_->Save());
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(window_->isWindowModified());
}

TEST_F(Studio, ClosingWithUnsavedChangesAsks) {
  window_->AddFiles(Pictures(1));
  asked_answer_ = QMessageBox::Cancel;
  window_->close();
  EXPECT_TRUE(window_->isVisible()) << "Cancel keeps the window";
  // The hook reads the member again, so the same window now gets the other answer and closes.
  asked_answer_ = QMessageBox::Discard;
  window_->close();
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(Studio, OpenWithPassesASaverAndPicturesAsAddresses) {
  window_->AddFiles(Pictures(1));
  // The space in the name must survive the way into an address and back into a path.
  const QString saver = dir_.filePath(QStringLiteral("with space.scr"));
  window_->choose_save_file = [&](QWidget*, const QString&, const QString&, const QString&) { return saver; };
  ASSERT_TRUE(window_->Save());
  StudioWindow other;
  other.warn = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
  // Writes p0.bmp again with the same bytes; the saver already made holds its own picture.
  const QStringList more = Pictures(3);
  other.OpenArguments({QUrl::fromLocalFile(saver).toString(), QUrl::fromLocalFile(more[2]).toString(), more[1]});
  EXPECT_EQ(QFileInfo(other.FilePath()).fileName(), QStringLiteral("with space.scr"));
  // The saver's one picture comes first, then the two others in the order of the arguments,
  // whether given as an address or as a plain path.
  ASSERT_EQ(other.Document().Pictures().size(), 3u);
  EXPECT_EQ(other.Document().Pictures()[1]->name, "p2.bmp");
  EXPECT_EQ(other.Document().Pictures()[2]->name, "p1.bmp");
}

TEST_F(Studio, ANewSaverFitsPicturesInto1920By1080AndTheChoiceIsTheDocuments) {
  EXPECT_EQ(window_->FitChoice().currentText(), QStringLiteral("1920 x 1080"));
  EXPECT_FALSE(window_->KeepOriginals().isChecked());
  EXPECT_EQ(window_->Document().Options().fit_width, 1920);
  EXPECT_EQ(window_->Document().Options().fit_height, 1080);
  window_->FitChoice().setCurrentIndex(window_->FitChoice().findText(QStringLiteral("1280 x 720")));
  EXPECT_EQ(window_->Document().Options().fit_width, 1280);
  EXPECT_EQ(window_->Document().Options().fit_height, 720);
  window_->KeepOriginals().click();
  EXPECT_TRUE(window_->Document().Options().keep_originals);
  // The box has no effect while originals are kept, so its choice is disabled.
  EXPECT_FALSE(window_->FitChoice().isEnabled());
  EXPECT_FALSE(window_->isWindowModified()) << "how a save prepares pictures is no edit of the saver";
  // A new saver starts again from the default box.
  QAction* make_new = nullptr;
  // The action is found by its standard shortcut, which does not depend on the wording of the
  // menu.
  for (QAction* a : window_->findChildren<QAction*>())
    if (a->shortcut() == QKeySequence(QKeySequence::New)) make_new = a;
  ASSERT_NE(make_new, nullptr);
  make_new->trigger();
  EXPECT_EQ(window_->FitChoice().currentText(), QStringLiteral("1920 x 1080"));
  EXPECT_FALSE(window_->KeepOriginals().isChecked());
  EXPECT_FALSE(window_->Document().Options().keep_originals);
}

struct FitCase {
  bool keep_originals;
  int width, height;                  // the picture added
  int saved_width, saved_height;      // as the saver holds it
};

class FitBox : public Studio, public ::testing::WithParamInterface<FitCase> {};

// In a 1280 x 720 box: a picture of the box's size is stored as it is, a
// larger one is made smaller to fit (2560 x 720 halves to 1280 x 360), a
// smaller one is never enlarged; "keep originals" stores every one as it is.
TEST_P(FitBox, SavingPreparesPicturesAsChosen) {
  const FitCase& c = GetParam();
  gfx::Bitmap b(c.width, c.height);
  b.Fill(gfx::Rgb(40, 90, 160));
  const std::vector<std::uint8_t> original = imaging::EncodeBmp24(b);
  window_->AddFiles({Write(QStringLiteral("photo.bmp"), original)});
  ASSERT_TRUE(warnings_.isEmpty()) << warnings_.join(QLatin1Char('\n')).toStdString();
  window_->FitChoice().setCurrentIndex(window_->FitChoice().findText(QStringLiteral("1280 x 720")));
  window_->KeepOriginals().setChecked(c.keep_originals);
  const QString path = dir_.filePath(QStringLiteral("fitted.scr"));
  window_->choose_save_file = [&](QWidget*, const QString&, const QString&, const QString&) { return path; };
  ASSERT_TRUE(window_->Save()) << warnings_.join(QLatin1Char('\n')).toStdString();

  const auto files = platform::MakeFileSystem();
  Document back(*files);
  back.Open(path.toStdString());
  ASSERT_EQ(back.Pictures().size(), 1u);
  const std::vector<std::uint8_t> stored = BytesOf(back.Pictures()[0]);
  const imaging::Picture picture = imaging::DecodePicture(back.Pictures()[0]->ext, stored);
  EXPECT_EQ(picture.NaturalWidth(), c.saved_width);
  EXPECT_EQ(picture.NaturalHeight(), c.saved_height);
  // An unchanged size is not enough: a picture decoded and encoded again could keep its size, so
  // the stored bytes must be the original ones.
  if (c.saved_width == c.width && c.saved_height == c.height) {
    EXPECT_EQ(stored, original) << "stored byte for byte";
  }
}

// 1281 x 2 is one pixel too wide. Scaled by 1280 / 1281 its height is about 1.998, which must
// round to 2; cutting it off would lose half the picture.
INSTANTIATE_TEST_SUITE_P(Boxes, FitBox,
                         ::testing::Values(FitCase{false, 1280, 720, 1280, 720}, FitCase{false, 2560, 720, 1280, 360},
                                           FitCase{false, 1281, 2, 1280, 2}, FitCase{false, 200, 100, 200, 100},
                                           FitCase{true, 2560, 720, 2560, 720}));

TEST_F(Studio, AnOpenedSaverKeepsItsPicturesAsTheyAreUnlessTheAuthorChooses) {
  window_->AddFiles(Pictures(1));
  const QString saver = dir_.filePath(QStringLiteral("made.scr"));
  window_->choose_save_file = [&](QWidget*, const QString&, const QString&, const QString&) { return saver; };
  ASSERT_TRUE(window_->Save());
  StudioWindow other;
  other.warn = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
  ASSERT_TRUE(other.Open(saver));
  // Opening a saver turns "keep originals" on, so saving it again does not shrink its pictures
  // unless the author says so.
  EXPECT_TRUE(other.KeepOriginals().isChecked());
  EXPECT_FALSE(other.FitChoice().isEnabled());
  // A click switches it off, which also makes the fitting box available again.
  other.KeepOriginals().click();
  EXPECT_FALSE(other.Document().Options().keep_originals);
  EXPECT_TRUE(other.FitChoice().isEnabled());
}

TEST(OpenWith, AddressesBecomePathsAndOthersStayAsGiven) {
  // Escapes such as %20 are decoded, an empty argument is dropped, and localhost counts as this
  // machine. An address on another host has no local path and stays as it was given.
  EXPECT_EQ(LocalPaths({"file:///tmp/a%20b.jpg", "/tmp/c.jpg", "", "file://localhost/tmp/e.jpg",
                        "file://example.org/d.jpg"}),
            (QStringList{"/tmp/a b.jpg", "/tmp/c.jpg", "/tmp/e.jpg", "file://example.org/d.jpg"}));
}

TEST_F(Studio, AFileThatIsNoSaverIsRefusedAndTheWindowKeepsItsSaver) {
  window_->AddFiles(Pictures(2));
  const QString fake = Write(QStringLiteral("fake.scr"), std::vector<std::uint8_t>(200, 'x'));
  EXPECT_FALSE(window_->Open(fake));
  ASSERT_EQ(warnings_.size(), 1);
  EXPECT_TRUE(warnings_[0].contains(QStringLiteral("fake.scr cannot be opened"))) << warnings_[0].toStdString();
  // A failed open must not clear the document first: both pictures are still there.
  EXPECT_EQ(window_->Document().Pictures().size(), 2u);
}

}  // namespace
}  // namespace gs::qt::studio
