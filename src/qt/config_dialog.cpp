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

namespace gs::qt {
namespace {

constexpr int kDemoWidth = 119;
constexpr int kDemoHeight = 95;

QLabel* Buddy(const char* caption, QWidget* control) {
  auto* label = new QLabel(QString::fromLatin1(caption));
  label->setBuddy(control);
  return label;
}

}  // namespace

QtConfigPanel::QtConfigPanel(QtPlatform& p, QWidget* parent) : QWidget(parent), p_(p) {
  pages_ = new QTabWidget;

  // Images.
  auto* images = new QWidget;
  seconds_ = new QSpinBox;
  seconds_->setRange(1, 60);
  auto* duration = new QGroupBox(QStringLiteral("Duration"));
  auto* duration_row = new QHBoxLayout(duration);
  duration_row->addWidget(Buddy("&Display each image for", seconds_));
  duration_row->addWidget(seconds_);
  duration_row->addWidget(new QLabel(QStringLiteral("seconds")));
  duration_row->addStretch();
  order_ = new QComboBox;
  order_->addItems({QStringLiteral("Sequential"), QStringLiteral("Random"), QStringLiteral("Mixed")});
  desktop_ = new QCheckBox(QStringLiteral("S&tart with desktop screenshot"));
  auto* order = new QGroupBox(QStringLiteral("Order"));
  auto* order_grid = new QGridLayout(order);
  order_grid->addWidget(Buddy("Select Display &Order:", order_), 0, 0);
  order_grid->addWidget(order_, 0, 1);
  order_grid->addWidget(desktop_, 1, 1);
  mode_ = new QComboBox;
  mode_->addItems({QStringLiteral("No resize"), QStringLiteral("Stretch image to fit desktop"),
                   QStringLiteral("Resize image to fit desktop")});
  auto* resize = new QGroupBox(QStringLiteral("Resize"));
  auto* resize_grid = new QGridLayout(resize);
  resize_grid->addWidget(Buddy("Select Display &Mode:", mode_), 0, 0);
  resize_grid->addWidget(mode_, 0, 1);
  auto* images_column = new QVBoxLayout(images);
  images_column->addWidget(duration);
  images_column->addWidget(order);
  images_column->addWidget(resize);
  images_column->addStretch();
  pages_->addTab(images, QStringLiteral("Images"));

  // Effects.
  auto* effects_page = new QWidget;
  speed_ = new QSlider(Qt::Horizontal);
  speed_->setRange(1, 10);
  speed_->setPageStep(1);
  speed_->setTickPosition(QSlider::TicksBelow);
  speed_->setTickInterval(1);
  auto* speed = new QGroupBox(QStringLiteral("Effect Speed"));
  auto* speed_row = new QHBoxLayout(speed);
  speed_row->addWidget(new QLabel(QStringLiteral("Smooth")));
  speed_row->addWidget(speed_);
  speed_row->addWidget(new QLabel(QStringLiteral("Fast")));
  effects_ = new QListWidget;
  effects_->setSelectionMode(QAbstractItemView::SingleSelection);
  effects_->setMinimumSize(225, 150);
  auto* bevel = new QFrame;
  bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bevel->setFixedSize(kDemoWidth + 4, kDemoHeight + 4);
  demo_ = new QtImage(bevel);
  demo_->move(2, 2);
  demo_->Resize(kDemoWidth, kDemoHeight);
  auto* select_all = new QPushButton(QStringLiteral("Select All"));
  auto* select_none = new QPushButton(QStringLiteral("Select None"));
  auto* use = new QGroupBox(QStringLiteral("Use Effects"));
  auto* use_grid = new QGridLayout(use);
  use_grid->addWidget(effects_, 0, 0, 1, 2);
  use_grid->addWidget(bevel, 0, 2, Qt::AlignTop);
  use_grid->addWidget(select_all, 1, 0);
  use_grid->addWidget(select_none, 1, 1);
  auto* effects_column = new QVBoxLayout(effects_page);
  effects_column->addWidget(speed);
  effects_column->addWidget(use);
  pages_->addTab(effects_page, QStringLiteral("Effects"));

  // Sound.
  auto* sound = new QWidget;
  loop_ = new QCheckBox(QStringLiteral("&Repeat melodies"));
  shuffle_ = new QCheckBox(QStringLiteral("S&huffle melody order"));
  mute_ = new QCheckBox(QStringLiteral("&Mute sounds"));
  auto* options = new QGroupBox(QStringLiteral("Options"));
  auto* options_column = new QVBoxLayout(options);
  options_column->addWidget(loop_);
  options_column->addWidget(shuffle_);
  options_column->addWidget(mute_);
  auto* sound_column = new QVBoxLayout(sound);
  sound_column->addWidget(options);
  sound_column->addStretch();
  pages_->addTab(sound, QStringLiteral("Sound"));

  about_ = new QPushButton(QStringLiteral("About..."));
  website_ = new QPushButton(QStringLiteral("Website..."));
  close_ = new QPushButton(QStringLiteral("Close"));
  close_->setDefault(true);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(about_);
  buttons->addWidget(website_);
  buttons->addStretch();
  buttons->addWidget(close_);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(pages_);
  layout->addLayout(buttons);

  QObject::connect(about_, &QPushButton::clicked, [this] { Send(platform::PanelCommand::About); });
  QObject::connect(website_, &QPushButton::clicked, [this] { Send(platform::PanelCommand::Website); });
  QObject::connect(close_, &QPushButton::clicked, [this] { Send(platform::PanelCommand::Close); });
  QObject::connect(select_all, &QPushButton::clicked, [this] { Send(platform::PanelCommand::SelectAll); });
  QObject::connect(select_none, &QPushButton::clicked, [this] { Send(platform::PanelCommand::SelectNone); });
  // A click that selects an item, or a key that moves the selection.
  QObject::connect(effects_, &QListWidget::currentRowChanged, [this](int) {
    if (!filling_) Send(platform::PanelCommand::EffectsClick);
  });
  QObject::connect(effects_, &QListWidget::itemClicked, [this](QListWidgetItem*) {
    if (!filling_) Send(platform::PanelCommand::EffectsClick);
  });
}

void QtConfigPanel::Send(platform::PanelCommand command) {
  if (platform::PlatformEvents* events = p_.Events()) events->OnPanelCommand(command);
}

void QtConfigPanel::keyPressEvent(QKeyEvent* event) {
  // Enter and Esc close the dialog, as in a Windows dialog.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Send(platform::PanelCommand::Close);
    return;
  }
  QWidget::keyPressEvent(event);
}

void QtConfigPanel::SetSeconds(int seconds) { seconds_->setValue(seconds); }
int QtConfigPanel::Seconds() {
  seconds_->interpretText();
  return seconds_->value();
}
void QtConfigPanel::SetImageOrder(int index) { order_->setCurrentIndex(index < order_->count() ? index : -1); }
int QtConfigPanel::ImageOrder() { return order_->currentIndex(); }
void QtConfigPanel::SetDisplayMode(int index) { mode_->setCurrentIndex(index < mode_->count() ? index : -1); }
int QtConfigPanel::DisplayMode() { return mode_->currentIndex(); }
void QtConfigPanel::SetDesktopStart(bool checked) { desktop_->setChecked(checked); }
bool QtConfigPanel::DesktopStart() { return desktop_->isChecked(); }
void QtConfigPanel::SetEffectSpeed(int position) { speed_->setValue(position); }
int QtConfigPanel::EffectSpeed() { return speed_->value(); }

void QtConfigPanel::SetEffectNames(const std::vector<std::string>& names) {
  filling_ = true;
  effects_->clear();
  for (const std::string& name : names) {
    auto* item = new QListWidgetItem(FromWindows1252(name), effects_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  filling_ = false;
}

void QtConfigPanel::SetEffectChecks(const std::vector<bool>& checks) {
  filling_ = true;
  const int n = std::min(effects_->count(), static_cast<int>(checks.size()));
  for (int i = 0; i < n; ++i)
    effects_->item(i)->setCheckState(checks[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
  filling_ = false;
}

std::vector<bool> QtConfigPanel::EffectChecks() {
  std::vector<bool> checks;
  for (int i = 0; i < effects_->count(); ++i) checks.push_back(effects_->item(i)->checkState() == Qt::Checked);
  return checks;
}

int QtConfigPanel::SelectedEffect() { return effects_->currentRow(); }
void QtConfigPanel::SetLoop(bool checked) { loop_->setChecked(checked); }
bool QtConfigPanel::Loop() { return loop_->isChecked(); }
void QtConfigPanel::SetShuffle(bool checked) { shuffle_->setChecked(checked); }
bool QtConfigPanel::Shuffle() { return shuffle_->isChecked(); }
void QtConfigPanel::SetMute(bool checked) { mute_->setChecked(checked); }
bool QtConfigPanel::Mute() { return mute_->isChecked(); }
void QtConfigPanel::SetWebsiteVisible(bool visible) { website_->setVisible(visible); }

// ------------------------------------------------------------ About

QtAboutBox::QtAboutBox(QtPlatform& p) : p_(p), dialog_(std::make_unique<QDialog>()) {
  dialog_->setWindowTitle(QStringLiteral("About"));
  title_ = new QLabel(QStringLiteral("Screen Saver"));
  QFont big = title_->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.4);
  title_->setFont(big);
  text_ = new QLabel(QStringLiteral("Created by Unknown Author"));
  text_->setWordWrap(true);
  link_ = new QLabel(QStringLiteral("Created with Glimmerset 2"));
  link_->setTextFormat(Qt::PlainText);
  link_->setCursor(Qt::PointingHandCursor);
  QPalette palette = link_->palette();
  palette.setColor(QPalette::WindowText, Qt::blue);
  link_->setPalette(palette);
  // Plain text and no rich-text link: the address opened is the core's.
  auto* close = new QPushButton(QStringLiteral("Close"));
  close->setDefault(true);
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
}

QtAboutBox::~QtAboutBox() = default;

void QtAboutBox::SetTitleCaption(const std::string& caption) { title_->setText(FromWindows1252(caption)); }
void QtAboutBox::SetTextCaption(const std::string& caption) { text_->setText(FromWindows1252(caption)); }
void QtAboutBox::SetLinkCaption(const std::string& caption) { link_->setText(FromWindows1252(caption)); }
void QtAboutBox::SetLinkVisible(bool visible) { link_->setVisible(visible); }

void QtAboutBox::ShowModal() {
  // A click on the link line reaches the core while the box is open.
  struct LinkClicks : QObject {
    QtPlatform& p;
    explicit LinkClicks(QtPlatform& platform) : p(platform) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::MouseButtonRelease)
        if (platform::PlatformEvents* events = p.Events()) events->OnAboutLinkClick();
      return false;
    }
  } clicks(p_);
  link_->installEventFilter(&clicks);
  dialog_->setParent(&p_.Main(), Qt::Dialog);
  dialog_->setModal(true);
  dialog_->exec();
  link_->removeEventFilter(&clicks);
}

}  // namespace gs::qt
