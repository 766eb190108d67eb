#pragma once

#include "Tovi/Settings/SettingsPage.h"

#include <QString>

#include <functional>

class QAbstractButton;
class QComboBox;
class QMessageBox;

namespace tovi {

class ApplicationWindows;
class Preferences;

// The History page: how long captures stay in the history, and three actions on it: open
// its window, show its folder, delete everything after a confirmation. Every change of the
// retention seen while the page exists applies it at once.
class HistoryPane : public SettingsPage {
  Q_OBJECT

 public:
  struct Services {
    // Applies the retention setting to the history now.
    std::function<void()> purge;
    // The folder the history keeps its files in.
    std::function<QString()> folder;
    // Shows a folder in the file manager.
    std::function<void(const QString& folder)> reveal;
    // Starts deleting every capture of the history, without waiting; nothing without a store.
    std::function<void()> deleteAll;
  };

  // The retention choices, in menu order, with the days stored.
  struct Retention {
    const char* title;
    qint64 days;
  };
  static constexpr Retention retentions[] = {{QT_TR_NOOP("A week"), 7},    {QT_TR_NOOP("A month"), 30},
                                             {QT_TR_NOOP("3 months"), 90}, {QT_TR_NOOP("A year"), 365},
                                             {QT_TR_NOOP("Forever"), 0},   {QT_TR_NOOP("Off"), -1}};

  // "Open History" opens the history window through `windows`. `prefs` and `windows` must
  // outlive the page.
  HistoryPane(Preferences& prefs, Services services, ApplicationWindows& windows, QWidget* parent = nullptr);

  QComboBox* keepPicker() const { return keep_; }
  QAbstractButton* openButton() const { return open_; }
  QAbstractButton* revealButton() const { return reveal_; }
  QAbstractButton* clearButton() const { return clear_; }
  // The open delete-everything question, null when none is open.
  QMessageBox* confirmation() const { return confirmation_; }

 private:
  void confirmClear();
  void refresh();

  Preferences& prefs_;
  Services services_;
  ApplicationWindows& windows_;
  QComboBox* keep_;
  QAbstractButton* open_ = nullptr;
  QAbstractButton* reveal_ = nullptr;
  QAbstractButton* clear_ = nullptr;
  QMessageBox* confirmation_ = nullptr;
};

}  // namespace tovi
