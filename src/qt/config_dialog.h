#pragma once
// CfgBox, the configuration panel (three pages, the effect list with its
// demo image, the buttons), and the About window, in Qt widgets with the
// captions and accelerators of the Windows dialogs.
#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "qt/qt_platform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace gs::qt {

// The panel's controls; made only when the dialog is shown, since building
// a widget tree with text loads fonts and styles, which a show does not
// need before its first picture.
// The buttons and the list report to `send`, which is the player's event
// sink in the dialog and the studio's own handler in its settings page.
struct ConfigWidgets : QWidget {
  using Sender = std::function<void(platform::PanelCommand)>;
  ConfigWidgets(Sender send, QWidget* parent, QtImage& demo);
  void keyPressEvent(QKeyEvent* event) override;
  void Send(platform::PanelCommand command);

  Sender send;
  QPushButton* select_none;
  QTabWidget* pages;
  QSpinBox* seconds;
  QComboBox* order;
  QCheckBox* desktop;
  QComboBox* mode;
  QSlider* speed;
  QListWidget* effects;
  QCheckBox* loop;
  QCheckBox* shuffle;
  QCheckBox* mute;
  QPushButton* about;
  QPushButton* website;
  QPushButton* select_all;
  QPushButton* close;
  bool filling = false;
};

// CfgBox as values until its widgets exist, and as its widgets after.
class QtConfigPanel : public platform::ConfigPanel {
 public:
  // The player's own panel, whose commands go to the core through `gate`.
  explicit QtConfigPanel(DeliveryGate& gate);
  // A panel of a window other than the player's, whose commands go to `send`.
  explicit QtConfigPanel(ConfigWidgets::Sender send);
  ~QtConfigPanel() override;
  QtConfigPanel(const QtConfigPanel&) = delete;
  QtConfigPanel& operator=(const QtConfigPanel&) = delete;

  // Makes the widgets inside `parent` (once) and shows the values in them.
  ConfigWidgets& Build(QWidget* parent);
  // nullptr until built.
  ConfigWidgets* Widgets() { return widgets_; }

  void SetSeconds(int seconds) override;
  int Seconds() override;
  void SetImageOrder(int index) override;
  int ImageOrder() override;
  void SetDisplayMode(int index) override;
  int DisplayMode() override;
  void SetDesktopStart(bool checked) override;
  bool DesktopStart() override;
  void SetEffectSpeed(int position) override;
  int EffectSpeed() override;
  void SetEffectNames(const std::vector<std::string>& names) override;
  void SetEffectChecks(const std::vector<bool>& checks) override;
  std::vector<bool> EffectChecks() override;
  int SelectedEffect() override;
  void SetLoop(bool checked) override;
  bool Loop() override;
  void SetShuffle(bool checked) override;
  bool Shuffle() override;
  void SetMute(bool checked) override;
  bool Mute() override;
  void SetWebsiteVisible(bool visible) override;
  platform::ImageControl& DemoImage() override { return *demo_; }
  QtImage& Demo() { return *demo_; }

 private:
  void ShowNames();
  void ShowChecks();

  ConfigWidgets::Sender send_;
  ConfigWidgets* widgets_ = nullptr;  // owned by its parent
  QtImage* demo_;                      // owned by widgets_ once built
  std::unique_ptr<QtImage> unparented_demo_;
  int seconds_ = 1;
  int order_ = -1;
  int mode_ = -1;
  bool desktop_ = false;
  int speed_ = 1;
  std::vector<std::string> names_;
  std::vector<bool> checks_;
  bool loop_ = false;
  bool shuffle_ = false;
  bool mute_ = false;
  bool website_ = true;
};

class QtAboutBox : public platform::AboutBox {
 public:
  // The box opens over `owner`; a click on its link goes through `gate`.
  QtAboutBox(DeliveryGate& gate, QWidget& owner) : gate_(gate), owner_(owner) {}
  ~QtAboutBox() override;
  void SetTitleCaption(const std::string& caption) override;
  void SetTextCaption(const std::string& caption) override;
  void SetLinkCaption(const std::string& caption) override;
  void SetLinkVisible(bool visible) override;
  platform::WindowHandle Handle() override { return reinterpret_cast<platform::WindowHandle>(&Dialog()); }
  void ShowModal() override;
  // Made at the first use, as the panel's widgets are.
  QDialog& Dialog();

 private:
  DeliveryGate& gate_;
  QWidget& owner_;
  std::unique_ptr<QDialog> dialog_;
  QLabel* title_ = nullptr;
  QLabel* text_ = nullptr;
  QLabel* link_ = nullptr;
};

}  // namespace gs::qt
