#pragma once
// Glimmerset Studio's window: the pictures as a grid of thumbnails, the
// selected slide as the show draws it, and the saver's settings, texts,
// background and melodies: a view of the studio's document, whose edits
// are undone by its own stack; the document is the saver file itself.
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"
#include "qt/config_dialog.h"
#include "studio/document.h"
#include "studio/thumbnails.h"
#include "settings/config_panel.h"
#include "transitions/transitions.h"

class QCheckBox;
class QAction;
class QComboBox;
class QLineEdit;
class QListView;
class QListWidget;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QTabWidget;
class QTemporaryDir;

namespace gs::qt::studio {

class SlideModel;
class SlidePreview;

// The effect demo's message-processing point: the demo image is presented
// and the window's events are handled between two steps.
class DemoPump : public platform::MessagePump {
 public:
  explicit DemoPump(QtConfigPanel& panel) : panel_(panel) {}
  void Sleep(int milliseconds) override;
  void ProcessMessages() override;
  std::uint64_t ClockSeed() override;

 private:
  QtConfigPanel& panel_;
};

class StudioWindow : public QMainWindow {
 public:
  // `thumbnails` replaces the thumbnail decoder (tests).
  explicit StudioWindow(QWidget* parent = nullptr,
                        gs::studio::ThumbnailDecoder thumbnails = gs::studio::DefaultThumbnailDecoder());
  ~StudioWindow() override;

  // What "Open with" passes: a saver opens, pictures and melodies start a
  // new saver with them (added to the opened saver when both come).
  void OpenArguments(const QStringList& arguments);
  // Adds pictures and videos before `row` (at the end when -1) and
  // melodies at the end of theirs; files that cannot be stored are refused
  // one by one, with the reason, and the others are added.
  void AddFiles(const QStringList& paths, int row = -1);
  bool Open(const QString& path);
  bool Save();
  bool SaveAs();
  void Play(bool full_screen);
  void RemoveSelected();
  // Moves the selected pictures one place up (-1) or down (+1).
  void MoveSelected(int delta);
  // Moves `rows` before `row` (the end when -1), keeping their order.
  void MoveRows(std::vector<int> rows, int row);

  gs::studio::Document& Document() { return doc_; }
  const gs::studio::Document& Document() const { return doc_; }
  QString FilePath() const { return QString::fromStdString(doc_.Path()); }
  gs::studio::UndoStack& Undo() { return doc_.Undo(); }
  QAction& UndoAction() { return *undo_action_; }
  QAction& RedoAction() { return *redo_action_; }
  // The fitting box of the next save, and "keep originals".
  QComboBox& FitChoice() { return *fit_; }
  QCheckBox& KeepOriginals() { return *keep_originals_; }
  QListView& Grid() { return *grid_; }
  SlideModel& Model() { return *model_; }
  SlidePreview& Preview() { return *preview_; }
  QtConfigPanel& Panel() { return panel_; }
  settings::EffectDemo& Demo() { return demo_; }
  transitions::Transitions& DemoTransitions() { return transitions_; }
  QTabWidget& Pages() { return *pages_; }
  QComboBox& ShapeChoice() { return *shape_; }
  std::vector<int> SelectedRows() const;
  void SelectRows(const std::vector<int>& rows);

  // Where the window asks for a file name (Save As, Open); tests and
  // desktops without a dialog service replace them.
  std::function<QString(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)>
      choose_save_file;
  std::function<QString(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)>
      choose_open_file;
  // Where the window asks for the Windows player a saver starts with, when
  // none is installed with the studio.
  std::function<QString(QWidget* parent)> choose_player;
  // Called with the saving dialog before the file is written and while it
  // is; tests press its Cancel through it.
  std::function<void(QProgressDialog& dialog)> watch_save;
  // Shows a refusal or a failure.
  std::function<void(const QString& text)> warn;
  // Asked before unsaved changes would be lost: Save, Discard or Cancel.
  std::function<int()> ask_unsaved;
  // The player that plays the show (beside the studio, or on the PATH).
  QString PlayerProgram() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildPages();
  void BuildActions();
  // Follows a change of the document in every control.
  void DocumentChanged(const gs::studio::Change& change);
  void ShowSettings();
  void ShowOptions();
  void OptionsEdited();
  void UpdateUndoActions();
  // Runs a save of the document to `path` with a progress dialog and
  // Cancel; the document becomes that file only when `finish`.
  bool RunSave(const QString& path, bool finish);
  // The player a saver starts with, asked for when none is installed.
  bool EnsurePlayer();
  void ShowPreview();
  void UpdateTitle();
  bool MaybeSave();
  bool SaveTo(const QString& path);
  void SettingsEdited();
  void TextsEdited();
  void OnPanelCommand(platform::PanelCommand command);
  void MoveMelody(int delta);

  std::unique_ptr<platform::FileSystem> files_;
  gs::studio::Document doc_;
  bool showing_ = false;
  SlideModel* model_;
  QListView* grid_;
  SlidePreview* preview_;
  QComboBox* shape_;
  QTabWidget* pages_;
  QtConfigPanel panel_;
  DemoPump pump_{panel_};
  transitions::Transitions transitions_{pump_};
  settings::EffectDemo demo_{panel_, transitions_};
  QTimer demo_timer_;
  QLineEdit* title_ = nullptr;
  QPlainTextEdit* about_ = nullptr;
  QLineEdit* web_ = nullptr;
  QLineEdit* exit_ = nullptr;
  QComboBox* gradient_ = nullptr;
  QPushButton* colour1_ = nullptr;
  QPushButton* colour2_ = nullptr;
  QPushButton* background_ = nullptr;
  QPushButton* no_background_ = nullptr;
  QListWidget* melodies_ = nullptr;
  QComboBox* fit_ = nullptr;
  QCheckBox* keep_originals_ = nullptr;
  QAction* undo_action_ = nullptr;
  QAction* redo_action_ = nullptr;
  std::unique_ptr<QTemporaryDir> play_dir_;
  int plays_ = 0;
  // The first rows inserted after another change replace the selection;
  // those that follow in the same edit (an undo putting back rows that
  // were not together) join it.
  bool inserting_ = false;
};

}  // namespace gs::qt::studio
