/*
 * Builds the main window and turns what the user does in it into edits of one document. An edit
 * goes to doc_, which calls back DocumentChanged(), and that refreshes the grid, the pages, the
 * preview and the title. While controls are filled from the document, showing_ is true, so that
 * their change signals are not taken for new edits. Saving and playing share RunSave(), which
 * writes on a thread of its own while the window goes on handling events. The effect demo handles
 * events from inside its own steps, so closing has to wait until a running one has stopped.
 */
#include "qt/studio/studio_window.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include "authoring/installed_player.h"
#include "imaging/picture.h"
#include "qt/qt_platform.h"
#include "qt/studio/open_with.h"
#include "studio/editing.h"
#include "qt/studio/slide_model.h"
#include "qt/studio/slide_preview.h"
#include "qt/text.h"
#include "settings/effect_list.h"
#include "settings/settings.h"

namespace gs::qt::studio {
namespace {

// Milliseconds between two ticks of the demo timer.
constexpr int kDemoInterval = 200;

// The payload's background styles 1..8, in the order it numbers them.
constexpr const char* kGradientNames[] = {"Vertical",        "Horizontal",      "Elliptic",      "Rectangular",
                                          "Horizontal mirror", "Vertical mirror", "Centre wedges", "Bow tie"};

// Red is in the lowest byte: 0x000080FF is red 255, green 128, blue 0. The shifts bind tighter
// than the masks.
QColor FromColorRef(std::uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }
// The inverse of FromColorRef(); alpha is dropped and the top byte stays 0.
std::uint32_t ToColorRef(const QColor& c) {
  return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

void ShowColour(QPushButton* button, std::uint32_t colour) {
  QPixmap swatch(32, 16);
  swatch.fill(FromColorRef(colour));
  button->setIcon(QIcon(swatch));
}

// The fitting boxes offered; a box the document holds that is not among
// them is added to the list when shown.
constexpr std::pair<int, int> kFitBoxes[] = {{1280, 720}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {3840, 2160}};

std::vector<std::string> Utf8Paths(const QStringList& paths) {
  std::vector<std::string> out;
  for (const QString& p : paths) out.push_back(p.toStdString());
  return out;
}


}  // namespace

// ------------------------------------------------------------ demo pump

void DemoPump::Sleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Called from inside a demo step, it shows the frame and then runs waiting events, so clicks,
// edits and even a close can arrive while the effect is still on the stack.
void DemoPump::ProcessMessages() {
  panel_.Demo().Present();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::uint64_t DemoPump::ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// ------------------------------------------------------------ window

StudioWindow::StudioWindow(QWidget* parent, gs::studio::ThumbnailDecoder thumbnails)
    : QMainWindow(parent),
      files_(platform::MakeFileSystem()),
      doc_(*files_),
      panel_([this](platform::PanelCommand c) { OnPanelCommand(c); }) {
  // Dialogs are reached through function members, so a caller can put others in their place and
  // drive the window without a person answering.
  choose_save_file = [](QWidget* p, const QString& caption, const QString& dir, const QString& filter) {
    return QFileDialog::getSaveFileName(p, caption, dir, filter);
  };
  choose_open_file = [](QWidget* p, const QString& caption, const QString& dir, const QString& filter) {
    return QFileDialog::getOpenFileName(p, caption, dir, filter);
  };
  choose_player = [](QWidget* p) {
    return QFileDialog::getOpenFileName(
        p, QStringLiteral("Windows player the saver starts with (glimmerset-player.scr)"), QDir::homePath(),
        QStringLiteral("Screen savers (*.scr);;All files (*)"));
  };
  warn = [this](const QString& text) { QMessageBox::warning(this, QStringLiteral("Glimmerset Studio"), text); };
  ask_unsaved = [this] {
    return QMessageBox::warning(this, QStringLiteral("Glimmerset Studio"),
                                QStringLiteral("The saver has unsaved changes. Save them?"),
                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  };

  model_ = new SlideModel(doc_, this, std::move(thumbnails));
  grid_ = new QListView;
  grid_->setViewMode(QListView::IconMode);
  grid_->setModel(model_);
  grid_->setIconSize(QSize(kThumbnailSize, kThumbnailSize));
  grid_->setGridSize(QSize(kThumbnailSize + 24, kThumbnailSize + 36));
  grid_->setResizeMode(QListView::Adjust);
  grid_->setUniformItemSizes(true);
  grid_->setWordWrap(true);
  grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Static items: a drag inside the grid reaches the model as a drop, which
  // becomes an edit, instead of moving icons about freely.
  grid_->setMovement(QListView::Static);
  grid_->setDragDropMode(QAbstractItemView::DragDrop);
  // Drops are delivered to the widget under the pointer that takes them,
  // which is the viewport; the view's own flag does not pass to it.
  grid_->viewport()->setAcceptDrops(true);
  grid_->setDefaultDropAction(Qt::MoveAction);
  grid_->setDropIndicatorShown(true);
  // Room for two columns of cells and a margin: 2 * (128 + 24) + 24 = 328 pixels.
  grid_->setMinimumWidth(2 * (kThumbnailSize + 24) + 24);
  connect(model_, &SlideModel::FilesDropped, this, [this](const QStringList& paths, int row) {
    // After the drop has returned: the refusal box must not run inside it.
    QTimer::singleShot(0, this, [this, paths, row] { AddFiles(paths, row); });
  });
  connect(model_, &SlideModel::RowsDropped, this, [this](const std::vector<int>& rows, int row) {
    // Put off in the same way: the move changes the rows while the view would still be handling
    // its drop.
    QTimer::singleShot(0, this, [this, rows, row] { MoveRows(rows, row); });
  });
  // While a document change is being shown the selection is rebuilt; DocumentChanged() draws the
  // preview once at its end instead.
  connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!showing_) ShowPreview();
  });

  preview_ = new SlidePreview(*files_);
  shape_ = new QComboBox;
  for (const ScreenShape& s : kScreenShapes) shape_->addItem(QString::fromLatin1(s.caption));
  // Connected after the list is filled, so that choosing the first entry does not call SetShape();
  // the list and the preview both start at shape 0.
  connect(shape_, &QComboBox::currentIndexChanged, this, [this](int i) { preview_->SetShape(i); });

  pages_ = new QTabWidget;
  BuildPages();

  auto* right = new QWidget;
  auto* right_column = new QVBoxLayout(right);
  auto* shape_row = new QHBoxLayout;
  shape_row->addWidget(new QLabel(QStringLiteral("Screen &shape:")));
  // The buddy gives the label's Alt key to the list, which a label cannot take itself.
  static_cast<QLabel*>(shape_row->itemAt(0)->widget())->setBuddy(shape_);
  shape_row->addWidget(shape_);
  shape_row->addStretch();
  right_column->addLayout(shape_row);
  right_column->addWidget(preview_, 3);
  right_column->addWidget(pages_, 2);
  auto* split = new QSplitter;
  split->addWidget(grid_);
  split->addWidget(right);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 2);
  setCentralWidget(split);
  // Needs the grid to exist, because the picture keys are attached to it.
  BuildActions();

  // Set only now that the controls exist, since DocumentChanged() writes to the grid and to all
  // the pages.
  doc_.changed = [this](const gs::studio::Change& change) { DocumentChanged(change); };
  doc_.modified_changed = [this](bool) { UpdateTitle(); };
  connect(&demo_timer_, &QTimer::timeout, this, [this] { demo_.Tick(); });
  demo_timer_.start(kDemoInterval);
  demo_.Start();

  // A new saver starts with the Windows player installed with the studio.
  gs::studio::SaveOptions options = doc_.Options();
  // If this leaves the path empty, the first save of a new saver asks for a player in
  // EnsurePlayer().
  options.player = gs::authoring::FindInstalledPlayer(QCoreApplication::applicationFilePath().toStdString());
  doc_.SetOptions(options);
  // Called by hand, as no edit of content has been made yet: a reset fills the pages from the
  // document's starting values and, through ShowOptions(), the saving page too.
  DocumentChanged({gs::studio::Change::What::kReset});
  resize(1180, 760);
}

StudioWindow::~StudioWindow() {
  // The document must not call back into a window that is being taken apart.
  doc_.changed = nullptr;
  doc_.modified_changed = nullptr;
  demo_timer_.stop();
  transitions_.StopRequested = true;
}

// Signals are connected after the lists they belong to are filled, so building the pages makes no
// edits.
void StudioWindow::BuildPages() {
  // The player's own settings controls, without its dialog buttons.
  panel_.SetEffectNames(settings::EffectListNames());
  auto* settings_page = new QWidget;
  auto* settings_column = new QVBoxLayout(settings_page);
  ConfigWidgets& w = panel_.Build(settings_page);
  w.about->hide();
  w.website->hide();
  w.close->hide();
  settings_column->addWidget(&w);
  pages_->addTab(settings_page, QStringLiteral("Settings"));
  // One handler serves these controls, because SettingsEdited() reads the whole panel each time.
  // The test keeps values written by ShowSettings() from coming back as edits.
  auto edited = [this] {
    if (!showing_) SettingsEdited();
  };
  connect(w.seconds, &QSpinBox::valueChanged, this, edited);
  connect(w.order, &QComboBox::currentIndexChanged, this, edited);
  connect(w.mode, &QComboBox::currentIndexChanged, this, edited);
  connect(w.desktop, &QCheckBox::toggled, this, edited);
  connect(w.speed, &QSlider::valueChanged, this, edited);
  connect(w.loop, &QCheckBox::toggled, this, edited);
  connect(w.shuffle, &QCheckBox::toggled, this, edited);
  connect(w.mute, &QCheckBox::toggled, this, edited);
  // This signal also comes when checks are set in code, once for each row changed. While the
  // panel's filling flag is up they are not taken as edits, whatever showing_ says.
  connect(w.effects, &QListWidget::itemChanged, this, [this, edited] {
    if (!panel_.Widgets()->filling) edited();
  });

  // Background.
  auto* back_page = new QWidget;
  auto* back_form = new QFormLayout(back_page);
  gradient_ = new QComboBox;
  for (const char* name : kGradientNames) gradient_->addItem(QString::fromLatin1(name));
  colour1_ = new QPushButton(QStringLiteral("Colour &1..."));
  colour2_ = new QPushButton(QStringLiteral("Colour &2..."));
  background_ = new QPushButton(QStringLiteral("&Picture..."));
  no_background_ = new QPushButton(QStringLiteral("&Gradient instead"));
  back_form->addRow(QStringLiteral("Gradient &style:"), gradient_);
  auto* colours = new QHBoxLayout;
  colours->addWidget(colour1_);
  colours->addWidget(colour2_);
  colours->addStretch();
  back_form->addRow(QStringLiteral("Colours:"), colours);
  auto* picture_row = new QHBoxLayout;
  picture_row->addWidget(background_);
  picture_row->addWidget(no_background_);
  picture_row->addStretch();
  back_form->addRow(QStringLiteral("Background picture:"), picture_row);
  pages_->addTab(back_page, QStringLiteral("Background"));
  connect(gradient_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (showing_ || i < 0) return;
    gs::studio::Defaults d = doc_.GetDefaults();
    // The list counts from 0 and the styles from 1: Elliptic, at index 2, is stored as 3.
    d.gradient_style = i + 1;
    doc_.SetDefaults(d);
  });
  auto pick = [this](bool first) {
    gs::studio::Defaults d = doc_.GetDefaults();
    // A reference into the copy `d`, so one lambda serves both colours. A cancelled dialog gives
    // an invalid colour and the document is left alone.
    std::uint32_t& field = first ? d.color1 : d.color2;
    const QColor c = QColorDialog::getColor(FromColorRef(field), this, QStringLiteral("Gradient colour"));
    if (!c.isValid()) return;
    field = ToColorRef(c);
    doc_.SetDefaults(d);
  };
  connect(colour1_, &QPushButton::clicked, this, [pick] { pick(true); });
  connect(colour2_, &QPushButton::clicked, this, [pick] { pick(false); });
  connect(background_, &QPushButton::clicked, this, [this] {
    const QString path = choose_open_file(this, QStringLiteral("Background picture"), QDir::homePath(),
                                          QStringLiteral("Pictures (*.bmp *.ico *.jpg *.jpeg *.gif *.png)"));
    if (path.isEmpty()) return;
    // A refusal comes back as a value, not as an exception, and is worded by the same function
    // that words a list of them.
    if (auto refusal = doc_.SetBackground(path.toStdString())) warn(QString::fromStdString(gs::studio::RefusalLines({*refusal})));
  });
  // An empty argument takes the background picture away, and the gradient shows again.
  connect(no_background_, &QPushButton::clicked, this, [this] { doc_.SetBackground({}); });

  // Texts.
  auto* texts_page = new QWidget;
  auto* texts_form = new QFormLayout(texts_page);
  title_ = new QLineEdit;
  about_ = new QPlainTextEdit;
  web_ = new QLineEdit;
  exit_ = new QLineEdit;
  texts_form->addRow(QStringLiteral("&Title:"), title_);
  texts_form->addRow(QStringLiteral("&About text:"), about_);
  texts_form->addRow(QStringLiteral("&Web address:"), web_);
  texts_form->addRow(QStringLiteral("&Exit address:"), exit_);
  pages_->addTab(texts_page, QStringLiteral("Texts"));
  // A line edit reports once, on Enter or when the focus leaves, so a half-typed address is not
  // stored. The about box has no such signal and reports each change of its text. Either way
  // TextsEdited() stores all four fields.
  for (QLineEdit* e : {title_, web_, exit_}) connect(e, &QLineEdit::editingFinished, this, [this] { TextsEdited(); });
  connect(about_, &QPlainTextEdit::textChanged, this, [this] {
    if (!showing_) TextsEdited();
  });

  // Melodies.
  auto* melody_page = new QWidget;
  auto* melody_row = new QHBoxLayout(melody_page);
  melodies_ = new QListWidget;
  melodies_->setSelectionMode(QAbstractItemView::SingleSelection);
  melody_row->addWidget(melodies_);
  auto* melody_buttons = new QVBoxLayout;
  auto* add = new QPushButton(QStringLiteral("&Add..."));
  auto* remove = new QPushButton(QStringLiteral("&Remove"));
  auto* up = new QPushButton(QStringLiteral("&Up"));
  auto* down = new QPushButton(QStringLiteral("&Down"));
  for (QPushButton* b : {add, remove, up, down}) melody_buttons->addWidget(b);
  melody_buttons->addStretch();
  melody_row->addLayout(melody_buttons);
  pages_->addTab(melody_page, QStringLiteral("Melodies"));
  connect(add, &QPushButton::clicked, this, [this] {
    const QStringList paths = QFileDialog::getOpenFileNames(this, QStringLiteral("Add melodies"), QDir::homePath(),
                                                            QStringLiteral("Melodies (*.wav *.mp3 *.mid *.midi *.rmi)"));
    if (!paths.isEmpty()) AddFiles(paths);
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    const int row = melodies_->currentRow();
    // The current row is -1 when nothing is chosen.
    if (row < 0 || row >= static_cast<int>(doc_.Melodies().size())) return;
    doc_.Remove(gs::studio::List::kMelodies, {row});
  });
  connect(up, &QPushButton::clicked, this, [this] { MoveMelody(-1); });
  connect(down, &QPushButton::clicked, this, [this] { MoveMelody(1); });

  // Saving: the box pictures are fitted into, or the pictures as they are.
  auto* saving_page = new QWidget;
  auto* saving_form = new QFormLayout(saving_page);
  fit_ = new QComboBox;
  // The size itself is the entry's data: OptionsEdited() reads it back and ShowOptions() searches
  // by it, so the caption is only for show.
  for (const auto& [fw, fh] : kFitBoxes) fit_->addItem(QStringLiteral("%1 x %2").arg(fw).arg(fh), QSize(fw, fh));
  keep_originals_ = new QCheckBox(QStringLiteral("&Keep the pictures as they are"));
  saving_form->addRow(QStringLiteral("&Fit pictures into:"), fit_);
  saving_form->addRow(QString(), keep_originals_);
  auto* note = new QLabel(QStringLiteral(
      "Larger pictures are made smaller to fit, turned upright and converted to sRGB when the saver is saved; "
      "smaller ones are never enlarged."));
  note->setWordWrap(true);
  saving_form->addRow(QString(), note);
  pages_->addTab(saving_page, QStringLiteral("Saving"));
  auto options_edited = [this] {
    if (!showing_) OptionsEdited();
  };
  connect(fit_, &QComboBox::currentIndexChanged, this, options_edited);
  connect(keep_originals_, &QCheckBox::toggled, this, options_edited);
}

// Starts from the document's own options, so the player path, which this page does not show, is
// kept.
void StudioWindow::OptionsEdited() {
  gs::studio::SaveOptions options = doc_.Options();
  const QSize box = fit_->currentData().toSize();
  options.fit_width = box.width();
  options.fit_height = box.height();
  options.keep_originals = keep_originals_->isChecked();
  doc_.SetOptions(options);
  // Called directly so that the fit list is greyed out or freed as soon as the check box changes.
  ShowOptions();
}

void StudioWindow::ShowOptions() {
  // The old value is put back at the end instead of false: DocumentChanged() calls this with
  // showing_ already true and still has work to do under it.
  const bool was_showing = showing_;
  showing_ = true;
  const gs::studio::SaveOptions& options = doc_.Options();
  const QSize box(options.fit_width, options.fit_height);
  int i = fit_->findData(box);
  // A saver with a box of 1600 x 900 is not among the five offered: findData() gives -1, the box
  // is added at index 5 and chosen. A width of 0 adds nothing and the choice stays.
  if (i < 0 && box.width() > 0) {
    fit_->addItem(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height()), box);
    i = fit_->count() - 1;
  }
  if (i >= 0) fit_->setCurrentIndex(i);
  keep_originals_->setChecked(options.keep_originals);
  fit_->setEnabled(!options.keep_originals);
  showing_ = was_showing;
}

void StudioWindow::BuildActions() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  QToolBar* tools = addToolBar(QStringLiteral("Saver"));
  tools->setObjectName(QStringLiteral("saver"));
  // Returns the action so that the toolbar can show the very same one, with a single shortcut and
  // a single enabled state.
  auto action = [this](QMenu* menu, const QString& text, QKeySequence keys, auto handler) {
    auto* a = menu->addAction(text);
    a->setShortcut(keys);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  tools->addAction(action(file, QStringLiteral("&New"), QKeySequence::New, [this] {
    if (!MaybeSave()) return;
    // Read before New() and put back after it, so the next saver starts with the same player
    // whatever New() does to the options.
    const std::string player = doc_.Options().player;
    doc_.New();
    gs::studio::SaveOptions options = doc_.Options();
    options.player = player;
    doc_.SetOptions(options);
    ShowOptions();
  }));
  tools->addAction(action(file, QStringLiteral("&Open..."), QKeySequence::Open, [this] {
    if (!MaybeSave()) return;
    const QString path = choose_open_file(this, QStringLiteral("Open saver"), QDir::homePath(),
                                          QStringLiteral("Screen savers (*.scr);;All files (*)"));
    if (!path.isEmpty()) Open(path);
  }));
  tools->addAction(action(file, QStringLiteral("&Save"), QKeySequence::Save, [this] { Save(); }));
  action(file, QStringLiteral("Save &As..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { SaveAs(); });
  file->addSeparator();
  action(file, QStringLiteral("Add &pictures or melodies..."), QKeySequence(Qt::CTRL | Qt::Key_I), [this] {
    const QStringList paths = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Add pictures, videos or melodies"), QDir::homePath(),
        QStringLiteral("Pictures, videos and melodies (*.bmp *.ico *.wmf *.emf *.jpg *.jpeg *.gif *.png *.avi *.mpeg "
                       "*.mpg *.wav *.mp3 *.mid *.midi *.rmi);;All files (*)"));
    if (!paths.isEmpty()) AddFiles(paths);
  });
  file->addSeparator();
  tools->addSeparator();
  tools->addAction(action(file, QStringLiteral("&Play in a window"), QKeySequence(Qt::Key_F5), [this] { Play(false); }));
  tools->addAction(
      action(file, QStringLiteral("Play &full screen"), QKeySequence(Qt::SHIFT | Qt::Key_F5), [this] { Play(true); }));
  file->addSeparator();
  action(file, QStringLiteral("&Quit"), QKeySequence::Quit, [this] { close(); });

  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  undo_action_ = action(edit, QStringLiteral("&Undo"), QKeySequence::Undo, [this] {
    // Tested again here, because the enabled state is refreshed by a queued call and can lag
    // behind the stack. After the step the stack has moved, so the update can be made at once.
    if (doc_.Undo().CanUndo()) doc_.Undo().Undo();
    UpdateUndoActions();
  });
  redo_action_ = action(edit, QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] {
    if (doc_.Undo().CanRedo()) doc_.Undo().Redo();
    UpdateUndoActions();
  });
  // Replaces the one shortcut given above with two, so both customary keys for redo work.
  redo_action_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  connect(edit, &QMenu::aboutToShow, this, [this] { UpdateUndoActions(); });
  edit->addSeparator();
  // The grid's own keys: they act on the selected pictures.
  auto grid_action = [this, edit](const QString& text, QKeySequence keys, auto handler) {
    auto* a = new QAction(text, grid_);
    a->setShortcut(keys);
    // The keys work only while the grid or a child of it has the focus. With a wider context,
    // Delete pressed in a text field could remove pictures.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grid_->addAction(a);
    edit->addAction(a);
    connect(a, &QAction::triggered, this, handler);
  };
  grid_action(QStringLiteral("&Remove"), QKeySequence(Qt::Key_Delete), [this] { RemoveSelected(); });
  grid_action(QStringLiteral("Move &up"), QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { MoveSelected(-1); });
  grid_action(QStringLiteral("Move &down"), QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { MoveSelected(1); });
}

// ------------------------------------------------------------ showing

void StudioWindow::DocumentChanged(const gs::studio::Change& change) {
  using What = gs::studio::Change::What;
  // The selection is kept by the items' ids: rows move under it.
  std::vector<std::uint64_t> selected;
  // Read before model_->Changed(), while the selected rows still match the old list.
  for (int row : SelectedRows()) selected.push_back(model_->Pictures()[static_cast<std::size_t>(row)]->id);
  showing_ = true;
  model_->Changed(change);
  const bool pictures = change.list == gs::studio::List::kPictures;
  std::vector<int> rows;
  if (change.what == What::kInserted && pictures) {
    // Files added together can arrive as several inserts in one turn of the event loop. The first
    // selects only its own rows; later ones keep what is selected and add theirs, so in the end
    // the whole batch is selected.
    if (inserting_)
      for (std::uint64_t id : selected)
        if (int row = model_->RowOf(id); row >= 0) rows.push_back(row);
    for (int i = 0; i < change.count; ++i) rows.push_back(change.first + i);
    std::sort(rows.begin(), rows.end());
  } else if (change.what == What::kReset) {
    // A new or opened document starts with its first picture selected, so the preview has
    // something to show.
    if (!model_->Pictures().empty()) rows.push_back(0);
  } else {
    // Pictures still listed stay selected at their new rows. If all the selected ones are gone,
    // the row at change.first is taken, or the last one: removing rows 3 and 4 of five leaves
    // three, and min(3, 2) selects row 2.
    for (std::uint64_t id : selected)
      if (int row = model_->RowOf(id); row >= 0) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    // The picture that took the place of the first one removed.
    if (rows.empty() && !selected.empty() && change.what == What::kRemoved && pictures &&
        !model_->Pictures().empty())
      rows.push_back(std::min(change.first, model_->rowCount() - 1));
  }
  // An inserted melody leaves the selection in the grid as it is.
  if (change.what != What::kInserted || pictures) SelectRows(rows);
  if (pictures && change.what == What::kInserted) {
    // Queued once, by the first insert of a batch; it runs when control is back in the event loop,
    // and that ends the batch.
    if (!inserting_) QTimer::singleShot(0, this, [this] { inserting_ = false; });
    inserting_ = true;
  } else {
    inserting_ = false;
  }
  ShowSettings();
  // Save options are written again only on a reset; edits of them are shown by the code that makes
  // them.
  if (change.what == What::kReset) ShowOptions();
  showing_ = false;
  // SelectRows() skipped its own preview while showing_ was set. Here the selection and the
  // settings are both current, and one drawing is enough.
  ShowPreview();
  UpdateTitle();
  // A change is notified from inside an undo or redo, before the stack has
  // moved: the actions follow once it has.
  QTimer::singleShot(0, this, [this] { UpdateUndoActions(); });
}

void StudioWindow::UpdateUndoActions() {
  const gs::studio::UndoStack& undo = doc_.Undo();
  undo_action_->setEnabled(undo.CanUndo());
  redo_action_->setEnabled(undo.CanRedo());
  undo_action_->setText(undo.CanUndo() ? QStringLiteral("&Undo %1").arg(QString::fromStdString(undo.UndoText()))
                                       : QStringLiteral("&Undo"));
  redo_action_->setText(undo.CanRedo() ? QStringLiteral("&Redo %1").arg(QString::fromStdString(undo.RedoText()))
                                       : QStringLiteral("&Redo"));
}

// Writes the document's values into the controls, whose change signals fire during the call; a
// caller that sets showing_ keeps them from being read back as edits.
void StudioWindow::ShowSettings() {
  const gs::studio::Defaults& d = doc_.GetDefaults();
  try {
    settings::FillPanel(panel_, d.show);
  } catch (const std::exception&) {
    // An effect list naming effects outside the list (only another
    // program writes one): shown as none checked until the author picks.
    std::vector<bool> none(settings::kEffectListSize, false);
    panel_.SetEffectChecks(none);
  }
  auto set_text = [](QLineEdit* e, const std::string& bytes) {
    const QString t = FromWindows1252(bytes);
    // Setting a text moves the cursor to the end, so equal text is left alone.
    if (e->text() != t) e->setText(t);
  };
  const gs::studio::Texts& texts = doc_.GetTexts();
  set_text(title_, texts.title);
  set_text(web_, texts.web_address);
  set_text(exit_, texts.exit_address);
  const QString about = FromWindows1252(texts.about);
  // This matters most here: each key typed in the about box goes to the document and comes back
  // through this function, and an unconditional write would throw the cursor to another place in
  // mid-word.
  if (about_->toPlainText() != about) about_->setPlainText(about);
  const int style = d.gradient_style;
  // Styles 1 to 8 show as entries 0 to 7. Another number, such as 0 or 9, shows the first entry,
  // and the document keeps its value as long as the list is not touched.
  gradient_->setCurrentIndex(style >= 1 && style <= 8 ? style - 1 : 0);
  ShowColour(colour1_, d.color1);
  ShowColour(colour2_, d.color2);
  const gs::studio::ItemPtr& background = doc_.Background();
  gradient_->setEnabled(!background);
  no_background_->setEnabled(bool(background));
  background_->setText(background ? QString::fromStdString(background->name) + QStringLiteral("...")
                                  : QStringLiteral("&Picture..."));
  // The list is rebuilt from nothing, and the choice is kept by row number, not by melody;
  // MoveMelody() therefore sets the row again after a move.
  const int melody = melodies_->currentRow();
  melodies_->clear();
  for (const gs::studio::ItemPtr& m : doc_.Melodies()) melodies_->addItem(QString::fromStdString(m->name));
  if (melody >= 0 && melody < melodies_->count()) melodies_->setCurrentRow(melody);
}

void StudioWindow::ShowPreview() {
  const std::vector<int> rows = SelectedRows();
  const QModelIndex current = grid_->currentIndex();
  // The current item need not be selected, as after a Ctrl-click that takes it out of the
  // selection. Then the first selected row is shown, and with none selected the background alone.
  int index = current.isValid() && grid_->selectionModel()->isSelected(current) ? current.row() : -1;
  if (index < 0 && !rows.empty()) index = rows.front();
  const std::vector<gs::studio::ItemPtr>& pictures = model_->Pictures();
  preview_->SetSlide(doc_.GetDefaults(),
                     index >= 0 && index < static_cast<int>(pictures.size()) ? pictures[static_cast<std::size_t>(index)]
                                                                             : nullptr,
                     doc_.Background());
}

void StudioWindow::UpdateTitle() {
  const QString path = FilePath();
  const QString name = path.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path).fileName();
  // Qt shows an asterisk in place of [*] while the window is marked as modified, and nothing
  // otherwise.
  setWindowTitle(name + QStringLiteral("[*] - Glimmerset Studio"));
  setWindowFilePath(path);
  setWindowModified(doc_.IsModified());
}

std::vector<int> StudioWindow::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& i : grid_->selectionModel()->selectedIndexes()) rows.push_back(i.row());
  // The selection model promises no order, while callers use the first row as the topmost one.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void StudioWindow::SelectRows(const std::vector<int>& rows) {
  // Collected first and applied in one call, so the selection changes in one step and not row by
  // row.
  QItemSelection selection;
  for (int r : rows) {
    if (r >= 0 && r < model_->rowCount()) selection.select(model_->index(r), model_->index(r));
  }
  grid_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  // NoUpdate moves only the current item, from which keyboard movement starts, and leaves the
  // selection just made untouched.
  if (!rows.empty() && rows.front() < model_->rowCount())
    grid_->selectionModel()->setCurrentIndex(model_->index(rows.front()), QItemSelectionModel::NoUpdate);
  if (!showing_) ShowPreview();
}

// ------------------------------------------------------------ edits

void StudioWindow::AddFiles(const QStringList& paths, int row) {
  // Ends a batch that may still be open, so these files are selected without those added just
  // before.
  inserting_ = false;
  try {
    // Refusals come back as text and a failure as a DocumentError; both end in the same warning.
    const std::string not_added = gs::studio::AddFiles(doc_, Utf8Paths(paths), row);
    if (!not_added.empty()) warn(QString::fromStdString(not_added));
  } catch (const gs::studio::DocumentError& e) {
    warn(QString::fromUtf8(e.what()));
  }
}

void StudioWindow::RemoveSelected() {
  const std::vector<int> rows = SelectedRows();
  if (!rows.empty()) doc_.Remove(gs::studio::List::kPictures, rows);
}

void StudioWindow::MoveSelected(int delta) { gs::studio::StepPictures(doc_, SelectedRows(), delta); }

void StudioWindow::MoveRows(std::vector<int> rows, int row) {
  // Ids come back instead of rows, because the rows have changed by then. The model has already
  // followed the move, so RowOf() gives the new places.
  const std::vector<std::uint64_t> moved = gs::studio::MovePicturesBefore(doc_, std::move(rows), row);
  if (moved.empty()) return;
  // The pictures dragged are the selection where they land.
  std::vector<int> selection;
  for (std::uint64_t id : moved) selection.push_back(model_->RowOf(id));
  std::sort(selection.begin(), selection.end());
  SelectRows(selection);
}

void StudioWindow::MoveMelody(int delta) {
  const int row = melodies_->currentRow();
  // The first melody moved up gives 0 - 1 = -1, and the last moved down gives the list's size;
  // both are ignored.
  const int to = row + delta;
  if (row < 0 || to < 0 || to >= static_cast<int>(doc_.Melodies().size())) return;
  doc_.Step(gs::studio::List::kMelodies, {row}, delta);
  // ShowSettings() has kept the old row chosen, so the choice is moved along with the melody.
  melodies_->setCurrentRow(to);
}

void StudioWindow::SettingsEdited() {
  try {
    // The panel holds only the show's settings; working on a copy of the defaults keeps the
    // gradient and its colours.
    gs::studio::Defaults d = doc_.GetDefaults();
    d.show = settings::SettingsFromPanel(panel_);
    doc_.SetDefaults(d);
  } catch (const gs::studio::DocumentError& e) {
    warn(QString::fromUtf8(e.what()));
    ShowSettings();
  }
}

void StudioWindow::TextsEdited() {
  if (showing_) return;
  gs::studio::Texts t;
  // The saver's texts are Windows-1252 bytes, not UTF-8, so they are converted here and back in
  // ShowSettings().
  t.title = ToWindows1252(title_->text());
  t.about = ToWindows1252(about_->toPlainText());
  t.web_address = ToWindows1252(web_->text());
  t.exit_address = ToWindows1252(exit_->text());
  try {
    doc_.SetTexts(t);
  } catch (const gs::studio::DocumentError& e) {
    // Too long for the saver: the field goes back to what the saver holds.
    warn(QString::fromUtf8(e.what()));
    // Writing the about box emits textChanged, which would otherwise lead straight back into this
    // function.
    showing_ = true;
    ShowSettings();
    showing_ = false;
  }
}

void StudioWindow::OnPanelCommand(platform::PanelCommand command) {
  switch (command) {
    case platform::PanelCommand::EffectsClick:
      demo_.Click();
      break;
    case platform::PanelCommand::SelectAll:
    case platform::PanelCommand::SelectNone:
      // The comparison gives the value for the whole list: true for SelectAll, false for
      // SelectNone. The change is then stored with one explicit call.
      panel_.SetEffectChecks(std::vector<bool>(settings::kEffectListSize, command == platform::PanelCommand::SelectAll));
      SettingsEdited();
      break;
    default:
      // The dialog's own buttons (About, Website, Close) are not shown here.
      break;
  }
}

// ------------------------------------------------------------ files

void StudioWindow::OpenArguments(const QStringList& arguments) {
  const gs::studio::OpenPlan plan = gs::studio::PlanOpen(Utf8Paths(LocalPaths(arguments)));
  // The saver goes first, because opening replaces the document and would drop files added before
  // it. If it fails, the other files are not added to whatever document was there.
  if (!plan.saver.empty() && !Open(QString::fromStdString(plan.saver))) return;
  if (plan.others.empty()) return;
  QStringList others;
  for (const std::string& path : plan.others) others << QString::fromStdString(path);
  AddFiles(others);
}

bool StudioWindow::Open(const QString& path) {
  try {
    // The path is made absolute, so a later save goes to the same file even if the working
    // directory has changed. Unsaved changes are not asked about here; the menu action does that
    // before it calls this.
    doc_.Open(QFileInfo(path).absoluteFilePath().toStdString());
    return true;
  } catch (const std::exception& e) {
    warn(QStringLiteral("%1 cannot be opened: %2")
             .arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what())));
    return false;
  }
}

bool StudioWindow::Save() { return doc_.Path().empty() ? SaveAs() : SaveTo(FilePath()); }

bool StudioWindow::SaveAs() {
  const QString current = FilePath();
  QString dir = current;
  // Only a document without a file gets a suggested name, made from its title; otherwise the
  // dialog starts at the present file.
  if (current.isEmpty()) {
    const std::string& title = doc_.GetTexts().title;
    const QString name = title.empty() ? QStringLiteral("Untitled.scr")
                                       : QString::fromStdString(SafeFileName(title)) + ".scr";
    dir = QDir(QDir::homePath()).filePath(name);
  }
  QString path = choose_save_file(this, QStringLiteral("Save saver"), dir, QStringLiteral("Screen savers (*.scr)"));
  if (path.isEmpty()) return false;
  // Only a name with no suffix is extended: "show" becomes "show.scr", while "show.v2" already has
  // one and stays.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".scr");
  return SaveTo(path);
}

// The player is settled before anything is written; cancelling that choice counts as not saved.
bool StudioWindow::SaveTo(const QString& path) { return EnsurePlayer() && RunSave(path, true); }

bool StudioWindow::EnsurePlayer() {
  // The question is put only for a document with neither a player nor a file of its own.
  if (!doc_.Options().player.empty() || !doc_.Path().empty()) return true;
  const QString player = choose_player(this);
  if (player.isEmpty()) return false;
  gs::studio::SaveOptions options = doc_.Options();
  options.player = player.toStdString();
  doc_.SetOptions(options);
  return true;
}

// With `finish` false the file is written but FinishSave() is left out, so the document does not
// take the new file as its own. Returns false on a refusal, a failure or a cancel.
bool StudioWindow::RunSave(const QString& path, bool finish) {
  std::unique_ptr<gs::studio::SaveJob> job;
  try {
    job = doc_.BeginSave(path.toStdString());
  } catch (const gs::studio::DocumentError& e) {
    warn(QStringLiteral("%1 was not saved: %2").arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what())));
    return false;
  }
  QProgressDialog progress(QStringLiteral("Saving %1...").arg(QFileInfo(path).fileName()), QStringLiteral("Cancel"), 0,
                           100, this);
  progress.setWindowModality(Qt::WindowModal);
  // A save that takes less than half a second shows no dialog.
  progress.setMinimumDuration(500);
  // Left on, these would let the dialog hide and reset itself on reaching its maximum; here it
  // stays until this function returns.
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  // The file is written on a thread of its own; the window stays drawn
  // and its Cancel answers, while the modal dialog keeps edits out.
  std::atomic<int> percent{0};
  std::atomic<bool> done{false};
  // Not atomic, and it need not be: the writer sets it before it ends, and it is read only after
  // join().
  std::exception_ptr failure;
  gs::studio::SaveJob& j = *job;
  // Called once before the writer starts, so a cancel made here reaches the job before Run() does.
  if (watch_save) watch_save(progress);
  if (progress.wasCanceled()) j.Cancel();
  // The thread works on this function's locals by reference, so there must be no return between
  // here and join().
  std::thread writer([&] {
    try {
      j.Run([&](const gs::studio::SaveStatus& status) { percent = gs::studio::Percent(status); });
    } catch (...) {
      // An exception that leaves a thread's function ends the program. It is carried over and
      // thrown again on the window's thread.
      failure = std::current_exception();
    }
    done = true;
  });
  while (!done) {
    // Held at 99 until the writer has ended, even when the last status already says 100.
    progress.setValue(std::clamp(percent.load(), 0, 99));
    if (watch_save) watch_save(progress);
    // May be called many times: the loop goes on until the writer itself has stopped, not when
    // Cancel is pressed.
    if (progress.wasCanceled()) j.Cancel();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // processEvents() returns at once when nothing is waiting; without the pause the loop would
    // keep a processor core busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  writer.join();
  progress.setValue(100);
  try {
    if (failure) std::rethrow_exception(failure);
    // Runs on the window's thread once the writer has ended, as it changes the document. It is
    // inside the try so that its errors are reported like those of the writing.
    if (finish) doc_.FinishSave(j);
  } catch (const gs::studio::SaveCancelled&) {
    // No message, since the user asked for it; false still keeps a waiting close or open from
    // going on.
    return false;
  } catch (const std::exception& e) {
    warn(QStringLiteral("%1 was not saved: %2").arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what())));
    return false;
  }
  return true;
}

// True means the document may be replaced or closed. A save that fails or is cancelled gives
// false, so the work stays open.
bool StudioWindow::MaybeSave() {
  if (!doc_.IsModified()) return true;
  switch (ask_unsaved()) {
    case QMessageBox::Save:
      return Save();
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

void StudioWindow::closeEvent(QCloseEvent* event) {
  // A demo step is on the stack: let it stop before the window goes.
  if (transitions_.InTransition) {
    // The event came through the demo's own event handling, so the effect cannot unwind before
    // this returns. The close is refused for now and tried again 50 milliseconds later, as often
    // as needed.
    transitions_.StopRequested = true;
    event->ignore();
    QTimer::singleShot(50, this, &QWidget::close);
    return;
  }
  if (!MaybeSave()) {
    event->ignore();
    return;
  }
  // No further demo step may start once the close is accepted.
  demo_timer_.stop();
  event->accept();
}

// ------------------------------------------------------------ play

QString StudioWindow::PlayerProgram() const {
  // The player beside the studio wins over one on the PATH; the result is empty when neither is
  // found.
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("glimmerset-player"));
  if (QFileInfo(beside).isExecutable()) return beside;
  return QStandardPaths::findExecutable(QStringLiteral("glimmerset-player"));
}

void StudioWindow::Play(bool full_screen) {
  const QString player = PlayerProgram();
  if (player.isEmpty()) {
    warn(QStringLiteral("The player glimmerset-player is not installed beside the studio or on the PATH."));
    return;
  }
  // A private folder of this run: only the user reads the shows written
  // there, and they go when the studio ends.
  if (!play_dir_) {
    // Qt replaces the XXXXXX with characters that make the name unique.
    play_dir_ = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("glimmerset-studio-XXXXXX")));
    if (!play_dir_->isValid()) {
      // Cleared so that the next attempt tries again; a folder object left here would be taken for
      // a working one.
      play_dir_.reset();
      warn(QStringLiteral("No temporary folder for the show can be made."));
      return;
    }
  }
  // A new number each time, so a show still playing keeps its file while the next is written.
  const QString file = QDir(play_dir_->path()).filePath(QStringLiteral("show-%1.scr").arg(++plays_));
  // The Linux player reads the payload alone: without a Windows player
  // installed, the private copy starts with nothing in front of it.
  const gs::studio::SaveOptions options = doc_.Options();
  // The same condition on which EnsurePlayer() asks for a player; playing makes do with an empty
  // file instead of asking.
  const bool stand_in = options.player.empty() && doc_.Path().empty();
  if (stand_in) {
    const QString front = QDir(play_dir_->path()).filePath(QStringLiteral("empty-front"));
    QFile empty(front);
    // Opening for writing creates the file, or empties it if an earlier run left one; nothing is
    // written to it.
    if (!empty.open(QIODevice::WriteOnly)) {
      warn(QStringLiteral("The show cannot be played: %1").arg(empty.errorString()));
      return;
    }
    empty.close();
    gs::studio::SaveOptions with = options;
    with.player = front.toStdString();
    doc_.SetOptions(with);
  }
  // Written as a save is, but the document stays what it was.
  const bool written = RunSave(file, false);
  // Put back before the result is looked at. Otherwise a failed or cancelled run would leave the
  // empty file as the player, and the next real save would use it without asking.
  if (stand_in) doc_.SetOptions(options);
  if (!written) return;
  QStringList arguments;
  // Without this argument the player is left to run full screen.
  if (!full_screen) arguments << QStringLiteral("--window");
  arguments << file;
  // The player runs as a process of its own: the studio neither waits for it nor hears how it
  // ends, only whether it started.
  if (!QProcess::startDetached(player, arguments))
    warn(QStringLiteral("%1 could not be started.").arg(QDir::toNativeSeparators(player)));
}

}  // namespace gs::qt::studio
