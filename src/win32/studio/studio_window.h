#pragma once
// Glimmerset Studio's window on Windows: the pictures as a list of
// thumbnails with their names, and a settings page with the player's own
// settings panel (its effect demo included), the texts, the gradient and
// the fitting box. It is a view of the studio's document, whose edits are
// undone by the document's own stack; the document is the saver file.
#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"
#include "settings/config_panel.h"
#include "imaging/picture.h"
#include "studio/document.h"
#include "studio/editing.h"
#include "studio/slide.h"
#include "studio/thumbnails.h"
#include "transitions/transitions.h"
#include "win32/config_dialog.h"
#include "win32/dpi.h"
#include "win32/event_slot.h"
#include "win32/image_control.h"

namespace gs::win32::studio {

// The thumbnails' box at 96 DPI.
inline constexpr int kThumbnailSize = 128;
// A thumbnail has come back from a worker: posted to the window, which
// takes the results on its own thread.
inline constexpr UINT kThumbnailsReady = WM_APP + 1;
// The slide preview is due to be drawn again: posted once for a burst of
// changes (a selection of many rows notifies row by row).
inline constexpr UINT kPreviewDue = WM_APP + 2;

class StudioWindow;

// The effect demo's message-processing point: the window's messages are
// handled between two steps of a demo transition.
class DemoPump : public platform::MessagePump {
 public:
  explicit DemoPump(StudioWindow& window) : window_(window) {}
  void Sleep(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds < 0 ? 0 : milliseconds)); }
  void ProcessMessages() override;
  std::uint64_t ClockSeed() override;

 private:
  StudioWindow& window_;
};

class StudioWindow {
 public:
  // `thumbnails` replaces the thumbnail decoder (tests).
  explicit StudioWindow(HINSTANCE instance,
                        gs::studio::ThumbnailDecoder thumbnails = gs::studio::DefaultThumbnailDecoder());
  ~StudioWindow();
  StudioWindow(const StudioWindow&) = delete;
  StudioWindow& operator=(const StudioWindow&) = delete;

  HWND Hwnd() const { return hwnd_; }
  HWND List() const { return list_; }
  HWND Tabs() const { return tabs_; }
  HWND SettingsPage() const { return settings_; }
  HWND MelodiesPage() const { return melodies_page_; }
  HWND MelodyList() const { return melodies_; }
  // The studio's own fields on the settings page.
  HWND TitleField() const { return title_; }
  HWND FitChoice() const { return fit_; }
  UINT Dpi() const { return dpi_; }
  // The preview of the selected slide beside the pictures, and the choice
  // of the screen's shape it is drawn at (an index of kScreenShapes).
  WinImageControl& Preview() { return preview_; }
  HWND ShapeChoice() const { return shape_; }
  int Shape() const { return shape_index_; }
  // True while a change waits for the preview to be drawn again.
  bool PreviewPending() const { return preview_due_; }

  // Accelerators, the saving dialog's keys and the window's keyboard
  // navigation, for the message loop; true when the message was used.
  bool PreTranslate(MSG& message);

  // What Explorer's "Open with" passes (UTF-8 paths): a saver opens,
  // pictures and melodies start a new saver with them (added to the
  // opened saver when both come).
  void OpenArguments(const std::vector<std::string>& paths);
  // Adds pictures and videos before `row` (at the end when -1) and
  // melodies at the end of theirs; what cannot be stored is refused one by
  // one, with the reason, and the rest is added.
  void AddFiles(const std::vector<std::string>& paths, int row = -1);
  bool Open(const std::string& path);
  bool Save();
  bool SaveAs();
  // Writes the show as it stands to a private temporary saver and runs it
  // full screen; the document does not change.
  void Play();
  void RemoveSelected();
  // Moves the selected pictures one place up (-1) or down (+1).
  void MoveSelected(int delta);
  // Moves `rows` before `row` (the end when -1), keeping their order.
  void MoveRows(std::vector<int> rows, int row);
  std::vector<int> SelectedRows() const;
  void SelectRows(const std::vector<int>& rows);
  // 0: the pictures, 1: the settings, 2: the melodies.
  void ShowPage(int index);
  // The row a drop at `point` (the list's client coordinates) goes before;
  // the number of rows past the last one.
  int DropRow(POINT point) const;

  gs::studio::Document& Document() { return doc_; }
  WinConfigPanel& Panel() { return panel_; }
  settings::EffectDemo& Demo() { return demo_; }
  transitions::Transitions& DemoTransitions() { return transitions_; }
  // Pictures listed whose thumbnail has not come back yet.
  int PendingThumbnails() const;
  // The image list's index of a picture's thumbnail; 0 (the placeholder)
  // until it has come.
  int ImageOf(std::uint64_t id) const;

  // Where the window asks for a file name (UTF-8; "" when cancelled);
  // tests replace them.
  std::function<std::string(const std::string& suggested)> choose_save_file;
  std::function<std::string()> choose_open_file;
  std::function<std::vector<std::string>()> choose_files_to_add;
  std::function<std::string()> choose_background;
  // Where the window asks for the Windows player a saver starts with, when
  // none is installed beside the studio.
  std::function<std::string()> choose_player;
  // Shows a refusal or a failure.
  std::function<void(const std::wstring& text)> warn;
  // Asked before unsaved changes would be lost: IDYES saves, IDNO
  // discards, IDCANCEL keeps the window.
  std::function<int()> ask_unsaved;
  // Called with the saving dialog while a save runs; tests press its
  // Cancel through it.
  std::function<void(HWND dialog)> watch_save;

  // The player a temporary show starts with: glimmerset-player.scr beside
  // the studio; "" when there is none.
  std::string InstalledPlayer() const;

 private:
  friend class DemoPump;
  class PanelEvents;
  struct Placed {
    HWND hwnd;
    int left, top, width, height;  // at 96 DPI, in the parent's client area
  };

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static INT_PTR CALLBACK SavingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Proc(UINT message, WPARAM wparam, LPARAM lparam);
  bool Command(int id, int code, HWND control);
  LRESULT Notify(const NMHDR& header);

  void BuildSettingsPage();
  void BuildMelodiesPage();
  HWND AddControl(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int left, int top, int width,
                  int height, int id = 0, DWORD ex_style = 0);
  void MelodyCommand(int id);
  void Layout();
  void ApplyDpi(UINT dpi);
  void MakeImageList();
  void PreviewDue();
  // Composes the selected slide at the screen's size and draws it into the
  // preview, as large as its box allows.
  void UpdatePreview();
  const imaging::Picture* Decoded(const gs::studio::ItemPtr& item, std::optional<imaging::Picture>& cache,
                                  std::optional<gs::studio::ItemSource>& key);
  void RequestThumbnails();
  void TakeThumbnails();

  // Follows a change of the document in every control.
  void DocumentChanged(const gs::studio::Change& change);
  void FillList(const std::vector<std::uint64_t>& selection);
  void ShowSettings();
  void ShowOptions();
  void UpdateTitle();
  void UpdateMenu(HMENU menu);
  // Puts what the fields hold into the document, as when they lose the
  // focus; before a save, so that a field still being edited is saved.
  void CommitFields();
  void SettingsEdited();
  void TextsEdited();
  void GradientEdited();
  void PickColour(bool first);
  void OptionsEdited();
  void OnPanelCommand(platform::PanelCommand command);

  bool MaybeSave();
  bool SaveTo(const std::string& path);
  bool EnsurePlayer();
  // Runs a save of the document to `path` with the saving dialog and its
  // Cancel; the document becomes that file only when `finish`.
  bool RunSave(const std::string& path, bool finish);

  // A drag of the list's selection inside the list.
  void BeginDrag();
  void EndDrag(bool drop, POINT at_window);
  void DropFiles(HDROP drop);

  HINSTANCE instance_;
  std::unique_ptr<platform::FileSystem> files_;
  gs::studio::Document doc_;
  gs::studio::ThumbnailDecoder decoder_;
  HWND hwnd_ = nullptr;
  HWND tabs_ = nullptr;
  HWND list_ = nullptr;
  HWND settings_ = nullptr;
  HWND melodies_page_ = nullptr;
  HWND melodies_ = nullptr;
  HWND title_ = nullptr;
  HWND about_ = nullptr;
  HWND web_ = nullptr;
  HWND exit_ = nullptr;
  HWND gradient_ = nullptr;
  HWND swatch1_ = nullptr;
  HWND swatch2_ = nullptr;
  HWND background_name_ = nullptr;
  HWND no_background_ = nullptr;
  HWND fit_ = nullptr;
  HWND keep_ = nullptr;
  HWND shape_label_ = nullptr;
  HWND shape_ = nullptr;
  HACCEL keys_ = nullptr;
  HWND saving_ = nullptr;
  UINT dpi_ = kDesignDpi;
  HFONT font_ = nullptr;
  HBRUSH swatch_brush1_ = nullptr;
  HBRUSH swatch_brush2_ = nullptr;
  std::vector<Placed> placed_;
  int page_ = 0;

  EventSlot events_;
  std::unique_ptr<PanelEvents> panel_events_;
  WinConfigPanel panel_;
  DemoPump pump_{*this};
  transitions::Transitions transitions_{pump_};
  settings::EffectDemo demo_{panel_, transitions_};

  HIMAGELIST images_ = nullptr;
  int thumb_size_ = kThumbnailSize;
  std::unique_ptr<gs::studio::ThumbnailPool> pool_;
  std::atomic<bool> thumbs_posted_{false};
  std::map<std::uint64_t, int> image_of_;
  std::set<std::uint64_t> requested_;
  std::vector<gs::studio::ItemPtr> rows_;

  WinImageControl preview_;
  // Where the preview may draw, in the window's client coordinates.
  RECT preview_box_{};
  int shape_index_ = 0;
  bool preview_due_ = false;
  // Where the pictures last decoded were read from, so that an edit of the
  // settings does not decode them again (a save moves an item's bytes).
  std::optional<gs::studio::ItemSource> picture_key_, background_key_;
  std::optional<imaging::Picture> picture_, background_;

  bool showing_ = false;
  bool dragging_ = false;
  std::vector<int> drag_rows_;
  std::wstring play_dir_;
  std::vector<std::wstring> played_;
  int plays_ = 0;
};

}  // namespace gs::win32::studio
