#pragma once

#include "Support/RawWindows.h"

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace tovi {
class DefaultsStore;
}

namespace tovi::test {

// What the settings' end-to-end runs read of the built application on the X server.

// The application's standard suite of the user whose home is `home`, read as it is now.
std::shared_ptr<DefaultsStore> suiteOf(const QString& home);
// What a window shows now.
QImage windowPicture(const QString& window);
// The one window titled `title`; empty while there is none (or more than one).
QString windowTitled(const QString& title);
// The top-left corner of a window's contents on the screen (root pixels).
QPoint windowOrigin(const RawClient& client, const QString& window);

// A run of the application beside a window of another client; both end with the test.
class LiveSettingsTest : public ::testing::Test {
 protected:
  void TearDown() override;

  // With the application started into its history window: opens the settings with
  // Ctrl+, and waits for them to be painted. Their window; empty (and a failure) when they
  // never showed.
  QString openSettings();

  QProcess process_;
  RawClient client_;
  xcb_window_t window_ = 0;
};

}  // namespace tovi::test
