/*
 * Runs one session from creation to teardown: the full show, the preview or the configuration
 * dialog. The host's callbacks set the mode, then FormCreate starts slides and music, a preview
 * picture or the effect demo. Afterwards the platform drives it through the On... methods, which
 * run their work under Guarded. Slide timer, media notifications and input meet in shared flags:
 * video_playing_ decides who owns the player, and closed_ turns late events away. An effect runs
 * inside LoadImage while events still arrive, so restarts, redraws and closing wait until it has
 * returned.
 */
#include "shell/savermain.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "background/gradient.h"
#include "gfx/canvas.h"
#include "payload/byte_io.h"
#include "payload/extract.h"
#include "payload/reader.h"
#include "platform/files.h"
#include "settings/about_window.h"
#include "settings/effect_list.h"
#include "settings/settings.h"
#include "slideshow/geometry.h"
#include "slideshow/order.h"
#include "slideshow/picture.h"
#include "slideshow/preview.h"
#include "wallpaper/wallpaper.h"

namespace gs::shell {
namespace {

constexpr char kLoadFailure[] =
    "The screen saver can not run because of one of the following reasons:\r\n"
    "\r\n"
    "* The file is corrupted\r\n"
    "* Your computer is out of resources\r\n"
    "* Windows error";
constexpr char kWallpaperMessage[] = "Setting this picture as wallpaper";
constexpr std::uint32_t kToolWindow = 0x80;

// Mouse movement is not among these codes, because DeactivateScrSaver judges it by distance
// instead.
bool EndsShow(std::uint32_t code) {
  using namespace platform::msg;
  switch (code) {
    case kKeyDown:
    case kKeyUp:
    case kSysKeyDown:
    case kSysKeyUp:
    case kActivate:
    case kActivateApp:
    case kNcActivate:
    case kLButtonDown:
    case kRButtonDown:
    case kMButtonDown:
      return true;
    default:
      return false;
  }
}

}  // namespace

TSSWindow::TSSWindow(platform::Platform& platform)
    : p_(platform), temp_(platform.Files()), transitions_(platform.Pump(), rng_), demo_(platform.Panel(), transitions_) {
  p_.SetEvents(this);
  p_.Panel().SetEffectNames(settings::EffectListNames());
  host_ = std::make_unique<TScreenSaver>(p_);
  host_->ConfigurationBoxStyle = TConfigBoxStyle::cbsPanel;
  host_->HasConfigurationBoxPanel = true;
  host_->OnPreviewActive = [this] { ScreenSaverPreviewActive(); };
  host_->OnMainSaverActive = [this] { ScreenSaverMainSaverActive(); };
  host_->OnConfigBoxActive = [this] { ScreenSaverConfigBoxActive(); };
  // The callbacks must be in place before Loaded, and FormCreate must follow it, because
  // FormCreate branches on the SaverActive and PreviewMode flags that those callbacks set. The
  // effect names are in the panel by then, ready for the check marks that ReadData sets in the
  // dialog.
  host_->Loaded();
  FormCreate();
}

// Detaches the window from the platform, which would otherwise keep a pointer to a destroyed
// object.
TSSWindow::~TSSWindow() { p_.SetEvents(nullptr); }

// ---------------------------------------------------------------- lifecycle

void TSSWindow::ScreenSaverMainSaverActive() { SaverActive = true; }

// A preview counts as an active saver too, so code meant for the full show alone has to test both
// SaverActive and PreviewMode.
void TSSWindow::ScreenSaverPreviewActive() {
  PreviewMode = true;
  ScreenSaverMainSaverActive();
}

void TSSWindow::ScreenSaverConfigBoxActive() { ReadData(true); }

void TSSWindow::FormCreate() {
  p_.App().SetHiddenWindowExStyle(kToolWindow);
  if (!SaverActive) {
    demo_.Start();
    p_.DemoTimer().SetEnabled(true);
    return;
  }
  // Makes the first picture appear at once; LoadImage clears the flag, and later slides then use
  // an effect.
  plain_draw_ = true;
  if (PreviewMode) {
    p_.Window().SetColor(0);
    LoadPreviewImage();
    return;
  }
  // Seeded before the show starts, since picture order, melody shuffle and effect choice all draw
  // from this one generator.
  rng_.Seed(p_.Pump().ClockSeed());
  BackgroundBitmap = gfx::Bitmap();
  // On failure ReadData has already shown its message and asked the application to end, so no show
  // is started.
  if (!ReadData(false)) return;
  StartShow(p_.Media().NotifyValue());
}

void TSSWindow::StartShow(platform::MediaResult last) {
  // Music starts before the first slide: should that slide be a video, PlayVideo takes the player
  // over from the melody. In the other order the melody would take it from the video. The shuffled
  // branch pretends that a melody has just ended, so that MPlayNotify advances to the first one; a
  // result other than Successful or Failed starts nothing there.
  if (!header_.Mute) {
    if (header_.ShuffleMelody) {
      MPlayNotify(last);
    } else {
      LoadMelody(Melodies.CurrentMelody);
    }
  }
  p_.App().SetInputWatch(true);
  CurrentImage = -1;
  ChooseNextCounter();
  // With the desktop copy first, the picture chosen above stays in CurrentImage for the first
  // timer tick. Without it that picture is shown now, and another is chosen for the tick.
  if (header_.DesktopStart) {
    plain_draw_ = false;
    LoadImage(-1);
  } else {
    LoadImage(CurrentImage);
    ChooseNextCounter();
  }
  // With the desktop copy first, a single picture still follows it once.
  const int needed = header_.DesktopStart ? 1 : 2;
  // Three pictures at 10 seconds each start the timer with 10000 ms, or with 1 ms when the desktop
  // copy is up. If the first slide is a video the timer stays off, and MPlayNotify starts it when
  // the video ends.
  if (ImageCount() >= needed && !video_playing_) {
    RestartSlideTimer(header_.DesktopStart ? 1 : static_cast<long long>(header_.Seconds) * 1000);
  } else {
    p_.SlideTimer().SetEnabled(false);
  }
}

void TSSWindow::RestartShow() {
  if (!SaverActive || PreviewMode || closed_) return;
  if (transitions_.InTransition) {
    // The picture load that started the effect must finish first; the
    // restart follows it.
    restart_pending_ = true;
    return;
  }
  restart_pending_ = false;
  p_.SlideTimer().SetEnabled(false);
  // Must come before the playlist is reset below: StopMedia uses Melodies.CurrentMelody to find
  // the melody file it deletes.
  StopMedia();
  video_playing_ = false;
  p_.Video().Hide();
  Melodies = music::MelodyPlaylist{};
  failed_melodies_.clear();
  ImageDeck.clear();
  plain_draw_ = true;
  // The shuffled pass starts as at the first start, whatever the device
  // reported when it was stopped.
  StartShow(platform::MediaResult::Successful);
}

void TSSWindow::Recompose() {
  if (!SaverActive || closed_) return;
  if (PreviewMode) {
    LoadPreviewImage();
    return;
  }
  if (transitions_.InTransition) {
    // Redrawing now would paint over a running effect; RunPending catches up after the slide.
    recompose_pending_ = true;
    return;
  }
  recompose_pending_ = false;
  const int width = p_.Window().ClientWidth();
  const int height = p_.Window().ClientHeight();
  // A window without area, or a show whose background was never painted, has nothing to redraw.
  if (width <= 0 || height <= 0 || BackgroundBitmap.Empty()) return;
  // Brings BackgroundBitmap to the new client size first, because the branches below compose on
  // it.
  PaintBackground(p_.Files().TempFolder());
  if (video_playing_) {
    DrawOnImage(OnBackground(width, height));
    const gfx::Rect natural = p_.Media().DisplayRect();
    const slideshow::PanelBounds b = slideshow::VideoPanelBounds(
        header_.Stretch, p_.Window().Width(), p_.Window().Height(), p_.System().ScreenWidth(),
        p_.System().ScreenHeight(), natural.right, natural.bottom);
    p_.Video().SetBounds(b.left, b.top, b.width, b.height);
    p_.Media().SetDisplayRect(p_.Video().ClientRect());
  } else if (picture_shown_ && shown_image_ >= 0) {
    // Drawn again by the display mode, without an effect.
    const bool plain = plain_draw_;
    // LoadImage clears this flag, so the old value is saved and put back: the redraw must not
    // decide how the next slide appears. With the flag set no effect runs, so the redraw completes
    // within this call.
    plain_draw_ = true;
    LoadImage(shown_image_);
    plain_draw_ = plain;
  } else if (!picture_shown_ && header_.DesktopStart) {
    LoadImage(-1);
  } else {
    // Reached, for example, after a video has ended and before the next slide: shown_image_ is -1
    // then, and the bare background is what belongs on screen.
    DrawOnImage(OnBackground(width, height));
  }
}

void TSSWindow::RunPending() {
  if (closed_) return;
  // A restart goes first. A redraw waiting at the same time stays pending until a later slide
  // tick.
  if (restart_pending_) {
    RestartShow();
  } else if (recompose_pending_) {
    Recompose();
  }
}

// Remembers where the pointer rests, so that DeactivateScrSaver can measure movement from here.
void TSSWindow::FormShow() { StartCursorPos = p_.Saver().CursorPos(); }

void TSSWindow::FormHide() { p_.App().SetInputWatch(false); }

void TSSWindow::Close() {
  if (closed_) return;
  // Set before the teardown begins, so that events arriving during it, or a second Close, return
  // at once.
  closed_ = true;
  FormClose();
  p_.Window().Destroy();
  p_.App().Terminate();
}

void TSSWindow::FormClose() {
  transitions_.StopRequested = true;
  p_.SlideTimer().SetEnabled(false);
  p_.Window().Hide();
  FormHide();
  p_.Saver().ShowCursor(true);
  platform::FileSystem& files = p_.Files();
  try {
    temp_.Delete(files.TempFolder() + payload::kDataTempName);
  } catch (const std::exception&) {
  }
  host_.reset();
  if (!PreviewMode) {
    // The device lets go of its file first: a file still open cannot be
    // deleted on Windows.
    const std::string playing = p_.Media().FileName();
    if (SaverActive && !playing.empty()) {
      try {
        p_.Media().SetNotify(false);
        p_.Media().Close();
      } catch (const std::exception&) {
      }
      temp_.Delete(playing);
    }
    try {
      // While a video plays, the player holds the video's file and the copy of the interrupted
      // melody is still on disk, so the melody is deleted separately from the file above.
      if (Melodies.Valid(MelodyCount())) temp_.Delete(MelodyFile(Melodies.CurrentMelody));
    } catch (const std::exception&) {
    }
    // The address is the author's word to a user leaving the show; a host
    // that ends it (unblanking, cycling to another saver) is no such user.
    if (SaverActive && !ended_by_host_ && !strings_[payload::kExitAddress].empty()) {
      p_.System().OpenDefault(strings_[payload::kExitAddress], 0);
    }
    // In the dialog, closing is what saves the settings. A failed write is reported to the user,
    // and the closing goes on.
    if (!SaverActive) {
      try {
        settings::WriteSettings(p_.Registry(), strings_[payload::kTitle],
                                settings::SettingsFromPanel(p_.Panel()));
      } catch (const std::exception& e) {
        p_.App().MessageBox(e.what(), p_.App().Title(), platform::MessageIcon::Stop);
      }
    }
  }
  if (SaverActive) {
    BackgroundBitmap = gfx::Bitmap();
    images_.clear();
  }
  temp_.RetryLeftovers();
}

// Ends a start that was called off before the window was shown. Unlike FormClose it neither saves
// the panel's values nor opens the exit address, which matters after a failed ReadData, when
// strings_ and the panel may be only partly filled. Setting closed_ makes a later Close do
// nothing.
void TSSWindow::EndedWhileStarting() {
  if (closed_) return;
  closed_ = true;
  transitions_.StopRequested = true;
  p_.SlideTimer().SetEnabled(false);
  p_.DemoTimer().SetEnabled(false);
  FormHide();
  if (SaverActive && !PreviewMode) StopMedia();
  try {
    temp_.Delete(p_.Files().TempFolder() + payload::kDataTempName);
  } catch (const std::exception&) {
  }
  temp_.RetryLeftovers();
}

// Silences the player and removes both files it may have left: the one it holds, and the current
// melody's copy, which is a different file while a video plays. Device errors are swallowed, so
// the callers go on with their own cleanup.
void TSSWindow::StopMedia() {
  const std::string playing = p_.Media().FileName();
  try {
    p_.Media().SetNotify(false);
    p_.Media().Close();
  } catch (const std::exception&) {
  }
  if (!playing.empty()) temp_.Delete(playing);
  try {
    if (Melodies.Valid(MelodyCount())) temp_.Delete(MelodyFile(Melodies.CurrentMelody));
  } catch (const std::exception&) {
  }
}

// ---------------------------------------------------------------- input

void TSSWindow::Suspend() {
  // Set while the password is being asked for: DeactivateScrSaver then ignores the input meant for
  // that prompt, and the slides stand still.
  Suspended = true;
  slide_timer_was_on_ = p_.SlideTimer().Enabled();
  p_.SlideTimer().SetEnabled(false);
}

void TSSWindow::Resume() {
  // The timer runs again only if it ran before: a video or a single picture
  // keeps it off.
  if (slide_timer_was_on_) p_.SlideTimer().SetEnabled(true);
  Suspended = false;
}

void TSSWindow::DeactivateScrSaver(const platform::InputMessage& message) {
  if (Suspended || closed_) return;
  bool end = false;
  if (message.code == platform::msg::kMouseMove) {
    // Signed halves: on a monitor left of or above the primary the pointer
    // has negative coordinates, and read unsigned they would lie more than
    // 65000 pixels away from a start point there.
    const auto bits = static_cast<std::uint32_t>(message.lparam);
    const int x = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits & 0xFFFFu));
    const int y = static_cast<std::int16_t>(static_cast<std::uint16_t>((bits >> 16) & 0xFFFFu));
    // Small jitter is tolerated. From a start at (100, 100), moving to (105, 95) keeps the show
    // running and (106, 100) ends it. A low half of 0xFFF6 is read as -10, not as 65526.
    end = std::abs(x - StartCursorPos.x) > 5 || std::abs(y - StartCursorPos.y) > 5;
  } else {
    end = EndsShow(message.code);
  }
  if (message.wparam == platform::msg::kVkF2 &&
      (message.code == platform::msg::kKeyDown || message.code == platform::msg::kKeyUp ||
       message.code == platform::msg::kSysKeyUp)) {
    // The wallpaper key's press and release never end the show.
    if (message.code == platform::msg::kKeyDown) {
      try {
        SetCurrentImageAsWallpaper();
      } catch (const std::exception&) {
        // The show goes on whatever happened to the wallpaper.
      }
    }
    // Overrides the answer of EndsShow, which counts key presses and releases as a wish to leave;
    // FinishSceenSaver then returns without doing anything.
    end = false;
  }
  FinishSceenSaver(end);
}

void TSSWindow::FinishSceenSaver(bool check) {
  if (closed_) return;
  // During an effect no password is asked for yet. The request only sets StopRequested below; when
  // the effect returns, LoadImage calls this method again, and on that second pass the password is
  // checked and the window closed. Without a host there is nobody to ask, which counts as
  // verified.
  if (check && !transitions_.InTransition) {
    Suspend();
    const bool verified = host_ ? host_->VerifyPassword() : true;
    // Runs whatever the answer was, so that a refused password gives the slides their timer back.
    Resume();
    if (!verified) check = false;
  }
  if (!check) return;
  try {
    platform::MediaPlayer& media = p_.Media();
    media.SetNotify(false);
    media.Close();
  } catch (const std::exception&) {
  }
  const std::string file = p_.Media().FileName();
  if (!file.empty()) temp_.Delete(file);
  if (transitions_.InTransition) {
    transitions_.StopRequested = true;
  } else {
    Close();
  }
}

// ---------------------------------------------------------------- payload

bool TSSWindow::ReadData(bool settings_only) {
  // After this the running window reads its settings from header_ and strings_ alone. An author's
  // value of 10 seconds with 20 stored in the registry leaves 20 in header_.Seconds and 20000 ms
  // in the slide timer. Reading is stricter for the show than for the dialog, where unusable
  // values fall back to the author's.
  try {
    platform::FileSystem& files = p_.Files();
    payload::FileSource file(files.OpenRead(p_.Command().ExecutablePath()));
    header_ = payload::ReadHeader(file);
    strings_ = payload::ReadStrings(file, header_);
    const std::string& title = strings_[payload::kTitle];
    const settings::SaverSettings loaded =
        settings::ReadSettings(p_.Registry(), title, settings::DefaultsFromPayload(header_, strings_),
                               settings_only ? settings::Unreadable::UseDefault : settings::Unreadable::Fail);
    settings::ApplySettings(loaded, header_, strings_);

    platform::ConfigPanel& panel = p_.Panel();
    panel.SetSeconds(header_.Seconds);
    // Multiplied as long long, since 3000000 seconds would already exceed an int in milliseconds;
    // such a value becomes INT_MAX, and a negative one becomes 0.
    p_.SlideTimer().SetInterval(static_cast<int>(
        std::clamp(static_cast<long long>(header_.Seconds) * 1000, 0LL, static_cast<long long>(INT_MAX))));
    // Throws when the effect list names an item that the panel does not have, which leads to the
    // failure message below.
    settings::FillPanel(panel, loaded);
    p_.App().SetTitle(title);
    p_.Window().SetCaption(title);
    panel.SetWebsiteVisible(!strings_[payload::kWebAddress].empty());
    // The dialog needs no pictures, melodies or background, so their tables are not read for it.
    if (settings_only) return true;

    p_.Window().SetColor(header_.BackColor1);
    const std::string temp_folder = files.TempFolder();
    images_ = payload::ReadImageTable(file, header_);
    CurrentImage = 0;
    PaintBackground(temp_folder);
    melodies_ = payload::ReadMelodyTable(file, header_);
    Melodies.CurrentMelody = 0;
    return true;
  } catch (...) {
    // Whatever went wrong, the user sees one message. The false returned here keeps FormCreate
    // from starting a show on half-read data.
    p_.App().MessageBox(kLoadFailure, p_.App().Title(), platform::MessageIcon::Stop);
    p_.App().Terminate();
    return false;
  }
}

void TSSWindow::PaintBackground(const std::string& temp_folder) {
  BackgroundBitmap.Resize(p_.Window().ClientWidth(), p_.Window().ClientHeight());
  gfx::Canvas canvas(BackgroundBitmap);
  if (header_.BackgroundSize != 0) {
    const payload::Layout layout = payload::MakeLayout(header_);
    imaging::Picture picture;
    {
      // The inner block deletes the temporary copy as soon as the picture has been loaded from it,
      // before the drawing starts.
      const auto copy = payload::TempCopy::Extract(
          temp_, p_.Command().ExecutablePath(), temp_folder + payload::BackgroundTempName(header_.BackgroundExt),
          static_cast<std::int32_t>(layout.background), header_.BackgroundSize);
      picture = slideshow::LoadPictureFile(p_.Files(), copy.Path(), p_.Metafiles());
    }
    const int w = picture.Width();
    const int h = picture.Height();
    // A picture without width or height would keep the tiling loops below from ever advancing.
    if (w <= 0 || h <= 0) return;
    // Tiles from the top left corner. A 400 x 300 picture in a 1000 x 700 window starts at x 0,
    // 400, 800 and y 0, 300, 600, so the last column and row reach past the edge.
    for (int y = 0; y < BackgroundBitmap.Height(); y += h)
      for (int x = 0; x < BackgroundBitmap.Width(); x += w) slideshow::DrawPicture(canvas, picture, {x, y, x + w, y + h});
    return;
  }
  background::DrawGradient(canvas, background::GradientStyleFromPayload(header_.GradientStyle),
                           header_.BackColor1, header_.BackColor2, BackgroundBitmap.Bounds());
}

// ---------------------------------------------------------------- slides

void TSSWindow::ChooseNextCounter() {
  slideshow::ChooseNext(ImageCount(), header_.DisplayOrder, CurrentImage, ImageDeck, rng_);
}

void TSSWindow::RestartSlideTimer(long long milliseconds) {
  p_.SlideTimer().SetInterval(static_cast<int>(std::clamp(milliseconds, 0LL, static_cast<long long>(INT_MAX))));
  p_.SlideTimer().SetEnabled(true);
}

void TSSWindow::TimerTimer() {
  // Off while the slide loads, because an effect lets events in and another tick would load a
  // second slide inside the first.
  p_.SlideTimer().SetEnabled(false);
  LoadImage(CurrentImage);
  // LoadImage may have closed the window, when the user asked to leave during the effect.
  if (closed_) return;
  ChooseNextCounter();
  p_.SlideTimer().SetInterval(static_cast<int>(
      std::clamp(static_cast<long long>(header_.Seconds) * 1000, 0LL, static_cast<long long>(INT_MAX))));
  // The pause is counted from here, after the effect, so a slide stands for its full time. A video
  // that has just started keeps the timer off until MPlayNotify restarts it.
  if (ImageCount() >= 2 && !PreviewMode && !video_playing_) p_.SlideTimer().SetEnabled(true);
}

int TSSWindow::RandomEffect(const std::string& effect_list) {
  // An empty list gives 0, the number EffectDemo::Start uses to put a picture up at once.
  // Otherwise each character has the same chance: for the codes 3 and 7, a draw of 1 returns
  // effect 7.
  if (effect_list.empty()) return 0;
  const int i = rng_.Next(static_cast<int>(effect_list.size()));
  return static_cast<unsigned char>(effect_list[static_cast<std::size_t>(i)]);
}

void TSSWindow::DrawOnImage(const gfx::Bitmap& work) {
  platform::ImageControl& image = p_.Image();
  gfx::Canvas(image.Picture()).Copy(0, 0, work, work.Bounds());
  image.Invalidate(work.Bounds());
}

void TSSWindow::DrawBackground(gfx::Canvas& canvas) const {
  canvas.Copy(0, 0, BackgroundBitmap, BackgroundBitmap.Bounds());
}

gfx::Bitmap TSSWindow::OnBackground(int width, int height) const {
  gfx::Bitmap work(width, height);
  gfx::Canvas canvas(work);
  DrawBackground(canvas);
  return work;
}

void TSSWindow::LoadImage(int index) {
  // An index outside the table makes at throw. That is caught below like an unreadable picture,
  // and the show carries on with what is on screen.
  try {
    const int width = p_.Window().ClientWidth();
    const int height = p_.Window().ClientHeight();
    if (index == -1) {
      gfx::Bitmap work = OnBackground(width, height);
      p_.System().CaptureDesktop(work);
      DrawOnImage(work);
      return;
    }
    const payload::MediaEntry& entry = images_.at(static_cast<std::size_t>(index));
    const payload::Layout layout = payload::MakeLayout(header_);
    // Deleted once the picture is on screen, or when anything fails.
    payload::TempCopy copy = payload::TempCopy::Extract(
        temp_, p_.Command().ExecutablePath(), p_.Files().TempFolder() + payload::ImageTempName(entry.Ext),
        static_cast<std::int32_t>(payload::ImagePosition(layout, entry)), entry.Size);
    if (payload::IsVideoExt(entry.Ext)) {
      PlayVideo(OnBackground(width, height), copy.Path());
      // The media device plays the file now; the video's end deletes it.
      copy.Release();
      return;
    }
    // Stretched or fitted, a picture is never shown larger than the screen
    // in both directions, so a large photo may be decoded smaller.
    const imaging::ShownSize shown =
        header_.Stretch == slideshow::kNoResize ? imaging::ShownSize{} : imaging::ShownSize{width, height};
    const imaging::Picture picture = slideshow::LoadPictureFile(p_.Files(), copy.Path(), p_.Metafiles(), shown);
    // A picture shown without a transition is composed on the image control
    // itself when background, window and control agree in size: a second
    // screen-sized bitmap would cost the show's start more than the drawing.
    gfx::Bitmap& shown_bitmap = p_.Image().Picture();
    const gfx::Rect client{0, 0, width, height};
    const bool in_place = plain_draw_ && shown_bitmap.Bounds() == client && BackgroundBitmap.Bounds() == client;
    gfx::Bitmap work;
    if (!in_place) work.Resize(width, height);
    gfx::Canvas canvas(in_place ? shown_bitmap : work);
    DrawBackground(canvas);
    slideshow::DrawPicture(canvas, picture,
                           slideshow::PictureRect(header_.Stretch, width, height, picture.NaturalWidth(),
                                                  picture.NaturalHeight()));
    // Recorded only once the picture has been loaded and drawn, so a failed slide leaves the
    // previous index in place. It comes before the effect, so the wallpaper key pressed during the
    // effect means the incoming picture.
    shown_image_ = index;
    picture_shown_ = true;
    if (in_place) {
      p_.Image().Invalidate(client);
    } else if (plain_draw_) {
      DrawOnImage(work);
    } else {
      transitions_.RunTransition(p_.Image(), work, RandomEffect(strings_[payload::kDefaultEffects]), 0,
                                 slideshow::TransitionStepsFor(header_.EffectSpeed, p_.Window().Width()));
      // The user asked to leave during the effect; with it over, the password can be asked for and
      // the window closed. Closing empties images_, so entry must not be used after this call.
      if (transitions_.StopRequested) FinishSceenSaver(true);
    }
    copy.Delete();
    // From now on slides arrive with an effect, until a restart asks for a plain first picture
    // again.
    plain_draw_ = false;
  } catch (const std::exception&) {
    // The picture is skipped; its copy went with its owner.
  }
}

void TSSWindow::PlayVideo(const gfx::Bitmap& work, const std::string& file) {
  DrawOnImage(work);
  platform::MediaPlayer& media = p_.Media();
  media.SetDisplayWindow(0);
  media.SetNotify(false);
  // Cuts off a melody that may be playing. Its copy stays on disk until the video ends;
  // MPlayNotify then deletes it and moves on to the next melody, so the interrupted one is not
  // resumed.
  media.Close();
  media.SetFileName(file);
  media.Open();
  const gfx::Rect natural = media.DisplayRect();
  platform::VideoPanel& panel = p_.Video();
  panel.SetEnabled(false);
  // The opened video's right and bottom edges serve as its natural width and height, from which
  // the panel's place is worked out.
  const slideshow::PanelBounds b = slideshow::VideoPanelBounds(
      header_.Stretch, p_.Window().Width(), p_.Window().Height(), p_.System().ScreenWidth(),
      p_.System().ScreenHeight(), natural.right, natural.bottom);
  panel.SetBounds(b.left, b.top, b.width, b.height);
  media.SetDisplayWindow(panel.Handle());
  media.SetDisplayRect(panel.ClientRect());
  media.Play();
  panel.Show();
  p_.SlideTimer().SetEnabled(false);
  // Set after Play has succeeded: if an earlier step throws, the flags still describe the previous
  // slide and the timer goes on. An index of -1 tells the wallpaper key that no picture is on
  // screen.
  video_playing_ = true;
  shown_image_ = -1;
  plain_draw_ = false;
}

void TSSWindow::LoadPreviewImage() {
  slideshow::LoadPreviewImage(p_.Files(), p_.Command().ExecutablePath(), p_.Image());
}

// ---------------------------------------------------------------- music

std::string TSSWindow::MelodyFile(int index) const {
  // The name depends on the extension alone, so two melodies of the same type share one path.
  // MPlayNotify therefore closes the player and deletes the old copy before it starts another
  // melody.
  return p_.Files().TempFolder() + payload::MelodyTempName(melodies_.at(static_cast<std::size_t>(index)).Ext);
}

void TSSWindow::LoadMelody(int index) {
  // Also covers a payload without melodies, where index 0 already lies outside the table.
  if (index < 0 || index >= MelodyCount()) return;
  if (!StartMelody(index)) SkipFailedMelody();
}

bool TSSWindow::StartMelody(int index) {
  platform::MediaPlayer& media = p_.Media();
  // A false result means that the temporary copy has been given back to its owner for deletion, so
  // SkipFailedMelody can try another melody straight away.
  try {
    const payload::MediaEntry& entry = melodies_[static_cast<std::size_t>(index)];
    const payload::Layout layout = payload::MakeLayout(header_);
    payload::TempCopy copy =
        payload::TempCopy::Extract(temp_, p_.Command().ExecutablePath(), MelodyFile(index),
                                   static_cast<std::int32_t>(payload::MelodyPosition(layout, entry)), entry.Size);
    if (media.IsOpen()) media.Close();
    media.SetFileName(copy.Path());
    try {
      media.Open();
      media.Play();
    } catch (const std::exception&) {
      // The device lets go of the copy before its owner deletes it.
      try {
        media.SetNotify(false);
        media.Close();
      } catch (const std::exception&) {
      }
      throw;
    }
    // The device plays the file now; the melody's end deletes it.
    copy.Release();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TSSWindow::SkipFailedMelody() {
  const int count = MelodyCount();
  // Keeps the marks of earlier failures. With three looping melodies where only the third plays,
  // the marks go to 0 and then 1, and the third start succeeds. Once all three are marked the
  // music stops, instead of circling through broken files forever.
  failed_melodies_.resize(static_cast<std::size_t>(count), false);
  while (Melodies.Valid(count)) {
    failed_melodies_[static_cast<std::size_t>(Melodies.CurrentMelody)] = true;
    if (std::find(failed_melodies_.begin(), failed_melodies_.end(), false) == failed_melodies_.end()) return;
    Melodies.Advance(count, header_.ShuffleMelody != 0, header_.Loop != 0, rng_);
    if (!Melodies.Valid(count) || StartMelody(Melodies.CurrentMelody)) return;
  }
}

void TSSWindow::MPlayNotify(platform::MediaResult result) {
  // A play that failed ends as one that played to its end does, so that a
  // broken video or melody hands over instead of holding the show.
  const bool failed = result == platform::MediaResult::Failed;
  // Other results, such as a play cut off on purpose, must not move the show on.
  if ((result != platform::MediaResult::Successful && !failed) || closed_) return;
  try {
    platform::MediaPlayer& media = p_.Media();
    media.SetNotify(false);
    // Taken before video_playing_ is cleared below, because the rest of the method must still know
    // which of the two has ended.
    const bool melody_ended = !video_playing_;
    if (video_playing_) {
      // Whatever happens to the device or the file, the slides go on.
      const std::string file = media.FileName();
      video_playing_ = false;
      try {
        p_.System().SetTaskbarVisible(false);
        media.Close();
      } catch (const std::exception&) {
      }
      // Placed after the try block, so that a Close that throws cannot leave the taskbar hidden.
      p_.System().SetTaskbarVisible(true);
      p_.Video().Hide();
      temp_.Delete(file);
      // One millisecond brings the next slide practically at once, since the video has already had
      // its time.
      RestartSlideTimer(1);
    } else {
      media.Close();
    }
    // Deleted while CurrentMelody still names the old melody; Advance below changes the index.
    if (Melodies.Valid(MelodyCount())) temp_.Delete(MelodyFile(Melodies.CurrentMelody));
    // Muted music stays silent also after a video.
    if (header_.Mute) return;
    // Only a failed melody is marked. A failed video says nothing about the music and takes the
    // normal way to the next melody.
    if (melody_ended && failed) {
      SkipFailedMelody();
      return;
    }
    // A melody that played to its end proves that the player works, so earlier failures get
    // another chance.
    if (melody_ended) failed_melodies_.clear();
    Melodies.Advance(MelodyCount(), header_.ShuffleMelody != 0, header_.Loop != 0, rng_);
    if (Melodies.Valid(MelodyCount())) LoadMelody(Melodies.CurrentMelody);
  } catch (const std::exception&) {
  }
}

// ---------------------------------------------------------------- wallpaper

void TSSWindow::SetCurrentImageAsWallpaper() {
  // Nothing while a video plays or while the desktop copy is still on screen.
  if (shown_image_ < 0 || !picture_shown_) return;
  p_.Window().DrawImageText(100, 200, kWallpaperMessage);
  // The picture is extracted again under its own temporary name, because the slide's copy is
  // deleted once it has been shown.
  const payload::MediaEntry& entry = images_.at(static_cast<std::size_t>(shown_image_));
  const payload::Layout layout = payload::MakeLayout(header_);
  platform::FileSystem& files = p_.Files();
  // Declared outside the block, so that the path of the installed file outlives the temporary
  // copy.
  std::string target;
  {
    const auto copy = payload::TempCopy::Extract(
        temp_, p_.Command().ExecutablePath(), files.TempFolder() + payload::WallpaperTempName(entry.Ext),
        static_cast<std::int32_t>(payload::ImagePosition(layout, entry)), entry.Size);
    // The desktop values change only once a whole file is in place.
    target = wallpaper::InstallWallpaperFile(files, copy.Path(), p_.Metafiles());
  }
  wallpaper::WriteWallpaperSettings(p_.Registry(), p_.System(), target, header_.Stretch == slideshow::kStretch);
}

// ---------------------------------------------------------------- panel

void TSSWindow::tmrPreviewTransTimer() { demo_.Tick(); }

void TSSWindow::btnAboutClick() {
  // The texts must be filled in before ShowModal puts the box on screen.
  settings::AboutFormShow(p_.About(), strings_);
  p_.About().ShowModal();
}

void TSSWindow::btnWebsiteClick() { p_.System().OpenDefault(strings_[payload::kWebAddress], p_.Window().Handle()); }

void TSSWindow::btnSelectAllClick() {
  // The number of marks is taken from the panel itself, so it matches the list whatever its
  // length.
  p_.Panel().SetEffectChecks(std::vector<bool>(p_.Panel().EffectChecks().size(), true));
}

void TSSWindow::btnSelectNoneClick() {
  p_.Panel().SetEffectChecks(std::vector<bool>(p_.Panel().EffectChecks().size(), false));
}

void TSSWindow::lbEffectsClick() { demo_.Click(); }

void TSSWindow::LinkClick() { p_.System().OpenDefault(settings::kAuthoringToolPage, p_.About().Handle()); }

// ---------------------------------------------------------------- events

// Nothing may escape into the platform's message loop. Whatever fails
// unexpectedly ends the show the way input does: the system state restored,
// the cursor shown, the temporary files deleted.
template <class Handler>
void TSSWindow::Guarded(Handler&& handler) noexcept {
  try {
    handler();
  } catch (...) {
    // Close may fail as well, with the first error perhaps still standing; asking the application
    // to end is then the last resort.
    try {
      Close();
    } catch (...) {
      p_.App().Terminate();
    }
  }
}

void TSSWindow::OnCloseRequested() {
  Guarded([&] { Close(); });
}

void TSSWindow::OnHostEnded() {
  Guarded([&] {
    // Set before Close, because FormClose reads it to decide whether the exit address is opened.
    ended_by_host_ = true;
    Close();
  });
}

void TSSWindow::OnRestartRequested() {
  Guarded([&] { RestartShow(); });
}

void TSSWindow::OnResized() {
  Guarded([&] { Recompose(); });
}

void TSSWindow::OnSlideTimer() {
  Guarded([&] {
    if (closed_) return;
    TimerTimer();
    // The effect has returned by now, so a restart or resize that arrived during it can be carried
    // out. If the slide closed the window, RunPending does nothing.
    RunPending();
  });
}

void TSSWindow::OnDemoTimer() {
  Guarded([&] {
    if (!closed_) tmrPreviewTransTimer();
  });
}

void TSSWindow::OnMediaNotify(platform::MediaResult result) {
  Guarded([&] { MPlayNotify(result); });
}

void TSSWindow::OnInputMessage(const platform::InputMessage& message) {
  Guarded([&] { DeactivateScrSaver(message); });
}

void TSSWindow::OnPanelCommand(platform::PanelCommand command) {
  Guarded([&] { PanelCommand(command); });
}

void TSSWindow::PanelCommand(platform::PanelCommand command) {
  // A command may still arrive while the window is being torn down and must not reach a dialog
  // that is closing.
  if (closed_) return;
  switch (command) {
    case platform::PanelCommand::Close:
      btnCloseClick();
      break;
    case platform::PanelCommand::About:
      btnAboutClick();
      break;
    case platform::PanelCommand::Website:
      btnWebsiteClick();
      break;
    case platform::PanelCommand::SelectAll:
      btnSelectAllClick();
      break;
    case platform::PanelCommand::SelectNone:
      btnSelectNoneClick();
      break;
    case platform::PanelCommand::EffectsClick:
      lbEffectsClick();
      break;
  }
}

void TSSWindow::OnAboutLinkClick() {
  Guarded([&] { LinkClick(); });
}

}  // namespace gs::shell
