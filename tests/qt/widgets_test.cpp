// The front-end's widgets and services without a display
// (QT_QPA_PLATFORM=offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <fstream>

#include "../payload/saver_builder.h"
#include "imaging/bmp.h"
#include "qt/config_dialog.h"
#include "qt/event_loop.h"
#include "qt/media_loader.h"
#include "qt/qt_platform.h"
#include "qt/run_files.h"
#include "shell/saver.h"

namespace gs::qt {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "gs_qt_widget_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Records the regions painted.
struct PaintLog : QObject {
  QRegion painted;
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent*>(e)->region();
      ++paints;
    }
    return false;
  }
};

struct EventLog : platform::PlatformEvents {
  int slide = 0, demo = 0, closes = 0, inputs = 0;
  std::vector<platform::PanelCommand> commands;
  std::vector<platform::MediaResult> media;
  void OnCloseRequested() override { ++closes; }
  void OnSlideTimer() override { ++slide; }
  void OnDemoTimer() override { ++demo; }
  void OnMediaNotify(platform::MediaResult r) override { media.push_back(r); }
  void OnInputMessage(const platform::InputMessage&) override { ++inputs; }
  void OnPanelCommand(platform::PanelCommand c) override { commands.push_back(c); }
  void OnAboutLinkClick() override {}
};

class Widgets : public ::testing::Test {
 protected:
  void SetUp() override { App(); }
};

struct PixelCase {
  gfx::Pixel pixel;
};

class ImagePixels : public Widgets, public ::testing::WithParamInterface<gfx::Pixel> {};

TEST_P(ImagePixels, AreShownAsTheCoreWroteThem) {
  QWidget top;
  auto* image = new QtImage(&top);
  image->Resize(4, 3);
  top.resize(4, 3);
  top.show();
  image->Picture().Fill(gfx::Rgb(1, 2, 3));
  image->Picture().At(2, 1) = GetParam();
  image->Invalidate(image->Picture().Bounds());
  image->Present();
  const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixel(2, 1) & 0xFFFFFFu, GetParam());
  EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFFu, gfx::Rgb(1, 2, 3));
}

INSTANTIATE_TEST_SUITE_P(Colours, ImagePixels,
                         ::testing::Values(gfx::Rgb(255, 0, 0), gfx::Rgb(0, 255, 0), gfx::Rgb(0, 0, 255),
                                           gfx::Rgb(18, 52, 86), gfx::Rgb(255, 255, 255)));

TEST_F(Widgets, OnlyTheChangedRectanglesAreRepainted) {
  QWidget top;
  auto* image = new QtImage(&top);
  image->Resize(200, 100);
  top.resize(200, 100);
  PaintLog log;
  image->installEventFilter(&log);
  top.show();
  ASSERT_TRUE(SpinUntil([&] { return log.paints > 0; })) << "the first exposure";
  Spin(20);
  log.painted = QRegion();
  log.paints = 0;
  image->Invalidate({10, 20, 30, 25});
  image->Invalidate({100, 50, 110, 90});
  image->Invalidate({190, 90, 400, 300});  // clipped to the picture
  image->Present();
  EXPECT_EQ(log.paints, 1);
  EXPECT_EQ(log.painted, QRegion(10, 20, 20, 5) + QRegion(100, 50, 10, 40) + QRegion(190, 90, 10, 10));
  log.painted = QRegion();
  image->Present();  // nothing changed since
  Spin(20);
  EXPECT_TRUE(log.painted.isEmpty());
}

TEST_F(Widgets, AChangeOutsideATransitionIsPresentedByTheEventLoop) {
  QWidget top;
  auto* image = new QtImage(&top);
  image->Resize(50, 50);
  top.resize(50, 50);
  PaintLog log;
  image->installEventFilter(&log);
  top.show();
  ASSERT_TRUE(SpinUntil([&] { return log.paints > 0; })) << "the first exposure";
  Spin(20);
  log.painted = QRegion();
  log.paints = 0;
  image->Invalidate({5, 5, 15, 15});
  SpinUntil([&] { return log.paints > 0; });
  EXPECT_EQ(log.painted, QRegion(5, 5, 10, 10));
}

// A windowed run's platform with its events logged and the media loader
// over its gate: where the tests of the recorded media calls start.
// `folders`: where the media module is looked for.
struct MediaRig {
  explicit MediaRig(std::vector<std::string> folders = MediaModuleFolders())
      : media{p.Gate(), panel, std::move(folders)} {
    p.SetEvents(&log);
  }
  ~MediaRig() { p.SetEvents(nullptr); }
  QtPlatform p{Options{RunMode::Window, "unused.scr", 0}};
  EventLog log;
  QWidget parent;
  QtVideoPanel panel{&parent};
  ModuleMedia media;
};

class Platform : public Widgets {
 protected:
  void SetUp() override {
    Widgets::SetUp();
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
  }
  std::string SaverFile() {
    payload::testing::HandSaver s;
    gfx::Bitmap red(8, 8);
    red.Fill(gfx::Rgb(200, 40, 40));
    const auto bmp = imaging::EncodeBmp24(red);
    s.images.push_back({".bmp", std::string(bmp.begin(), bmp.end())});
    s.strings[0] = "Unit Dialog";
    s.seconds = 7;
    s.order = 2;
    s.stretch = 1;
    s.speed = 9;
    s.loop = 1;
    s.mute = 0;
    s.shuffle = 1;
    const auto bytes = payload::testing::BuildSaver(s);
    const std::string path = (dir_.path() + "/unit.scr").toStdString();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  QTemporaryDir dir_;
};

// Half a second of silence, 8 kHz mono 8-bit.
std::string WriteWav(const QString& folder) {
  const std::uint32_t samples = 4000;
  std::string wav = "RIFF";
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto put16 = [&](std::uint16_t v) {
    wav += static_cast<char>(v & 0xFF);
    wav += static_cast<char>(v >> 8);
  };
  put32(36 + samples);
  wav += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(1);
  put32(8000);
  put32(8000);
  put16(1);
  put16(8);
  wav += "data";
  put32(samples);
  wav.append(samples, static_cast<char>(0x80));
  const std::string path = (folder + "/silence.wav").toStdString();
  std::ofstream(path, std::ios::binary) << wav;
  return path;
}

// A missing file does not open; a second play supersedes the first; a
// close asked to report ends the play as aborted. Where `replay` is given,
// the calls up to it are recorded without results and the rules hold once
// `replay` has had them made; from then on the player answers at once.
void ExpectOpenPlayAndCloseRules(platform::MediaPlayer& media, const EventLog& log, const QString& folder,
                                 const std::function<void()>& replay = {}) {
  const bool recorded = static_cast<bool>(replay);
  const std::string missing = (folder + "/missing.wav").toStdString();
  media.SetFileName(missing);
  if (recorded) {
    media.Open();
  } else {
    EXPECT_THROW(media.Open(), platform::MediaError);
  }
  EXPECT_FALSE(media.IsOpen());
  media.SetFileName(WriteWav(folder));
  media.Open();
  EXPECT_EQ(media.IsOpen(), !recorded);
  media.Play();
  media.Play();
  if (!recorded) {
    ASSERT_EQ(log.media, std::vector<platform::MediaResult>{platform::MediaResult::Superseded});
  }
  media.SetNotify(true);
  media.Close();
  EXPECT_FALSE(media.IsOpen());
  if (recorded) {
    EXPECT_TRUE(log.media.empty());
    replay();
  }
  ASSERT_EQ(log.media, (std::vector<platform::MediaResult>{platform::MediaResult::Superseded,
                                                           platform::MediaResult::Aborted}));
  EXPECT_EQ(media.NotifyValue(), platform::MediaResult::Aborted);
  EXPECT_FALSE(media.IsOpen());
  media.SetFileName(missing);
  EXPECT_THROW(media.Open(), platform::MediaError);
  EXPECT_FALSE(media.IsOpen());
  media.SetFileName(WriteWav(folder));
}

TEST_F(Platform, MediaCompletionsFollowTheMediaRules) {
  QtPlatform p(Options{RunMode::Config, "unused.scr", 0});
  p.SetConfigMode();
  EventLog log;
  p.SetEvents(&log);
  platform::MediaPlayer& media = p.Media();
  EXPECT_THROW(media.Play(), platform::MediaError);
  ExpectOpenPlayAndCloseRules(media, log, dir_.path());
  // Closed without asking: no report.
  media.Open();
  media.Play();
  media.Close();
  EXPECT_EQ(log.media.size(), 2u);
  // Played to its end.
  media.Open();
  media.Play();
  QElapsedTimer t;
  t.start();
  while (log.media.size() < 3 && t.elapsed() < 15000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(log.media.size(), 3u);
  EXPECT_EQ(log.media[2], platform::MediaResult::Successful);
  EXPECT_EQ(media.NotifyValue(), platform::MediaResult::Successful);
  media.Close();
  p.SetEvents(nullptr);
}

TEST_F(Platform, MediaComeFromTheModuleBesideTheProgramAndWithoutItNothingOpens) {
  std::string why;
  const MediaModule* module = LoadMediaModule(MediaModuleFolders(), why);
  ASSERT_NE(module, nullptr) << why;
  EXPECT_NE(module->make_player, nullptr);

  const std::string empty = dir_.path().toStdString();
  EXPECT_EQ(LoadMediaModule({empty}, why), nullptr);
  EXPECT_NE(why.find("glimmerset-media.so"), std::string::npos) << why;
  // A file of that name that is no module.
  const QString other = dir_.path() + "/other";
  ASSERT_TRUE(QDir().mkpath(other));
  std::ofstream((other + "/glimmerset-media.so").toStdString()) << "not a module";
  why.clear();
  EXPECT_EQ(LoadMediaModule({empty, other.toStdString()}, why), nullptr);
  EXPECT_FALSE(why.empty());
  // One of another build, which must not be called.
  EXPECT_EQ(LoadMediaModule({GS_OTHER_MEDIA_MODULE_DIR}, why), nullptr);
  EXPECT_NE(why.find("is not this player's media module"), std::string::npos) << why;

  QtPlatform p(Options{RunMode::Config, "unused.scr", 0});
  p.SetConfigMode();
  EventLog log;
  p.SetEvents(&log);
  QWidget parent;
  QtVideoPanel panel(&parent);
  ModuleMedia media(p.Gate(), panel, {empty});
  media.SetFileName(WriteWav(dir_.path()));
  media.SetNotify(true);
  EXPECT_THROW(media.Open(), platform::MediaError);
  EXPECT_THROW(media.Open(), platform::MediaError);
  EXPECT_FALSE(media.IsOpen());
  EXPECT_THROW(media.Play(), platform::MediaError);
  media.Close();
  panel.SetBounds(0, 0, 40, 30);
  panel.Show();
  EXPECT_EQ(panel.Widget(), nullptr);
  EXPECT_TRUE(log.media.empty());
  p.SetEvents(nullptr);
}

// Runs the event loop until `done` or `ms` have passed.
bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// A melody opened before the first picture waits for it without loading
// the module: the calls are recorded, and the module's player has them in
// order once the picture is on screen.
TEST_F(Platform, AMelodyBeforeTheFirstPictureWaitsForItWithoutTheModule) {
  MediaRig rig;
  auto& [p, log, parent, panel, media] = rig;
  ExpectOpenPlayAndCloseRules(media, log, dir_.path(), [&] {
    // A while of the event loop before the picture changes nothing.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_FALSE(media.ModuleLoaded());
    EXPECT_TRUE(log.media.empty());
    p.FirstPictureShown();
    ASSERT_TRUE(WaitFor([&] { return media.ModuleLoaded() && log.media.size() >= 2; }, 5000));
  });
  // Now straight to the player: a melody plays to its end.
  media.Open();
  EXPECT_TRUE(media.IsOpen());
  media.Play();
  ASSERT_TRUE(WaitFor([&] { return log.media.size() >= 3; }, 15000));
  EXPECT_EQ(log.media[2], platform::MediaResult::Successful);
  media.Close();
}

// The core deletes a melody's copy once it has closed it, so a recorded
// open can fail when replayed. The play it belonged to was ended by the
// close: its failure is not reported, or the show would skip the melody
// playing after it.
TEST_F(Platform, AReplayedPlayThatCannotStartFailsOnlyWhileNothingEndedIt) {
  MediaRig rig;
  auto& [p, log, parent, panel, media] = rig;
  const QString first = dir_.path() + "/first";
  ASSERT_TRUE(QDir().mkpath(first));
  const std::string gone = WriteWav(first);
  media.SetFileName(gone);
  media.Open();
  media.Play();
  media.SetNotify(false);
  media.Close();
  ASSERT_TRUE(QFile::remove(QString::fromStdString(gone)));
  const std::string kept = WriteWav(dir_.path());
  media.SetFileName(kept);
  media.Open();
  media.Play();
  EXPECT_FALSE(media.ModuleLoaded());
  p.FirstPictureShown();
  ASSERT_TRUE(WaitFor([&] { return !log.media.empty(); }, 15000));
  EXPECT_EQ(log.media, std::vector<platform::MediaResult>{platform::MediaResult::Successful});
  EXPECT_EQ(media.FileName(), kept);
  media.Close();
}

// A replayed play that could not start and that nothing ended afterwards is
// reported as failed, once, so that the show moves on to the next melody.
TEST_F(Platform, AReplayedPlayThatCannotStartIsReportedAsFailed) {
  MediaRig rig;
  auto& [p, log, parent, panel, media] = rig;
  media.SetFileName((dir_.path() + "/missing.wav").toStdString());
  media.Open();
  media.Play();
  p.FirstPictureShown();
  ASSERT_TRUE(WaitFor([&] { return !log.media.empty(); }, 5000));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_EQ(log.media, std::vector<platform::MediaResult>{platform::MediaResult::Failed});
  EXPECT_EQ(media.NotifyValue(), platform::MediaResult::Failed);
  EXPECT_TRUE(media.ModuleLoaded());
  EXPECT_FALSE(media.IsOpen());
}

// A video needs the player at once, also before the first picture: the
// recorded calls go to the player first, so its open ends the melody's play
// as the player's own rules say.
TEST_F(Platform, AVideoOpenedBeforeTheFirstPictureFollowsTheRecordedCalls) {
  MediaRig rig;
  auto& [p, log, parent, panel, media] = rig;
  media.SetFileName(WriteWav(dir_.path()));
  media.Open();
  media.Play();
  media.SetNotify(true);
  EXPECT_FALSE(media.ModuleLoaded());
  media.SetFileName((dir_.path() + "/missing.avi").toStdString());
  EXPECT_THROW(media.Open(), platform::MediaError);
  EXPECT_TRUE(media.ModuleLoaded());
  EXPECT_EQ(log.media, std::vector<platform::MediaResult>{platform::MediaResult::Aborted});
  // Nothing recorded is made a second time once the picture is on screen.
  p.FirstPictureShown();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
  EXPECT_EQ(log.media, std::vector<platform::MediaResult>{platform::MediaResult::Aborted});
  EXPECT_FALSE(media.IsOpen());
}

// Without the module the recorded melody never opens: its play fails once
// the picture is on screen, and nothing is left open.
TEST_F(Platform, AMelodyRecordedWithoutTheModuleFailsAfterTheFirstPicture) {
  MediaRig rig({dir_.path().toStdString()});
  auto& [p, log, parent, panel, media] = rig;
  media.SetFileName(WriteWav(dir_.path()));
  media.Open();
  media.Play();
  // A play closed before the picture ends without a report.
  media.Close();
  media.Open();
  media.Play();
  EXPECT_TRUE(log.media.empty());
  p.FirstPictureShown();
  ASSERT_TRUE(WaitFor([&] { return !log.media.empty(); }, 5000));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_EQ(log.media, std::vector<platform::MediaResult>{platform::MediaResult::Failed});
  EXPECT_FALSE(media.IsOpen());
  EXPECT_FALSE(media.ModuleLoaded());
  // From then on nothing opens, at once.
  EXPECT_THROW(media.Open(), platform::MediaError);
  EXPECT_THROW(media.Play(), platform::MediaError);
}

struct AddressCase {
  const char* target;
  bool opened;
};

class Addresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(Addresses, OnlyWebAndMailAddressesAreOpened) {
  EXPECT_EQ(IsOpenableAddress(GetParam().target), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(Targets, Addresses,
                         ::testing::Values(AddressCase{"http://example.org/", true},
                                           AddressCase{"HTTPS://example.org/a?b", true},
                                           AddressCase{"ftp://example.org/f", true},
                                           AddressCase{"mailto:someone@example.org", true},
                                           AddressCase{"file:///etc/passwd", false},
                                           AddressCase{"/usr/bin/xterm", false},
                                           AddressCase{"javascript:alert(1)", false},
                                           AddressCase{" http://example.org/", false},
                                           AddressCase{"", false}));

TEST_F(Platform, TimersFollowTheWindowTimerRules) {
  QtPlatform p(Options{RunMode::Window, "unused.scr", 0});
  EventLog log;
  p.SetEvents(&log);
  p.SlideTimer().SetInterval(0);
  p.SlideTimer().SetEnabled(true);
  Spin(60);
  EXPECT_EQ(log.slide, 0) << "an interval of 0 never fires";
  p.SlideTimer().SetInterval(10);
  EXPECT_TRUE(SpinUntil([&] { return log.slide >= 2; }));
  p.SlideTimer().SetEnabled(false);
  const int ticks = log.slide;
  Spin(40);
  EXPECT_EQ(log.slide, ticks);
  EXPECT_EQ(p.SlideTimer().Interval(), 10);
  EXPECT_EQ(p.DemoTimer().Interval(), 200);
  p.SetEvents(nullptr);
}

// While a command blocks, a window timer keeps at most one tick waiting,
// and a timer switched off meanwhile has none left to deliver.
struct HeldTickCase {
  const char* name;
  bool switched_off;
  int delivered;
};

class HeldTicks : public ::testing::TestWithParam<HeldTickCase> {
 protected:
  void SetUp() override { App(); }
};

TEST_P(HeldTicks, AtMostOnePerTimerAndNoneOnceSwitchedOff) {
  const HeldTickCase c = GetParam();
  QtPlatform p(Options{RunMode::Window, "unused.scr", 0});
  EventLog log;
  p.SetEvents(&log);
  p.BeginBlocking();
  p.SlideTimer().SetInterval(5);
  p.SlideTimer().SetEnabled(true);
  p.DemoTimer().SetInterval(5);
  p.DemoTimer().SetEnabled(true);
  // Some eight periods pass while the command blocks.
  Spin(40);
  EXPECT_EQ(log.slide, 0);
  if (c.switched_off) p.SlideTimer().SetEnabled(false);
  // Long periods from now on, so that only held ticks can arrive.
  p.DemoTimer().SetInterval(60000);
  if (!c.switched_off) p.SlideTimer().SetInterval(60000);
  p.EndBlocking();
  Spin(50);
  EXPECT_EQ(log.slide, c.delivered);
  EXPECT_EQ(log.demo, 1);
  p.SetEvents(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Both, HeldTicks,
                         ::testing::Values(HeldTickCase{"still_on", false, 1}, HeldTickCase{"switched_off", true, 0}),
                         [](const ::testing::TestParamInfo<HeldTickCase>& c) { return std::string(c.param.name); });

TEST_F(Platform, ThePanelKeepsWhatItIsGiven) {
  QtPlatform p(Options{RunMode::Config, "unused.scr", 0});
  platform::ConfigPanel& panel = p.Panel();
  panel.SetSeconds(99);
  EXPECT_EQ(panel.Seconds(), 60);
  panel.SetSeconds(0);
  EXPECT_EQ(panel.Seconds(), 1);
  panel.SetSeconds(17);
  EXPECT_EQ(panel.Seconds(), 17);
  for (int i : {-1, 0, 1, 2}) {
    panel.SetImageOrder(i);
    EXPECT_EQ(panel.ImageOrder(), i);
    panel.SetDisplayMode(i);
    EXPECT_EQ(panel.DisplayMode(), i);
  }
  panel.SetEffectSpeed(11);
  EXPECT_EQ(panel.EffectSpeed(), 10);
  panel.SetEffectSpeed(3);
  EXPECT_EQ(panel.EffectSpeed(), 3);
  panel.SetEffectNames({"One", "Two", "Three"});
  panel.SetEffectChecks({true, false, true});
  EXPECT_EQ(panel.EffectChecks(), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(panel.SelectedEffect(), -1);
  for (bool b : {true, false}) {
    panel.SetDesktopStart(b);
    panel.SetLoop(!b);
    panel.SetShuffle(b);
    panel.SetMute(!b);
    EXPECT_EQ(panel.DesktopStart(), b);
    EXPECT_EQ(panel.Loop(), !b);
    EXPECT_EQ(panel.Shuffle(), b);
    EXPECT_EQ(panel.Mute(), !b);
  }
}

TEST_F(Platform, TheDialogShowsTheSaverAndItsButtonsWorkThroughTheCore) {
  const std::string file = SaverFile();
  QtPlatform p(Options{RunMode::Config, file, 0});
  shell::Saver saver(p);
  saver.Start();
  ASSERT_FALSE(p.App().Terminated());
  platform::ConfigPanel& panel = p.Panel();
  EXPECT_EQ(panel.Seconds(), 7);
  EXPECT_EQ(panel.ImageOrder(), 2);
  EXPECT_EQ(panel.DisplayMode(), 1);
  EXPECT_EQ(panel.EffectSpeed(), 9);
  EXPECT_TRUE(panel.Loop());
  EXPECT_TRUE(panel.Shuffle());
  EXPECT_FALSE(panel.Mute());
  EXPECT_EQ(p.Main().windowTitle(), QStringLiteral("Unit Dialog"));
  ASSERT_NE(p.ConfigPanelService().Widgets(), nullptr);
  ConfigWidgets& widget = *p.ConfigPanelService().Widgets();
  EXPECT_EQ(widget.effects->count(), 102);
  panel.SetEffectChecks(std::vector<bool>(102, false));
  widget.select_all->click();
  EXPECT_EQ(panel.EffectChecks(), std::vector<bool>(102, true));
  panel.SetSeconds(33);
  widget.close->click();
  EXPECT_TRUE(p.App().Terminated());
  QFile conf(dir_.path() + "/glimmerset/Unit Dialog.conf");
  ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(conf.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("Seconds=dword:33"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("EffectSpeed=dword:9"))) << text.toStdString();
}

TEST_F(Platform, TheShowInAWindowDrawsItsFirstPicture) {
  const std::string file = SaverFile();
  QtPlatform p(Options{RunMode::Window, file, 0});
  shell::Saver saver(p);
  saver.Start();
  ASSERT_FALSE(p.App().Terminated());
  QImage shown;
  const auto centre = [&] { return shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFFu; };
  SpinUntil([&] {
    shown = p.ImageWidget().grab().toImage();
    return centre() == gfx::Rgb(200, 40, 40);
  });
  EXPECT_EQ(centre(), gfx::Rgb(200, 40, 40));
  EXPECT_GT(p.Main().width(), 100);
  saver.Window().Close();
  EXPECT_TRUE(p.App().Terminated());
}

struct WatchCase {
  RunMode mode;
  bool watched;
};

class InputWatch : public Widgets, public ::testing::WithParamInterface<WatchCase> {};

// Inside a host's window or as a root module the host owns input: a move
// there must not reach the watch that ends a show.
TEST_P(InputWatch, SeesInputOnlyWhereNoHostOwnsIt) {
  const WatchCase c = GetParam();
  QtPlatform p(Options{c.mode, "unused.scr", 0x123});
  EventLog log;
  p.SetEvents(&log);
  p.App().SetInputWatch(true);
  p.Main().show();
  QWindow* window = p.Main().windowHandle();
  ASSERT_NE(window, nullptr);
  const QPointF at(30, 40);
  QMouseEvent move(QEvent::MouseMove, at, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &move);
  QMouseEvent press(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &press);
  EXPECT_EQ(log.inputs, c.watched ? 2 : 0);
  p.Main().hide();
  p.SetEvents(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modes, InputWatch,
                         ::testing::Values(WatchCase{RunMode::FullScreen, true}, WatchCase{RunMode::Window, true},
                                           WatchCase{RunMode::Embedded, false}, WatchCase{RunMode::Root, false},
                                           WatchCase{RunMode::Preview, false}));

TEST_F(Platform, EachRunCopiesIntoAFolderOfItsOwnThatGoesWithIt) {
  qputenv("TMPDIR", dir_.path().toUtf8());
  const std::string user_folder = dir_.path().toStdString() + "/glimmerset-" + std::to_string(::getuid()) + "/";
  auto one = std::make_unique<RunFiles>(platform::MakeFileSystem());
  auto two = std::make_unique<RunFiles>(platform::MakeFileSystem());
  const std::string a = one->TempFolder();
  const std::string b = two->TempFolder();
  qunsetenv("TMPDIR");
  EXPECT_NE(a, b);
  EXPECT_EQ(one->TempFolder(), a);
  for (const std::string& folder : {a, b}) {
    EXPECT_EQ(folder.rfind(user_folder, 0), 0u) << folder;
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(QFileInfo(QString::fromStdString(folder)).permissions() & (QFile::ReadGroup | QFile::ReadOther |
                                                                           QFile::WriteGroup | QFile::WriteOther |
                                                                           QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());
  }
  // The same fixed name in both: two copies, each its own.
  for (auto* files : {one.get(), two.get()}) {
    auto out = files->CreateReplacing(files->TempFolder() + "SSSND.wav");
    const std::uint8_t byte = files == one.get() ? 1 : 2;
    out->Write(std::span<const std::uint8_t>(&byte, 1));
    out->Close();
  }
  one.reset();
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(a)));
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(b + "SSSND.wav")));
  QFile left(QString::fromStdString(b + "SSSND.wav"));
  ASSERT_TRUE(left.open(QIODevice::ReadOnly));
  EXPECT_EQ(left.readAll(), QByteArray(1, '\x02'));
  left.close();
  two.reset();
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(b)));
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(user_folder)));
}

TEST_F(Platform, TheLoadFailureBoxNamesTheSaverFileInItsDetails) {
  const std::string missing = (dir_.path() + "/no such saver.scr").toStdString();
  QtPlatform p(Options{RunMode::Window, missing, 0});
  QString text, details;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      text = box->text();
      details = box->detailedText();
      box->accept();
    }
  });
  answer.start(10);
  // A run an earlier test ended left the application quitting, and a modal
  // box would return at once: the application's own loop, run once, clears
  // that.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  shell::Saver saver(p);
  saver.Start();
  answer.stop();
  EXPECT_TRUE(p.App().Terminated());
  EXPECT_TRUE(p.AppService().Failed());
  EXPECT_TRUE(text.startsWith(QStringLiteral("The screen saver can not run"))) << text.toStdString();
  EXPECT_EQ(details, QString::fromStdString(missing));
}

TEST_F(Platform, AResizedWindowIsLaidOutAgainForItsNewSize) {
  const std::string file = SaverFile();
  QtPlatform p(Options{RunMode::Window, file, 0});
  shell::Saver saver(p);
  saver.Start();
  ASSERT_FALSE(p.App().Terminated());
  const gfx::Pixel red = gfx::Rgb(200, 40, 40);
  ASSERT_TRUE(SpinUntil([&] { return p.ImageWidget().Picture().At(0, 0) == red; }));
  const int width = p.Main().width() + 120;
  const int height = p.Main().height() + 70;
  p.Main().resize(width, height);
  // The picture is stretched (display mode 1) over the whole of the new size.
  const gfx::Bitmap& shown = p.ImageWidget().Picture();
  EXPECT_TRUE(SpinUntil([&] { return shown.At(width - 1, height - 1) == red; }));
  EXPECT_EQ(shown.Width(), width);
  EXPECT_EQ(shown.Height(), height);
  EXPECT_EQ(shown.At(0, 0), red);
  EXPECT_EQ(shown.At(width / 2, height / 2), red);
  saver.Window().Close();
}

Q_LOGGING_CATEGORY(kMediaPlayerLog, "qt.multimedia.player")

// Standard error of this process while `work` runs.
template <typename Work>
std::string StandardErrorOf(const QString& folder, Work work) {
  const std::string path = (folder + "/stderr.txt").toStdString();
  std::fflush(stderr);
  const int saved = ::dup(2);
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(file, 2);
  ::close(file);
  work();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Lines(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Without a sound device every melody's start makes the sound libraries
// complain anew; the first complaint is said once. Whether this process
// has said it already (a melody played in an earlier test) is unknown, so
// the check runs in a process of its own.
bool SoundComplaintsAreSaidOnce(const QString& folder) {
  std::string why;
  if (LoadMediaModule(MediaModuleFolders(), why) == nullptr) return false;
  using ErrorFunction = void (*)(const char*, int, const char*, int, const char*, ...);
  QtPlatform p(Options{RunMode::Config, "unused.scr", 0});
  p.SetConfigMode();
  QWidget parent;
  QtVideoPanel panel(&parent);
  bool alsa_found = false;
  const std::string said = StandardErrorOf(folder, [&] {
    ModuleMedia media(p.Gate(), panel, MediaModuleFolders());
    media.SetFileName(WriteWav(folder));
    media.Open();
    for (int melody = 0; melody < 3; ++melody) {
      qCWarning(kMediaPlayerLog) << "Failed to connect";
      void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
      auto** error = alsa ? reinterpret_cast<ErrorFunction*>(::dlsym(alsa, "snd_lib_error")) : nullptr;
      if (error != nullptr && *error != nullptr) {
        alsa_found = true;
        (*error)("pcm.c", 1, "open", 2, "Unknown PCM %s", "default");
      }
    }
    media.Close();
  });
  std::fprintf(stderr, "%s", said.c_str());
  return alsa_found && Lines(said, "Failed to connect") == 1 && Lines(said, "Unknown PCM default") == 1 &&
         Lines(said, "glimmerset-player: sound:") == 1;
}

TEST_F(Platform, TheSoundLibrariesComplaintsAreSaidOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(SoundComplaintsAreSaidOnce(dir_.path()) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// A missing module is said once: at the replay of the melody recorded
// before the first picture, and not again at the melodies after it.
TEST_F(Platform, AMissingMediaModuleIsSaidOnce) {
  MediaRig rig({dir_.path().toStdString()});
  auto& [p, log, parent, panel, media] = rig;
  const std::string said = StandardErrorOf(dir_.path(), [&] {
    media.SetFileName(WriteWav(dir_.path()));
    media.Open();
    media.Play();
    p.FirstPictureShown();
    WaitFor([&] { return !log.media.empty(); }, 5000);
    for (int melody = 0; melody < 3; ++melody) {
      EXPECT_THROW(media.Open(), platform::MediaError);
    }
  });
  EXPECT_EQ(Lines(said, "glimmerset-player: no melodies or videos:"), 1) << said;
  EXPECT_EQ(Lines(said, "glimmerset-media.so"), 1) << said;
  EXPECT_EQ(log.media, std::vector<platform::MediaResult>{platform::MediaResult::Failed});
}

}  // namespace
}  // namespace gs::qt
