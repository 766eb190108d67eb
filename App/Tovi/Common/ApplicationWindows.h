#pragma once

#include <QString>

namespace tovi {

// The application's own windows, as its menus open them, and its end: the application has
// one, the main menu and the menu bar item are handed it. Main thread only.
//
//   windows.showSettings();
//   windows.quit();
class ApplicationWindows {
 public:
  virtual ~ApplicationWindows() = default;

  // The settings window on the page last shown.
  virtual void showSettings() = 0;
  // The settings window on its About page.
  virtual void showAbout() = 0;
  virtual void showWhatsNew() = 0;
  // The history window searching for `query`, or the open one brought forward.
  virtual void showHistory(const QString& query) = 0;
  // Ends the application through its normal quit (Quit::request).
  virtual void quit() = 0;
};

}  // namespace tovi
