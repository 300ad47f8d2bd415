#pragma once
// TScreenSaver, the screen-saver host: derives the mode from the command
// line, prepares the main window for it through the platform, raises the
// mode's events, checks the password before a full-screen show may end, and
// undoes its system-wide changes when destroyed.
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace gs::shell {

enum class SaverMode { Preview, MainSaver, PasswordSet, ConfigBox };

// The first argument, upper-cased, without its first character, cut to one
// character; 0 when there is none.
char ModeLetter(const std::vector<std::string>& args);
SaverMode SaverModeOf(char mode_letter);

// The second argument read as a decimal integer; `fallback` when it is
// missing or not a number.
std::intptr_t HandleArgument(const std::vector<std::string>& args, std::intptr_t fallback);

enum class TConfigBoxStyle { cbsMessageDlg, cbsPanel };

class TScreenSaver {
 public:
  explicit TScreenSaver(platform::Platform& platform) : p_(platform) {}
  ~TScreenSaver() { Destroy(); }
  TScreenSaver(const TScreenSaver&) = delete;
  TScreenSaver& operator=(const TScreenSaver&) = delete;

  bool AutoEnable = true;
  bool AutoMaximize = true;
  bool AutoBorderLess = true;
  bool AutoOnTop = true;
  bool AutoMouseHide = true;
  bool AutoPanelHide = true;
  bool PreviewWindow = true;
  bool MainScreenSaver = true;
  bool ConfigurationBox = true;
  TConfigBoxStyle ConfigurationBoxStyle = TConfigBoxStyle::cbsMessageDlg;
  // Whether the owner window has the panel named for the panel style.
  bool HasConfigurationBoxPanel = false;
  std::string ConfigurationBoxMessage = "This screen saver has no options that you can set.";
  bool SystemKeysDisabled = true;
  bool PasswordSetting = true;

  std::function<void()> OnPreviewActive, OnMainSaverActive, OnConfigBoxActive, OnPasswordSet;
  std::function<void()> OnBeforePreviewActive, OnBeforeMainSaverActive, OnBeforeConfigBoxActive,
      OnBeforePasswordSet;

  // Called once the owner window's properties are in place.
  void Loaded();
  void ActivateMode();
  // True when the full-screen show may end.
  bool VerifyPassword();
  // The undo steps of destruction; runs once.
  void Destroy();

 private:
  void StartPreview();
  void StartMainSaver();
  void StartPasswordSet();
  void StartConfigBox();
  char Letter() { return ModeLetter(p_.Command().Arguments()); }
  static void Raise(const std::function<void()>& event) {
    if (event) event();
  }

  platform::Platform& p_;
  bool hooked_ = false;
  bool covered_ = false;  // the other monitors are covered
  bool destroyed_ = false;
};

}  // namespace gs::shell
