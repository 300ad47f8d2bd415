/*
 * Builds the settings dialog's tabbed page and the About box from Qt widgets, and puts a panel of
 * plain values in front of them. The panel keeps its own copy of the settings, so the core can set
 * and read them before Build has made the widgets; Build then pushes the copies in. From then on
 * setters write to both places and getters ask the widgets, where the user's changes are. Buttons
 * and effect clicks travel the other way, as commands through the sender. The About box is
 * likewise made on first use, and reports clicks on its link line only while ShowModal runs.
 */
#include "qt/config_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "qt/text.h"
#include "settings/config_panel.h"

#include <algorithm>
#include <utility>

namespace gs::qt {
namespace {

// Size of the demo picture. The panel gives the image this size, and the bevel is made 4 larger
// each way, 123 by 99, which leaves a 2-pixel border around the picture.
constexpr int kDemoWidth = 119;
constexpr int kDemoHeight = 95;

// The ampersand in a caption makes an Alt shortcut that moves the focus to `control`, so the
// control must exist before its label. The label has no parent until a layout takes it in.
QLabel* Buddy(const char* caption, QWidget* control) {
  auto* label = new QLabel(QString::fromLatin1(caption));
  label->setBuddy(control);
  return label;
}

}  // namespace

// Widgets are made without a parent and get one when their layout or tab is attached, so Qt
// deletes them with this object. `demo` joins that tree too, so it must be on the heap and have no
// other owner afterwards.
ConfigWidgets::ConfigWidgets(Sender sender, QWidget* parent, QtImage& demo)
    : QWidget(parent), send(std::move(sender)) {
  pages = new QTabWidget;

  // Images.
  auto* images = new QWidget;
  seconds = new QSpinBox;
  seconds->setRange(1, 60);
  auto* duration = new QGroupBox(QStringLiteral("Duration"));
  auto* duration_row = new QHBoxLayout(duration);
  duration_row->addWidget(Buddy("&Display each image for", seconds));
  duration_row->addWidget(seconds);
  duration_row->addWidget(new QLabel(QStringLiteral("seconds")));
  duration_row->addStretch();
  order = new QComboBox;
  // The position in this list is the value the panel exchanges: 0 Sequential, 1 Random, 2 Mixed. A
  // new entry also needs the upper bound in SetImageOrder raised.
  order->addItems({QStringLiteral("Sequential"), QStringLiteral("Random"), QStringLiteral("Mixed")});
  desktop = new QCheckBox(QStringLiteral("S&tart with desktop screenshot"));
  auto* order_box = new QGroupBox(QStringLiteral("Order"));
  auto* order_grid = new QGridLayout(order_box);
  order_grid->addWidget(Buddy("Select Display &Order:", order), 0, 0);
  order_grid->addWidget(order, 0, 1);
  order_grid->addWidget(desktop, 1, 1);
  mode = new QComboBox;
  // Positions are values here as well, checked against the same count in SetDisplayMode.
  mode->addItems({QStringLiteral("No resize"), QStringLiteral("Stretch image to fit desktop"),
                   QStringLiteral("Resize image to fit desktop")});
  auto* resize_box = new QGroupBox(QStringLiteral("Resize"));
  auto* resize_grid = new QGridLayout(resize_box);
  resize_grid->addWidget(Buddy("Select Display &Mode:", mode), 0, 0);
  resize_grid->addWidget(mode, 0, 1);
  auto* images_column = new QVBoxLayout(images);
  images_column->addWidget(duration);
  images_column->addWidget(order_box);
  images_column->addWidget(resize_box);
  images_column->addStretch();
  pages->addTab(images, QStringLiteral("Images"));

  // Effects.
  auto* effects_page = new QWidget;
  speed = new QSlider(Qt::Horizontal);
  speed->setRange(1, 10);
  // Qt's default page step of 10 would carry the slider from one end to the other on a single
  // click beside the handle.
  speed->setPageStep(1);
  speed->setTickPosition(QSlider::TicksBelow);
  speed->setTickInterval(1);
  auto* speed_box = new QGroupBox(QStringLiteral("Effect Speed"));
  auto* speed_row = new QHBoxLayout(speed_box);
  speed_row->addWidget(new QLabel(QStringLiteral("Smooth")));
  speed_row->addWidget(speed);
  speed_row->addWidget(new QLabel(QStringLiteral("Fast")));
  effects = new QListWidget;
  // The selection is one row and is separate from the check marks, of which there can be many.
  effects->setSelectionMode(QAbstractItemView::SingleSelection);
  effects->setMinimumSize(225, 150);
  auto* bevel = new QFrame;
  bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bevel->setFixedSize(kDemoWidth + 4, kDemoHeight + 4);
  // The bevel becomes the owner of the image. Changing the parent also hides a widget, hence the
  // explicit show() below.
  demo.setParent(bevel);
  demo.move(2, 2);
  demo.show();
  select_all = new QPushButton(QStringLiteral("Select All"));
  select_none = new QPushButton(QStringLiteral("Select None"));
  auto* use = new QGroupBox(QStringLiteral("Use Effects"));
  auto* use_grid = new QGridLayout(use);
  use_grid->addWidget(effects, 0, 0, 1, 2);
  use_grid->addWidget(bevel, 0, 2, Qt::AlignTop);
  use_grid->addWidget(select_all, 1, 0);
  use_grid->addWidget(select_none, 1, 1);
  auto* effects_column = new QVBoxLayout(effects_page);
  effects_column->addWidget(speed_box);
  effects_column->addWidget(use);
  pages->addTab(effects_page, QStringLiteral("Effects"));

  // Sound.
  auto* sound = new QWidget;
  loop = new QCheckBox(QStringLiteral("&Repeat melodies"));
  shuffle = new QCheckBox(QStringLiteral("S&huffle melody order"));
  mute = new QCheckBox(QStringLiteral("&Mute sounds"));
  auto* options = new QGroupBox(QStringLiteral("Options"));
  auto* options_column = new QVBoxLayout(options);
  options_column->addWidget(loop);
  options_column->addWidget(shuffle);
  options_column->addWidget(mute);
  auto* sound_column = new QVBoxLayout(sound);
  sound_column->addWidget(options);
  sound_column->addStretch();
  pages->addTab(sound, QStringLiteral("Sound"));

  about = new QPushButton(QStringLiteral("About..."));
  website = new QPushButton(QStringLiteral("Website..."));
  close = new QPushButton(QStringLiteral("Close"));
  close->setDefault(true);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(about);
  buttons->addWidget(website);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(pages);
  layout->addLayout(buttons);

  // The buttons change no setting themselves. Select All, for one, ticks nothing here; it only
  // reports the command.
  QObject::connect(about, &QPushButton::clicked, [this] { Send(platform::PanelCommand::About); });
  QObject::connect(website, &QPushButton::clicked, [this] { Send(platform::PanelCommand::Website); });
  QObject::connect(close, &QPushButton::clicked, [this] { Send(platform::PanelCommand::Close); });
  QObject::connect(select_all, &QPushButton::clicked, [this] { Send(platform::PanelCommand::SelectAll); });
  QObject::connect(select_none, &QPushButton::clicked, [this] { Send(platform::PanelCommand::SelectNone); });
  // A click that selects an item, or a key that moves the selection.
  QObject::connect(effects, &QListWidget::currentRowChanged, [this](int) {
    // Filling the list can move the current row, and `filling` keeps that from being reported as
    // the user's doing.
    if (!filling) Send(platform::PanelCommand::EffectsClick);
  });
  QObject::connect(effects, &QListWidget::itemClicked, [this](QListWidgetItem*) {
    // Needed for a click on the row that is already current, for example to tick its box, where
    // the row does not change. A click on another row sends the command from both handlers, so the
    // receiver must accept it twice.
    if (!filling) Send(platform::PanelCommand::EffectsClick);
  });
}


void ConfigWidgets::Send(platform::PanelCommand command) {
  if (send) send(command);
}

// Qt brings a key here only if the focused child has left it unhandled.
void ConfigWidgets::keyPressEvent(QKeyEvent* event) {
  // Enter and Esc close the dialog, as in a Windows dialog.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Returning without the base call leaves the event accepted, so it does not travel on to a
    // parent window that might act on it too.
    Send(platform::PanelCommand::Close);
    return;
  }
  QWidget::keyPressEvent(event);
}

// ------------------------------------------------------------ panel

QtConfigPanel::QtConfigPanel(DeliveryGate& gate)
    : QtConfigPanel([&gate](platform::PanelCommand command) {
        // The receiver is looked up for every command, since there may be none at the time; the
        // command is then dropped. The gate is held by reference and must outlive the panel and
        // its widgets.
        if (platform::PlatformEvents* events = gate.Events()) events->OnPanelCommand(command);
      }) {}

// The demo image exists from the start, so it can be drawn on before there is a dialog. Until
// Build it belongs to `unparented_demo_`; `demo_` points to the same object before and after the
// handover.
QtConfigPanel::QtConfigPanel(ConfigWidgets::Sender send)
    : send_(std::move(send)), unparented_demo_(std::make_unique<QtImage>(nullptr)) {
  demo_ = unparented_demo_.get();
  demo_->Resize(kDemoWidth, kDemoHeight);
}

QtConfigPanel::~QtConfigPanel() = default;

// Works once: a later call returns the same widgets and ignores `parent`.
ConfigWidgets& QtConfigPanel::Build(QWidget* parent) {
  if (widgets_) return *widgets_;
  widgets_ = new ConfigWidgets(send_, parent, *demo_);
  (void)unparented_demo_.release();  // the bevel owns it now
  // Setting these controls sends no command, as only the buttons and the effect list are connected
  // to the sender.
  widgets_->seconds->setValue(seconds_);
  widgets_->order->setCurrentIndex(order_);
  widgets_->mode->setCurrentIndex(mode_);
  widgets_->desktop->setChecked(desktop_);
  widgets_->speed->setValue(speed_);
  widgets_->loop->setChecked(loop_);
  widgets_->shuffle->setChecked(shuffle_);
  widgets_->mute->setChecked(mute_);
  widgets_->website->setVisible(website_);
  // Names go first, because ShowNames makes the rows, all unticked, that ShowChecks then marks.
  ShowNames();
  ShowChecks();
  return *widgets_;
}

// Each setter keeps the control's limits, so that a value reads back the
// same before and after the widgets exist.
void QtConfigPanel::SetSeconds(int seconds) {
  seconds_ = settings::ClampSeconds(seconds);
  if (widgets_) widgets_->seconds->setValue(seconds_);
}
int QtConfigPanel::Seconds() {
  if (!widgets_) return seconds_;
  // Reads the text rather than value(), so a field the user has emptied arrives as empty text,
  // where value() would still give the last number.
  return settings::SecondsFromText(widgets_->seconds->cleanText().toStdString());
}
void QtConfigPanel::SetImageOrder(int index) {
  // Index 2 is kept, while 3 or -5 becomes -1, which a combo box shows as no choice.
  order_ = index >= 0 && index < 3 ? index : -1;
  if (widgets_) widgets_->order->setCurrentIndex(order_);
}
// A change by the user is not copied back to `order_`, so once the widgets exist only the combo
// box has the current answer. The other getters follow the same rule.
int QtConfigPanel::ImageOrder() { return widgets_ ? widgets_->order->currentIndex() : order_; }
void QtConfigPanel::SetDisplayMode(int index) {
  mode_ = index >= 0 && index < 3 ? index : -1;
  if (widgets_) widgets_->mode->setCurrentIndex(mode_);
}
int QtConfigPanel::DisplayMode() { return widgets_ ? widgets_->mode->currentIndex() : mode_; }
void QtConfigPanel::SetDesktopStart(bool checked) {
  desktop_ = checked;
  if (widgets_) widgets_->desktop->setChecked(checked);
}
bool QtConfigPanel::DesktopStart() { return widgets_ ? widgets_->desktop->isChecked() : desktop_; }
void QtConfigPanel::SetEffectSpeed(int position) {
  speed_ = settings::ClampEffectSpeed(position);
  if (widgets_) widgets_->speed->setValue(speed_);
}
int QtConfigPanel::EffectSpeed() { return widgets_ ? widgets_->speed->value() : speed_; }

// New names clear all the checks, so call this before SetEffectChecks, which never adds entries.
void QtConfigPanel::SetEffectNames(const std::vector<std::string>& names) {
  names_ = names;
  checks_.assign(names.size(), false);
  ShowNames();
}

void QtConfigPanel::ShowNames() {
  if (!widgets_) return;
  widgets_->filling = true;
  widgets_->effects->clear();
  for (const std::string& name : names_) {
    // Giving the list as parent appends the item and hands it over to the list.
    auto* item = new QListWidgetItem(FromWindows1252(name), widgets_->effects);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An item shows a check box only once it has a check state, so even the unticked state must be
    // set.
    item->setCheckState(Qt::Unchecked);
  }
  widgets_->filling = false;
}

// Extra entries are dropped and missing ones leave the stored value alone: with three names, a
// list of two keeps the third check and a list of five loses its last two.
void QtConfigPanel::SetEffectChecks(const std::vector<bool>& checks) {
  const std::size_t n = std::min(checks_.size(), checks.size());
  for (std::size_t i = 0; i < n; ++i) checks_[i] = checks[i];
  ShowChecks();
}

void QtConfigPanel::ShowChecks() {
  if (!widgets_) return;
  widgets_->filling = true;
  // The smaller count keeps the index valid both in the list and in `checks_`.
  const int n = std::min(widgets_->effects->count(), static_cast<int>(checks_.size()));
  for (int i = 0; i < n; ++i)
    widgets_->effects->item(i)->setCheckState(checks_[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
  widgets_->filling = false;
}

// The result follows the order of the names; with widgets it has one entry per row.
std::vector<bool> QtConfigPanel::EffectChecks() {
  if (!widgets_) return checks_;
  std::vector<bool> checks;
  for (int i = 0; i < widgets_->effects->count(); ++i)
    checks.push_back(widgets_->effects->item(i)->checkState() == Qt::Checked);
  return checks;
}

// Gives -1 without widgets and also when no row is current, so -1 must not be used as an index.
int QtConfigPanel::SelectedEffect() { return widgets_ ? widgets_->effects->currentRow() : -1; }
void QtConfigPanel::SetLoop(bool checked) {
  loop_ = checked;
  if (widgets_) widgets_->loop->setChecked(checked);
}
bool QtConfigPanel::Loop() { return widgets_ ? widgets_->loop->isChecked() : loop_; }
void QtConfigPanel::SetShuffle(bool checked) {
  shuffle_ = checked;
  if (widgets_) widgets_->shuffle->setChecked(checked);
}
bool QtConfigPanel::Shuffle() { return widgets_ ? widgets_->shuffle->isChecked() : shuffle_; }
void QtConfigPanel::SetMute(bool checked) {
  mute_ = checked;
  if (widgets_) widgets_->mute->setChecked(checked);
}
bool QtConfigPanel::Mute() { return widgets_ ? widgets_->mute->isChecked() : mute_; }
void QtConfigPanel::SetWebsiteVisible(bool visible) {
  // Stored as well, so that a choice made before Build is applied there.
  website_ = visible;
  if (widgets_) widgets_->website->setVisible(visible);
}

// ------------------------------------------------------------ About

QDialog& QtAboutBox::Dialog() {
  // The labels exist only after the first call, which is why each setter below calls Dialog()
  // before it touches one. The captions given here stay until a setter replaces them.
  if (dialog_) return *dialog_;
  dialog_ = std::make_unique<QDialog>();
  dialog_->setWindowTitle(QStringLiteral("About"));
  title_ = new QLabel(QStringLiteral("Screen Saver"));
  QFont big = title_->font();
  big.setBold(true);
  // A 10-point font becomes 14 points.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  title_->setFont(big);
  text_ = new QLabel(QStringLiteral("Created by Unknown Author"));
  text_->setWordWrap(true);
  link_ = new QLabel(QStringLiteral("Created with Glimmerset 2"));
  // Without this a label guesses the format, and a caption containing tags would be rendered as
  // rich text.
  link_->setTextFormat(Qt::PlainText);
  link_->setCursor(Qt::PointingHandCursor);
  QPalette palette = link_->palette();
  palette.setColor(QPalette::WindowText, Qt::blue);
  link_->setPalette(palette);
  // Plain text and no rich-text link: the address opened is the core's.
  auto* close = new QPushButton(QStringLiteral("Close"));
  close->setDefault(true);
  // Ends the exec() in ShowModal.
  QObject::connect(close, &QPushButton::clicked, dialog_.get(), &QDialog::accept);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(link_);
  bottom->addStretch();
  bottom->addWidget(close);
  auto* column = new QVBoxLayout(dialog_.get());
  column->addWidget(title_);
  column->addWidget(text_);
  column->addLayout(bottom);
  dialog_->setMinimumWidth(420);
  return *dialog_;
}

QtAboutBox::~QtAboutBox() = default;

void QtAboutBox::SetTitleCaption(const std::string& caption) {
  Dialog();
  title_->setText(FromWindows1252(caption));
}
void QtAboutBox::SetTextCaption(const std::string& caption) {
  Dialog();
  text_->setText(FromWindows1252(caption));
}
void QtAboutBox::SetLinkCaption(const std::string& caption) {
  Dialog();
  link_->setText(FromWindows1252(caption));
}
void QtAboutBox::SetLinkVisible(bool visible) {
  Dialog();
  link_->setVisible(visible);
}

void QtAboutBox::ShowModal() {
  // A click on the link line reaches the core while the box is open.
  struct LinkClicks : QObject {
    DeliveryGate& gate;
    explicit LinkClicks(DeliveryGate& g) : gate(g) {}
    bool eventFilter(QObject*, QEvent* event) override {
      // Acts on the release of any mouse button. Returning false lets the label handle the event
      // as usual.
      if (event->type() == QEvent::MouseButtonRelease)
        if (platform::PlatformEvents* events = gate.Events()) events->OnAboutLinkClick();
      return false;
    }
  } clicks(gate_);
  Dialog();
  // The filter lives on the stack, so it serves this one showing and is taken off again after
  // exec() returns.
  link_->installEventFilter(&clicks);
  // The dialog flag keeps the box a window of its own instead of embedding it in `owner_`.
  // `dialog_` still deletes the box, so it must be gone before `owner_`, which as parent would
  // delete it too.
  dialog_->setParent(&owner_, Qt::Dialog);
  dialog_->setModal(true);
  dialog_->exec();
  link_->removeEventFilter(&clicks);
}

}  // namespace gs::qt
