#pragma once

#include "Tovi/Settings/SettingsTab.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QListWidget;
class QMessageBox;
class QVBoxLayout;

namespace tovi {

class Preferences;
class SettingsModel;
class StandardKeys;

// The settings window's content: the sidebar of pages with "Reset to Defaults…" under it,
// and the page of the model's tab beside it, built afresh each time the page is shown.
// The sidebar always has one page selected.
class SettingsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int sidebarWidth = 210;
  static constexpr QSize minimumSize{760, 520};
  static constexpr int detailMinimumWidth = 520;

  struct Services {
    Preferences* preferences = nullptr;
    // A new page for a tab, which the view then owns.
    std::function<QWidget*(SettingsTab)> page;
    // Taken over again by the reset.
    StandardKeys* standardKeys = nullptr;
  };

  SettingsView(SettingsModel& model, Services services, QWidget* parent = nullptr);

  QListWidget* sidebar() const { return sidebar_; }
  QAbstractButton* resetButton() const { return resetButton_; }
  // The page shown.
  QWidget* page() const { return page_; }
  // The reset's confirmation while it is open, else none.
  QMessageBox* resetConfirmation() const;

  // Every setting back to its default (the file counter, the onboarding flag and the
  // history's retention stay), and the standard screenshot keys taken over.
  void reset();

 private:
  QWidget* makeSidebar();
  void showPage(SettingsTab tab);
  void selectionChanged();
  void confirmReset();

  SettingsModel& model_;
  Services services_;
  QListWidget* sidebar_ = nullptr;
  QAbstractButton* resetButton_ = nullptr;
  QVBoxLayout* detail_ = nullptr;
  QWidget* page_ = nullptr;
  QPointer<QMessageBox> confirmation_;
};

}  // namespace tovi
