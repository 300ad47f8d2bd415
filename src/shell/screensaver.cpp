/*
 * Turns the first command-line argument into one of four modes and takes the platform through that
 * mode's set-up, raising the owner's events before and after it. The owner must set properties and
 * handlers before Loaded, which with AutoEnable starts the mode at once. The argument list is read
 * again at each use, so the start, VerifyPassword and Destroy agree on the mode letter only while
 * that list stays the same. hooked_ and covered_ record what the full-screen start changed, for
 * Destroy to undo.
 */
#include "shell/screensaver.h"

#include <cctype>
#include <charconv>

#include "platform/registry.h"

namespace gs::shell {
namespace {

constexpr std::uint32_t kToolWindowTopmost = 0x88;

}  // namespace

char ModeLetter(const std::vector<std::string>& args) {
  // Both "/s" and "-s" give 'S', but a bare "s" is too short and gives 0, which SaverModeOf turns
  // into the configuration box.
  if (args.empty() || args[0].size() < 2) return 0;
  // toupper is undefined for negative values, which a plain char can hold, hence the cast.
  return static_cast<char>(std::toupper(static_cast<unsigned char>(args[0][1])));
}

SaverMode SaverModeOf(char mode_letter) {
  switch (mode_letter) {
    case 'P':
      return SaverMode::Preview;
    case 'S':
      return SaverMode::MainSaver;
    case 'A':
      return SaverMode::PasswordSet;
    default:
      return SaverMode::ConfigBox;
  }
}

std::intptr_t HandleArgument(const std::vector<std::string>& args, std::intptr_t fallback) {
  if (args.size() < 2) return fallback;
  const std::string& s = args[1];
  long long value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole text must be a number: "12x" stops at the x and gives the fallback, as does a value
  // too large for long long.
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return fallback;
  return static_cast<std::intptr_t>(value);
}

void TScreenSaver::Loaded() {
  if (!HasConfigurationBoxPanel) {
    ConfigurationBoxStyle = TConfigBoxStyle::cbsMessageDlg;
  }
  if (AutoEnable) ActivateMode();
}

void TScreenSaver::ActivateMode() {
  switch (SaverModeOf(Letter())) {
    case SaverMode::Preview:
      StartPreview();
      break;
    case SaverMode::MainSaver:
      StartMainSaver();
      break;
    case SaverMode::PasswordSet:
      StartPasswordSet();
      break;
    case SaverMode::ConfigBox:
      StartConfigBox();
      break;
  }
}

void TScreenSaver::StartPreview() {
  Raise(OnBeforePreviewActive);
  if (PreviewWindow) {
    p_.Saver().HideWindowWithCaption(p_.App().Title());
    p_.App().SetHiddenWindowExStyle(kToolWindowTopmost);
    // Here -1 stands for no parent window, and the preview is then not embedded.
    const std::intptr_t parent = HandleArgument(p_.Command().Arguments(), -1);
    if (parent != -1) {
      p_.Saver().EmbedPreview(static_cast<platform::WindowHandle>(parent), AutoMaximize);
    }
  }
  Raise(OnPreviewActive);
}

void TScreenSaver::StartMainSaver() {
  Raise(OnBeforeMainSaverActive);
  if (MainScreenSaver) {
    p_.Saver().HideWindowWithCaption(p_.App().Title());
    if (SystemKeysDisabled) p_.Saver().SetScreenSaverRunning(true);
    if (AutoMouseHide) p_.Saver().ShowCursor(false);
    p_.Saver().PrepareFullScreen(AutoMaximize, AutoBorderLess, AutoOnTop);
    // The show plays on the primary monitor; the others go black for as
    // long as it runs, so that no desktop stays in view beside it.
    if (AutoMaximize) {
      const std::vector<gfx::Rect> monitors = p_.System().Monitors();
      // The first monitor in the list is taken as the primary one. The test also keeps begin() + 1
      // valid when the list is empty.
      if (monitors.size() > 1) {
        p_.Saver().CoverMonitors(std::vector<gfx::Rect>(monitors.begin() + 1, monitors.end()));
        covered_ = true;
      }
    }
  }
  // The hook goes in even when MainScreenSaver is off, and before the event, so it is in place
  // when the owner's handler runs.
  p_.Saver().HookWindowProc();
  hooked_ = true;
  Raise(OnMainSaverActive);
}

void TScreenSaver::StartPasswordSet() {
  Raise(OnBeforePasswordSet);
  if (PasswordSetting) {
    p_.Saver().HideWindowWithCaption(p_.App().Title());
    p_.Saver().MinimizeWindow();
    p_.App().SetHiddenWindowExStyle(kToolWindowTopmost);
    const std::intptr_t parent = HandleArgument(p_.Command().Arguments(), 0);
    p_.Saver().ChangePassword(static_cast<platform::WindowHandle>(parent));
  }
  Raise(OnPasswordSet);
  // The application ends only after the owner's OnPasswordSet handler has run.
  if (PasswordSetting) p_.App().Terminate();
}

void TScreenSaver::StartConfigBox() {
  Raise(OnBeforeConfigBoxActive);
  const char letter = Letter();
  if (ConfigurationBox) {
    if (ConfigurationBoxStyle == TConfigBoxStyle::cbsPanel) {
      p_.Saver().ShowConfigDialog();
      // Only an explicit 'C' disables the display properties; without an argument the letter is 0
      // and they are left alone. Destroy enables them again by the same test.
      if (letter == 'C') p_.Saver().SetDisplayPropertiesEnabled(false, true);
    } else {
      if (letter == 'C') p_.Saver().SetDisplayPropertiesEnabled(false, false);
      p_.App().MessageBox(ConfigurationBoxMessage, p_.App().Title(), platform::MessageIcon::Information);
      Raise(OnConfigBoxActive);
      if (letter == 'C') p_.Saver().SetDisplayPropertiesEnabled(true, true);
      p_.App().Terminate();
    }
  }
  Raise(OnConfigBoxActive);
}

bool TScreenSaver::VerifyPassword() {
  // Taken first, so the password check gets the window that was in front on entry.
  const platform::WindowHandle foreground = p_.Saver().ForegroundWindow();
  if (AutoMouseHide) p_.Saver().ShowCursor(true);
  if (Letter() != 'S') return true;
  // A key that cannot be opened or read asks for no password, as a missing
  // one does.
  std::unique_ptr<platform::RegistryKey> key;
  try {
    key = p_.Registry().OpenCurrentUser("Control Panel\\Desktop", false);
    if (!key || !key->ValueExists("ScreenSaveUsePassword")) return true;
  } catch (const platform::RegistryError&) {
    return true;
  }
  long long use_password = 0;
  try {
    use_password = key->ReadInteger("ScreenSaveUsePassword");
  } catch (const platform::RegistryError&) {
    // Windows itself stores this flag as a text ("1"); read it as a number.
    try {
      const std::string text = key->ReadString("ScreenSaveUsePassword");
      std::from_chars(text.data(), text.data() + text.size(), use_password);
    } catch (const platform::RegistryError&) {
      use_password = 1;  // unreadable: keep the password check rather than skip it
    }
  }
  if (use_password == 0) return true;
  // Where no password check is available the show may end as if the password were right; only a
  // refusal keeps it running.
  switch (p_.Saver().VerifyScreenSavePassword(foreground)) {
    case platform::PasswordCheck::Unavailable:
    case platform::PasswordCheck::Accepted:
      return true;
    case platform::PasswordCheck::Refused:
      break;
  }
  // The show goes on, so the cursor shown for the password check is hidden again.
  if (AutoMouseHide) p_.Saver().ShowCursor(false);
  return false;
}

void TScreenSaver::Destroy() {
  // The destructor calls this too, so after an explicit call the second run must do nothing.
  if (destroyed_) return;
  destroyed_ = true;
  if (hooked_) {
    p_.Saver().UnhookWindowProc();
    hooked_ = false;
  }
  if (covered_) {
    p_.Saver().CoverMonitors({});
    covered_ = false;
  }
  if (Letter() == 'C') p_.Saver().SetDisplayPropertiesEnabled(true, false);
  if (SystemKeysDisabled) p_.Saver().SetScreenSaverRunning(false);
  if (AutoMouseHide) p_.Saver().ShowCursor(true);
}

}  // namespace gs::shell
