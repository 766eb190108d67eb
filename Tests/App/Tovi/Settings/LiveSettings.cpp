/*
 * Finds the application's windows by title, reads their pictures and positions from the X server,
 * and steers them with xdotool. openSettings goes from the history window to the settings window
 * and returns once something is painted there. Each wait that runs out records a failure and gives
 * an empty string, which callers must check before using the window.
 */
#include "LiveSettings.h"

#include "Platform/DefaultsStore.h"
#include "Support/X11Helpers.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>

namespace tovi::test {

std::shared_ptr<DefaultsStore> suiteOf(const QString& home) {
  // The variable is set only around standard(), so that later stores in this process do not open
  // this home's suite.
  qputenv(DefaultsStore::directoryVariable,
          QFile::encodeName(home + QStringLiteral("/.config/org.pictavo.Pictavo")));
  std::shared_ptr<DefaultsStore> store = DefaultsStore::standard();
  qunsetenv(DefaultsStore::directoryVariable);
  return store;
}

QImage windowPicture(const QString& window) {
  return QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
}

QString windowTitled(const QString& title) {
  const QStringList found = windowsTitled(title);
  return found.size() == 1 ? found.front() : QString();
}

QPoint windowOrigin(const RawClient& client, const QString& window) {
  xcb_connection_t* c = client.connection();
  auto* reply = xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, xcb_window_t(window.toULong()), client.root(), 0, 0), nullptr);
  const QPoint at = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
  // The reply belongs to the caller; freeing null does nothing.
  std::free(reply);
  return at;
}

QString LiveSettingsTest::openSettings() {
  QString history;
  if (!waitUntil([&] { return !(history = windowTitled(QStringLiteral("History"))).isEmpty(); })) {
    ADD_FAILURE() << "the history window never opened";
    return {};
  }
  xdotool({"windowactivate", "--sync", history});
  xdotool({"key", "ctrl+comma"});
  QString settings;
  if (!waitUntil([&] { return !(settings = windowTitled(QStringLiteral("Pictavo Settings"))).isEmpty(); })) {
    ADD_FAILURE() << "the settings never opened";
    return {};
  }
  xdotool({"windowactivate", "--sync", settings});
  // A window of a single colour counts as not yet painted: some pixel has to differ from the
  // top-left one.
  if (!waitUntil([&] {
        const QImage shown = windowPicture(settings);
        return !shown.isNull() && !uniform(shown, shown.rect(), shown.pixel(0, 0));
      })) {
    ADD_FAILURE() << "the settings were never painted";
    return {};
  }
  return settings;
}

void LiveSettingsTest::TearDown() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished();
  }
  // 0 means that the test opened no window of its own.
  if (window_) client_.destroy(window_);
}

}  // namespace tovi::test
