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
#include <QUndoCommand>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <thread>

#include "imaging/picture.h"
#include "qt/qt_platform.h"
#include "qt/studio/slide_model.h"
#include "qt/studio/slide_preview.h"
#include "qt/text.h"
#include "settings/effect_list.h"
#include "settings/settings.h"

namespace gs::qt::studio {
namespace {

constexpr int kDemoInterval = 200;

// The payload's background styles 1..8, in the order it numbers them.
constexpr const char* kGradientNames[] = {"Vertical",        "Horizontal",      "Elliptic",      "Rectangular",
                                          "Horizontal mirror", "Vertical mirror", "Centre wedges", "Bow tie"};

QColor FromColorRef(std::uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }
std::uint32_t ToColorRef(const QColor& c) {
  return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

void ShowColour(QPushButton* button, std::uint32_t colour) {
  QPixmap swatch(32, 16);
  swatch.fill(FromColorRef(colour));
  button->setIcon(QIcon(swatch));
}

// Moves `rows` (sorted, distinct) of `items` before `row`, keeping their order.
template <typename T>
std::vector<int> MoveItems(std::vector<T>& items, const std::vector<int>& rows, int row) {
  const int n = static_cast<int>(items.size());
  if (row < 0 || row > n) row = n;
  std::vector<T> moved;
  std::vector<T> rest;
  int before = 0;
  for (int i = 0; i < n; ++i) {
    if (std::binary_search(rows.begin(), rows.end(), i)) {
      moved.push_back(items[static_cast<std::size_t>(i)]);
      if (i < row) ++before;
    } else {
      rest.push_back(items[static_cast<std::size_t>(i)]);
    }
  }
  const int at = row - before;
  rest.insert(rest.begin() + at, moved.begin(), moved.end());
  items = std::move(rest);
  std::vector<int> selection;
  for (int i = 0; i < static_cast<int>(moved.size()); ++i) selection.push_back(at + i);
  return selection;
}

}  // namespace

// One edit of the draft: the state before and after, with the selection
// that goes with each.
class DraftEdit : public QUndoCommand {
 public:
  DraftEdit(StudioWindow& window, const QString& text, Draft before, std::vector<int> before_selection, Draft after,
            std::vector<int> after_selection)
      : QUndoCommand(text),
        window_(window),
        before_(std::move(before)),
        after_(std::move(after)),
        before_selection_(std::move(before_selection)),
        after_selection_(std::move(after_selection)) {}
  void undo() override { window_.Show(before_, before_selection_); }
  void redo() override { window_.Show(after_, after_selection_); }

 private:
  StudioWindow& window_;
  Draft before_, after_;
  std::vector<int> before_selection_, after_selection_;
};

// ------------------------------------------------------------ demo pump

void DemoPump::Sleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void DemoPump::ProcessMessages() {
  panel_.Demo().Present();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::uint64_t DemoPump::ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// ------------------------------------------------------------ window

StudioWindow::StudioWindow(QWidget* parent)
    : QMainWindow(parent), panel_([this](platform::PanelCommand c) { OnPanelCommand(c); }) {
  choose_save_file = [](QWidget* p, const QString& caption, const QString& dir, const QString& filter) {
    return QFileDialog::getSaveFileName(p, caption, dir, filter);
  };
  choose_open_file = [](QWidget* p, const QString& caption, const QString& dir, const QString& filter) {
    return QFileDialog::getOpenFileName(p, caption, dir, filter);
  };
  warn = [this](const QString& text) { QMessageBox::warning(this, QStringLiteral("Glimmerset Studio"), text); };
  ask_unsaved = [this] {
    return QMessageBox::warning(this, QStringLiteral("Glimmerset Studio"),
                                QStringLiteral("The saver has unsaved changes. Save them?"),
                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  };

  model_ = new SlideModel(this);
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
  grid_->setDefaultDropAction(Qt::MoveAction);
  grid_->setDropIndicatorShown(true);
  grid_->setMinimumWidth(2 * (kThumbnailSize + 24) + 24);
  connect(model_, &SlideModel::FilesDropped, this, [this](const QStringList& paths, int row) {
    // After the drop has returned: the refusal box must not run inside it.
    QTimer::singleShot(0, this, [this, paths, row] { AddFiles(paths, row); });
  });
  connect(model_, &SlideModel::RowsDropped, this, [this](const std::vector<int>& rows, int row) {
    QTimer::singleShot(0, this, [this, rows, row] { MoveRows(rows, row); });
  });
  connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!showing_) ShowPreview();
  });

  preview_ = new SlidePreview;
  shape_ = new QComboBox;
  for (const ScreenShape& s : kScreenShapes) shape_->addItem(QString::fromLatin1(s.caption));
  connect(shape_, &QComboBox::currentIndexChanged, this, [this](int i) { preview_->SetShape(i); });

  pages_ = new QTabWidget;
  BuildPages();

  auto* right = new QWidget;
  auto* right_column = new QVBoxLayout(right);
  auto* shape_row = new QHBoxLayout;
  shape_row->addWidget(new QLabel(QStringLiteral("Screen &shape:")));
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
  BuildActions();

  connect(&undo_, &QUndoStack::cleanChanged, this, [this] { UpdateTitle(); });
  connect(&demo_timer_, &QTimer::timeout, this, [this] { demo_.Tick(); });
  demo_timer_.start(kDemoInterval);
  demo_.Start();

  Show(NewDraft(), {});
  resize(1180, 760);
}

StudioWindow::~StudioWindow() {
  demo_timer_.stop();
  transitions_.StopRequested = true;
}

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
    Draft d = draft_;
    d.defaults.GradientStyle = i + 1;
    Edit(QStringLiteral("Gradient style"), d, SelectedRows());
  });
  auto pick = [this](bool first) {
    std::uint32_t& field = first ? draft_.defaults.BackColor1 : draft_.defaults.BackColor2;
    const QColor c = QColorDialog::getColor(FromColorRef(field), this, QStringLiteral("Gradient colour"));
    if (!c.isValid()) return;
    Draft d = draft_;
    (first ? d.defaults.BackColor1 : d.defaults.BackColor2) = ToColorRef(c);
    Edit(QStringLiteral("Gradient colour"), d, SelectedRows());
  };
  connect(colour1_, &QPushButton::clicked, this, [pick] { pick(true); });
  connect(colour2_, &QPushButton::clicked, this, [pick] { pick(false); });
  connect(background_, &QPushButton::clicked, this, [this] {
    const QString path = choose_open_file(this, QStringLiteral("Background picture"), QDir::homePath(),
                                          QStringLiteral("Pictures (*.bmp *.ico *.jpg *.jpeg *.gif *.png)"));
    if (path.isEmpty()) return;
    QString refusal;
    FileRef file = ReadStoredFile(path, &refusal);
    if (file && !imaging::IsPictureExtension(file->ext)) {
      file = nullptr;
      refusal = QStringLiteral("not a picture the player can draw as background");
    }
    if (!file) {
      warn(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), refusal));
      return;
    }
    Draft d = draft_;
    d.background = file;
    Edit(QStringLiteral("Background picture"), d, SelectedRows());
  });
  connect(no_background_, &QPushButton::clicked, this, [this] {
    Draft d = draft_;
    d.background = nullptr;
    Edit(QStringLiteral("Gradient background"), d, SelectedRows());
  });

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
    if (row < 0 || row >= static_cast<int>(draft_.melodies.size())) return;
    Draft d = draft_;
    d.melodies.erase(d.melodies.begin() + row);
    Edit(QStringLiteral("Remove melody"), d, SelectedRows());
  });
  connect(up, &QPushButton::clicked, this, [this] { MoveMelody(-1); });
  connect(down, &QPushButton::clicked, this, [this] { MoveMelody(1); });
}

void StudioWindow::BuildActions() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  QToolBar* tools = addToolBar(QStringLiteral("Saver"));
  tools->setObjectName(QStringLiteral("saver"));
  auto action = [this](QMenu* menu, const QString& text, QKeySequence keys, auto handler) {
    auto* a = menu->addAction(text);
    a->setShortcut(keys);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  tools->addAction(action(file, QStringLiteral("&New"), QKeySequence::New, [this] {
    if (!MaybeSave()) return;
    undo_.clear();
    path_.clear();
    Show(NewDraft(), {});
    UpdateTitle();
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
  QAction* undo = undo_.createUndoAction(this, QStringLiteral("&Undo"));
  undo->setShortcut(QKeySequence::Undo);
  QAction* redo = undo_.createRedoAction(this, QStringLiteral("&Redo"));
  redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  edit->addAction(undo);
  edit->addAction(redo);
  edit->addSeparator();
  // The grid's own keys: they act on the selected pictures.
  auto grid_action = [this, edit](const QString& text, QKeySequence keys, auto handler) {
    auto* a = new QAction(text, grid_);
    a->setShortcut(keys);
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

void StudioWindow::Show(const Draft& draft, const std::vector<int>& selection) {
  showing_ = true;
  const bool pictures_changed = draft.pictures != draft_.pictures || model_->rowCount() != int(draft.pictures.size());
  draft_ = draft;
  if (pictures_changed) model_->SetPictures(draft_.pictures);
  ShowSettings();
  SelectRows(selection);
  showing_ = false;
  ShowPreview();
  UpdateTitle();
}

void StudioWindow::ShowSettings() {
  try {
    settings::FillPanel(panel_, settings::DefaultsFromPayload(draft_.defaults, draft_.strings));
  } catch (const std::exception&) {
    // An effect list naming effects outside the list (only another
    // program writes one): shown as none checked until the author picks.
    std::vector<bool> none(settings::kEffectListSize, false);
    panel_.SetEffectChecks(none);
  }
  auto set_text = [](QLineEdit* e, const std::string& bytes) {
    const QString t = FromWindows1252(bytes);
    if (e->text() != t) e->setText(t);
  };
  set_text(title_, draft_.strings[payload::kTitle]);
  set_text(web_, draft_.strings[payload::kWebAddress]);
  set_text(exit_, draft_.strings[payload::kExitAddress]);
  const QString about = FromWindows1252(draft_.strings[payload::kAboutText]);
  if (about_->toPlainText() != about) about_->setPlainText(about);
  const int style = draft_.defaults.GradientStyle;
  gradient_->setCurrentIndex(style >= 1 && style <= 8 ? style - 1 : 0);
  ShowColour(colour1_, draft_.defaults.BackColor1);
  ShowColour(colour2_, draft_.defaults.BackColor2);
  gradient_->setEnabled(!draft_.background);
  no_background_->setEnabled(bool(draft_.background));
  background_->setText(draft_.background ? draft_.background->name + QStringLiteral("...")
                                         : QStringLiteral("&Picture..."));
  const int melody = melodies_->currentRow();
  melodies_->clear();
  for (const FileRef& m : draft_.melodies) melodies_->addItem(m->name);
  if (melody >= 0 && melody < melodies_->count()) melodies_->setCurrentRow(melody);
}

void StudioWindow::ShowPreview() {
  const std::vector<int> rows = SelectedRows();
  const QModelIndex current = grid_->currentIndex();
  int index = current.isValid() && grid_->selectionModel()->isSelected(current) ? current.row() : -1;
  if (index < 0 && !rows.empty()) index = rows.front();
  preview_->SetSlide(draft_, index);
}

void StudioWindow::UpdateTitle() {
  const QString name = path_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path_).fileName();
  setWindowTitle(name + QStringLiteral("[*] - Glimmerset Studio"));
  setWindowFilePath(path_);
  setWindowModified(!undo_.isClean());
}

std::vector<int> StudioWindow::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& i : grid_->selectionModel()->selectedIndexes()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void StudioWindow::SelectRows(const std::vector<int>& rows) {
  QItemSelection selection;
  for (int r : rows) {
    if (r >= 0 && r < model_->rowCount()) selection.select(model_->index(r), model_->index(r));
  }
  grid_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  if (!rows.empty() && rows.front() < model_->rowCount())
    grid_->selectionModel()->setCurrentIndex(model_->index(rows.front()), QItemSelectionModel::NoUpdate);
  if (!showing_) ShowPreview();
}

// ------------------------------------------------------------ edits

void StudioWindow::Edit(const QString& what, Draft after, const std::vector<int>& selection) {
  if (after == draft_) return;
  undo_.push(new DraftEdit(*this, what, draft_, SelectedRows(), std::move(after), selection));
}

void StudioWindow::AddFiles(const QStringList& paths, int row) {
  Draft d = draft_;
  const int n = static_cast<int>(d.pictures.size());
  int at = row < 0 || row > n ? n : row;
  std::vector<int> added;
  QStringList refusals;
  for (const QString& path : paths) {
    if (KindOf(path) == FileKind::Saver) {
      refusals << QStringLiteral("%1: a saver is opened, not added (File, Open)").arg(QDir::toNativeSeparators(path));
      continue;
    }
    QString reason;
    const FileRef file = ReadStoredFile(path, &reason);
    if (!file) {
      refusals << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
      continue;
    }
    if (KindOf(path) == FileKind::Melody) {
      d.melodies.push_back(file);
    } else {
      d.pictures.insert(d.pictures.begin() + at, file);
      added.push_back(at++);
    }
  }
  const int count = static_cast<int>(paths.size() - refusals.size());
  if (count > 0) Edit(count == 1 ? QStringLiteral("Add file") : QStringLiteral("Add %1 files").arg(count), d, added);
  if (!refusals.isEmpty())
    warn(QStringLiteral("These files were not added:\n\n") + refusals.join(QLatin1Char('\n')));
}

void StudioWindow::RemoveSelected() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  Draft d = draft_;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) d.pictures.erase(d.pictures.begin() + *it);
  // The picture that took the place of the first one removed.
  std::vector<int> next;
  if (!d.pictures.empty()) next.push_back(std::min(rows.front(), static_cast<int>(d.pictures.size()) - 1));
  Edit(rows.size() == 1 ? QStringLiteral("Remove picture") : QStringLiteral("Remove %1 pictures").arg(rows.size()), d,
       next);
}

void StudioWindow::MoveSelected(int delta) {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  const int n = static_cast<int>(draft_.pictures.size());
  // The selection moves as one block past its neighbour; at an end it stays.
  if (delta < 0 && rows.front() == 0) return;
  if (delta > 0 && rows.back() == n - 1) return;
  Draft d = draft_;
  std::vector<int> selection;
  if (delta < 0) {
    for (int r : rows) std::swap(d.pictures[static_cast<std::size_t>(r)], d.pictures[static_cast<std::size_t>(r - 1)]);
    for (int r : rows) selection.push_back(r - 1);
  } else {
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
      std::swap(d.pictures[static_cast<std::size_t>(*it)], d.pictures[static_cast<std::size_t>(*it + 1)]);
    for (int r : rows) selection.push_back(r + 1);
  }
  Edit(QStringLiteral("Move pictures"), d, selection);
}

void StudioWindow::MoveRows(std::vector<int> rows, int row) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  const int n = static_cast<int>(draft_.pictures.size());
  rows.erase(std::remove_if(rows.begin(), rows.end(), [n](int r) { return r < 0 || r >= n; }), rows.end());
  if (rows.empty()) return;
  Draft d = draft_;
  const std::vector<int> selection = MoveItems(d.pictures, rows, row);
  Edit(QStringLiteral("Move pictures"), d, selection);
}

void StudioWindow::MoveMelody(int delta) {
  const int row = melodies_->currentRow();
  const int to = row + delta;
  if (row < 0 || to < 0 || to >= static_cast<int>(draft_.melodies.size())) return;
  Draft d = draft_;
  std::swap(d.melodies[static_cast<std::size_t>(row)], d.melodies[static_cast<std::size_t>(to)]);
  Edit(QStringLiteral("Move melody"), d, SelectedRows());
  melodies_->setCurrentRow(to);
}

void StudioWindow::SettingsEdited() {
  Draft d = draft_;
  settings::SaverSettings s = settings::SettingsFromPanel(panel_);
  settings::ApplySettings(s, d.defaults, d.strings);
  Edit(QStringLiteral("Settings"), d, SelectedRows());
}

void StudioWindow::TextsEdited() {
  if (showing_) return;
  Draft d = draft_;
  d.strings[payload::kTitle] = ToWindows1252(title_->text());
  d.strings[payload::kAboutText] = ToWindows1252(about_->toPlainText());
  d.strings[payload::kWebAddress] = ToWindows1252(web_->text());
  d.strings[payload::kExitAddress] = ToWindows1252(exit_->text());
  Edit(QStringLiteral("Texts"), d, SelectedRows());
}

void StudioWindow::OnPanelCommand(platform::PanelCommand command) {
  switch (command) {
    case platform::PanelCommand::EffectsClick:
      demo_.Click();
      break;
    case platform::PanelCommand::SelectAll:
    case platform::PanelCommand::SelectNone:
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
  QStringList others;
  bool opened = false;
  for (const QString& path : LocalPaths(arguments)) {
    if (!opened && KindOf(path) == FileKind::Saver) {
      opened = Open(path);
      if (!opened) return;
    } else {
      others << path;
    }
  }
  if (!others.isEmpty()) AddFiles(others);
}

bool StudioWindow::Open(const QString& path) {
  try {
    Draft d = OpenDraft(path);
    undo_.clear();
    path_ = QFileInfo(path).absoluteFilePath();
    Show(d, d.pictures.empty() ? std::vector<int>{} : std::vector<int>{0});
    UpdateTitle();
    return true;
  } catch (const std::exception& e) {
    warn(QStringLiteral("%1 cannot be opened: %2")
             .arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what())));
    return false;
  }
}

bool StudioWindow::Save() { return path_.isEmpty() ? SaveAs() : SaveTo(path_); }

bool StudioWindow::SaveAs() {
  QString dir = path_.isEmpty() ? QDir::homePath() : QFileInfo(path_).absolutePath();
  if (path_.isEmpty()) {
    const QString title = FromWindows1252(draft_.strings[payload::kTitle]);
    const QString name = title.isEmpty() ? QStringLiteral("Untitled.scr")
                                         : QString::fromStdString(SafeFileName(ToWindows1252(title))) + ".scr";
    dir = QDir(dir).filePath(name);
  } else {
    dir = path_;
  }
  QString path = choose_save_file(this, QStringLiteral("Save saver"), dir, QStringLiteral("Screen savers (*.scr)"));
  if (path.isEmpty()) return false;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".scr");
  return SaveTo(path);
}

bool StudioWindow::SaveTo(const QString& path) {
  QProgressDialog progress(QStringLiteral("Saving %1...").arg(QFileInfo(path).fileName()), QStringLiteral("Cancel"), 0,
                           1000, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);
  progress.setAutoClose(false);
  try {
    SaveDraft(draft_, path, [&progress](std::int64_t done, std::int64_t total) {
      if (total > 0) progress.setValue(static_cast<int>(done * 1000 / total));
      QCoreApplication::processEvents();
      if (progress.wasCanceled()) throw SaveCancelled();
    });
  } catch (const SaveCancelled&) {
    return false;
  } catch (const std::exception& e) {
    warn(QStringLiteral("%1 was not saved: %2").arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what())));
    return false;
  }
  path_ = QFileInfo(path).absoluteFilePath();
  undo_.setClean();
  UpdateTitle();
  return true;
}

bool StudioWindow::MaybeSave() {
  if (undo_.isClean()) return true;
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
    transitions_.StopRequested = true;
    event->ignore();
    QTimer::singleShot(50, this, &QWidget::close);
    return;
  }
  if (!MaybeSave()) {
    event->ignore();
    return;
  }
  demo_timer_.stop();
  event->accept();
}

// ------------------------------------------------------------ play

QString StudioWindow::PlayerProgram() const {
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
    play_dir_ = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("glimmerset-studio-XXXXXX")));
    if (!play_dir_->isValid()) {
      play_dir_.reset();
      warn(QStringLiteral("No temporary folder for the show can be made."));
      return;
    }
  }
  const QString file = QDir(play_dir_->path()).filePath(QStringLiteral("show-%1.scr").arg(++plays_));
  try {
    SaveDraft(draft_, file);
  } catch (const std::exception& e) {
    warn(QStringLiteral("The show cannot be played: %1").arg(QString::fromUtf8(e.what())));
    return;
  }
  QStringList arguments;
  if (!full_screen) arguments << QStringLiteral("--window");
  arguments << file;
  if (!QProcess::startDetached(player, arguments))
    warn(QStringLiteral("%1 could not be started.").arg(QDir::toNativeSeparators(player)));
}

}  // namespace gs::qt::studio
