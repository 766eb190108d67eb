#pragma once

#include "Tovi/Settings/SettingsPage.h"

#include <QVariantMap>

class QLabel;
class QPushButton;

namespace tovi {

class Updater;

// The About page: the application's icon, name, version and build, what it is, and the
// button that checks for a newer version, usable only while the updater has a controller.
class AboutPane : public SettingsPage {
  Q_OBJECT

 public:
  // `info`: the application's information values; `updater` must outlive the page.
  AboutPane(Updater& updater, const QVariantMap& info, QWidget* parent = nullptr);

  // The application's icon, none when the application has none.
  QLabel* icon() const { return icon_; }
  QLabel* name() const { return name_; }
  QLabel* version() const { return version_; }
  QPushButton* checkForUpdates() const { return checkForUpdates_; }

 private:
  QLabel* icon_ = nullptr;
  QLabel* name_;
  QLabel* version_;
  QPushButton* checkForUpdates_;
};

}  // namespace tovi
