#pragma once

#include "Tovi/Settings/SettingsTab.h"

#include <QObject>

namespace tovi {

// Which page the settings window shows. Outlives the window, so a reopened window comes
// back on the page last shown.
class SettingsModel : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  SettingsTab tab() const { return tab_; }
  // Setting the page already shown announces nothing.
  void setTab(SettingsTab tab);

 signals:
  void tabChanged(tovi::SettingsTab tab);

 private:
  SettingsTab tab_ = SettingsTab::general;
};

}  // namespace tovi
