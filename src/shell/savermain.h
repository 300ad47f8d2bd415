#pragma once
// TSSWindow, the main window: the full-screen show, the preview picture and
// the configuration dialog, each set up by the host's mode event and torn
// down by FormClose. The platform supplies windows, timers, input, media,
// registry, shell and dialogs; every decision is made here.
#include <memory>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/canvas.h"
#include "music/playlist.h"
#include "payload/extract.h"
#include "payload/format.h"
#include "platform/platform.h"
#include "settings/config_panel.h"
#include "shell/screensaver.h"
#include "transitions/transitions.h"

namespace gs::shell {

class TSSWindow : public platform::PlatformEvents {
 public:
  // Builds the window: the host reads the command line and raises its mode
  // event, then FormCreate runs.
  explicit TSSWindow(platform::Platform& platform);
  ~TSSWindow() override;

  // Form events.
  void FormCreate();
  void FormShow();
  void FormHide();
  void FormClose();
  // Closes the window once: FormClose, then the window goes and the
  // application ends.
  void Close();
  // The application was asked to end before the show began (its host's
  // window was gone, the payload did not load): what the start already
  // copied out goes, and nothing else of the close runs.
  void EndedWhileStarting();

  // Host events.
  void ScreenSaverMainSaverActive();
  void ScreenSaverPreviewActive();
  void ScreenSaverConfigBoxActive();

  // Published methods.
  void Suspend();
  void Resume();
  void FinishSceenSaver(bool check);
  void DeactivateScrSaver(const platform::InputMessage& message);
  void SetCurrentImageAsWallpaper();
  bool ReadData(bool settings_only);
  int RandomEffect(const std::string& effect_list);
  void LoadMelody(int index);
  void LoadImage(int index);
  void LoadPreviewImage();
  void ChooseNextCounter();

  // Handlers.
  void TimerTimer();
  void MPlayNotify(platform::MediaResult result);
  void tmrPreviewTransTimer();
  void btnCloseClick() { Close(); }
  void btnAboutClick();
  void btnWebsiteClick();
  void btnSelectAllClick();
  void btnSelectNoneClick();
  void lbEffectsClick();
  void LinkClick();

  // PlatformEvents.
  void OnCloseRequested() override;
  void OnHostEnded() override;
  void OnRestartRequested() override;
  void OnResized() override;
  void OnSlideTimer() override;
  void OnDemoTimer() override;
  void OnMediaNotify(platform::MediaResult result) override;
  void OnInputMessage(const platform::InputMessage& message) override;
  void OnPanelCommand(platform::PanelCommand command) override;
  void OnAboutLinkClick() override;

  // State, readable by tests.
  bool SaverActive = false;
  bool PreviewMode = false;
  gfx::Point StartCursorPos;
  gfx::Bitmap BackgroundBitmap;
  int CurrentImage = 0;
  std::vector<int> ImageDeck;
  music::MelodyPlaylist Melodies;
  bool Suspended = false;
  bool Closed() const { return closed_; }
  bool EndedByHost() const { return ended_by_host_; }
  bool VideoPlaying() const { return video_playing_; }
  int ShownImage() const { return shown_image_; }
  const payload::PayloadHeader& Header() const { return header_; }
  const payload::PayloadStrings& Strings() const { return strings_; }
  const std::vector<payload::MediaEntry>& ImageTable() const { return images_; }
  transitions::Transitions& Trans() { return transitions_; }
  // The show's generator: picture order, melody shuffle, effect choice, and
  // lent to the transitions for their own random choices.
  platform::Random& Rng() { return rng_; }

 private:
  template <class Handler>
  void Guarded(Handler&& handler) noexcept;
  void PanelCommand(platform::PanelCommand command);
  void DrawOnImage(const gfx::Bitmap& work);
  // The background at the top left corner, beneath every picture.
  void DrawBackground(gfx::Canvas& canvas) const;
  // A new bitmap of the given size holding the background.
  gfx::Bitmap OnBackground(int width, int height) const;
  void PlayVideo(const gfx::Bitmap& work, const std::string& file);
  void PaintBackground(const std::string& temp_folder);
  int ImageCount() const { return static_cast<int>(images_.size()); }
  int MelodyCount() const { return static_cast<int>(melodies_.size()); }
  std::string MelodyFile(int index) const;
  // Extracts, opens and plays one melody; false when any of it fails.
  bool StartMelody(int index);
  // Marks the current melody as one that cannot play and starts the next
  // one that does, unless every melody has failed.
  void SkipFailedMelody();
  void RestartSlideTimer(long long milliseconds);
  // The show from its first picture and melody: at the start and again when
  // the host asks for a restart.
  void StartShow(platform::MediaResult last);
  void RestartShow();
  // Lays the background and what is on screen out again for the window's
  // size.
  void Recompose();
  // What waited for a running transition to end.
  void RunPending();
  // Stops the media device and deletes the copy it played, and the melody
  // copy of the current melody.
  void StopMedia();

  platform::Platform& p_;
  payload::TempFiles temp_;
  platform::Random rng_;
  transitions::Transitions transitions_;
  settings::EffectDemo demo_;
  std::unique_ptr<TScreenSaver> host_;
  payload::PayloadHeader header_;
  payload::PayloadStrings strings_;
  std::vector<payload::MediaEntry> images_;
  std::vector<payload::MediaEntry> melodies_;
  bool plain_draw_ = false;
  int shown_image_ = 0;
  bool video_playing_ = false;
  bool picture_shown_ = false;  // a stored picture (not the desktop copy) is on screen
  bool slide_timer_was_on_ = false;
  bool closed_ = false;
  bool ended_by_host_ = false;
  bool restart_pending_ = false;
  bool recompose_pending_ = false;
  // The melodies that failed since one last played to its end: skipping
  // stops once each of them has, so a list where none plays cannot loop.
  std::vector<bool> failed_melodies_;
};

}  // namespace gs::shell
