#pragma once
// CfgBox, the configuration panel (three pages, the effect list with its
// demo image, the buttons), and the About window, in Qt widgets with the
// captions and accelerators of the Windows dialogs.
#include <QDialog>
#include <QWidget>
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

class QtConfigPanel : public QWidget, public platform::ConfigPanel {
 public:
  QtConfigPanel(QtPlatform& p, QWidget* parent);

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

  // The controls, for tests that work the dialog as a user would.
  QTabWidget* Pages() { return pages_; }
  QListWidget* Effects() { return effects_; }
  QPushButton* CloseButton() { return close_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Send(platform::PanelCommand command);

  QtPlatform& p_;
  QTabWidget* pages_;
  QSpinBox* seconds_;
  QComboBox* order_;
  QCheckBox* desktop_;
  QComboBox* mode_;
  QSlider* speed_;
  QListWidget* effects_;
  QtImage* demo_;
  QCheckBox* loop_;
  QCheckBox* shuffle_;
  QCheckBox* mute_;
  QPushButton* about_;
  QPushButton* website_;
  QPushButton* close_;
  bool filling_ = false;
};

class QtAboutBox : public platform::AboutBox {
 public:
  explicit QtAboutBox(QtPlatform& p);
  ~QtAboutBox() override;
  void SetTitleCaption(const std::string& caption) override;
  void SetTextCaption(const std::string& caption) override;
  void SetLinkCaption(const std::string& caption) override;
  void SetLinkVisible(bool visible) override;
  platform::WindowHandle Handle() override { return reinterpret_cast<platform::WindowHandle>(dialog_.get()); }
  void ShowModal() override;
  QDialog& Dialog() { return *dialog_; }

 private:
  QtPlatform& p_;
  std::unique_ptr<QDialog> dialog_;
  QLabel* title_;
  QLabel* text_;
  QLabel* link_;
};

}  // namespace gs::qt
