#pragma once
// How the player appears in each of its run modes. One object, chosen once
// from the command line in main(), owns everything that differs between
// the modes, so that no other code asks which mode it is in:
//
//   FullScreenShow  the primary screen, the others covered black, the
//                   keyboard grabbed; input ends the show
//   WindowedShow    an ordinary window the user may resize; input ends it
//   HostedShow      inside a window another program lent (xscreensaver's,
//                   --window-id), following its size; the host owns input
//                   and ends the run by taking the window away
//   RootShow        the whole screen above every window, for a host that
//                   runs root-window modules; the host owns input
//                   (the preview picture is shown there the same way)
//   Dialog          the settings dialog
//
// What each owns: the main window's geometry and parent, the keyboard grab,
// the covers of the other screens, whether the core's input watch sees
// input, whether a message box can be answered, how the window follows a
// resize, and whether the end of the run is the host's or the user's.
#include <QObject>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/geometry.h"
#include "qt/options.h"

class QWidget;

namespace gs::qt {

class ForeignWindow;

// What a presentation reports back to the platform.
struct PresentationEvents {
  // The host ended the run (its window went away).
  std::function<void()> host_ended;
  // The window the run was to use does not exist: the run cannot start.
  std::function<void()> unavailable;
};

class Presentation {
 public:
  virtual ~Presentation();

  // Sets the main window up for the show or the preview. The flags are the
  // core host's full-screen steps; modes that do not fill the screen pass
  // them by.
  virtual void Prepare(QWidget& window, bool maximize, bool borderless, bool on_top) = 0;
  // Called after the window was shown, and before it is hidden.
  virtual void Shown(QWidget& window);
  virtual void Hiding(QWidget& window);

  // Puts black covers over `areas` (replacing those there were) where the
  // mode owns the other screens; the window's title and cursor go to them.
  virtual void CoverScreens(const std::vector<gfx::Rect>& areas, const QWidget& window, bool cursor_hidden);
  std::vector<std::unique_ptr<QWidget>>& Covers() { return covers_; }
  // Hides the covers and lets them go once the event being handled, which
  // may be one of theirs, is done.
  void RemoveCovers();

  // Whether input on the player's windows reaches the core's input watch:
  // not where a host owns input (it locks the screen, it ends the module).
  virtual bool WatchesInput() const { return true; }
  // Whether somebody could answer a message box; elsewhere the line on
  // standard error is all.
  virtual bool AsksTheUser() const { return true; }
  // Whether the user may resize the window, which then recomposes the show.
  virtual bool Resizable() const { return false; }

  void SetEvents(PresentationEvents events) { events_ = std::move(events); }

 protected:
  PresentationEvents events_;

 private:
  std::vector<std::unique_ptr<QWidget>> covers_;
  std::vector<std::unique_ptr<QWidget>> retired_covers_;
  // Ends with the presentation, and with it what was queued for later.
  QObject lifetime_;
};

std::unique_ptr<Presentation> MakePresentation(const Options& options);

class FullScreenShow final : public Presentation {
 public:
  void Prepare(QWidget& window, bool maximize, bool borderless, bool on_top) override;
  void Shown(QWidget& window) override;
  void CoverScreens(const std::vector<gfx::Rect>& areas, const QWidget& window, bool cursor_hidden) override;
};

class WindowedShow final : public Presentation {
 public:
  void Prepare(QWidget& window, bool maximize, bool borderless, bool on_top) override;
  void Shown(QWidget& window) override;
  bool Resizable() const override { return true; }
};

class RootShow final : public Presentation {
 public:
  void Prepare(QWidget& window, bool maximize, bool borderless, bool on_top) override;
  bool WatchesInput() const override { return false; }
  bool AsksTheUser() const override { return false; }
};

// Inside a window another program made. Its size and its end come from X.
class HostedShow final : public Presentation {
 public:
  explicit HostedShow(std::uintptr_t window);
  ~HostedShow() override;
  void Prepare(QWidget& window, bool maximize, bool borderless, bool on_top) override;
  bool WatchesInput() const override { return false; }
  bool AsksTheUser() const override { return false; }

 private:
  std::uintptr_t id_;
  std::unique_ptr<ForeignWindow> foreign_;
};

class Dialog final : public Presentation {
 public:
  // The core shows the settings panel instead (ShowConfigDialog).
  void Prepare(QWidget&, bool, bool, bool) override {}
  void Shown(QWidget& window) override;
};

}  // namespace gs::qt
