// Smart names as a user meets them: the built application with smart names on, another
// program's window showing a large heading over body text, the area hot key and a drag
// over it. The file the capture was saved to is renamed after the heading.
#include "Platform/DefaultsStore.h"
#include "Support/PictavoProcess.h"
#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/Preferences.h"
#include "ToviKit/Hotkeys/KeyCombo.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace tovi {
namespace {

// Alt+Shift+F10: a combination no other test on the server holds.
constexpr KeyCombo areaKey{109, KeyCombo::option | KeyCombo::shift};

// The heading is set at 56 pixels and the body at 18, so size sets the heading apart from the
// lines under it. The body's baselines fall at 220, 256, 292 and 328, well inside the height of
// 420.
QPixmap report() {
  QPixmap picture(760, 420);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setPen(Qt::black);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(56);
  painter.setFont(font);
  painter.drawText(40, 100, QStringLiteral("Quarterly report"));
  font.setPixelSize(18);
  painter.setFont(font);
  const QStringList body = {QStringLiteral("Revenue grew in every region this quarter."),
                            QStringLiteral("Costs stayed flat while hiring slowed down."),
                            QStringLiteral("The board meets again in the spring."),
                            QStringLiteral("Questions go to the finance team.")};
  for (int i = 0; i < body.size(); ++i) painter.drawText(40, 220 + 36 * i, body[i]);
  return picture;
}

TEST(SmartTitleEndToEnd, AnAreaCaptureOfAReportIsRenamedAfterItsHeading) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString runtime = home.filePath(QStringLiteral("runtime"));
  const QString shots = home.filePath(QStringLiteral("shots"));
  ASSERT_TRUE(QDir().mkpath(runtime));
  ASSERT_TRUE(QDir().mkpath(shots));
  // The XDG runtime directory must be accessible to its owner alone.
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  {
    // The variable points the standard store at the folder the application will read under its
    // config directory. It is unset once the store is open, so that neither the started process
    // nor a later test inherits it.
    qputenv(DefaultsStore::directoryVariable,
            QFile::encodeName(home.filePath(QStringLiteral("config/org.pictavo.Pictavo"))));
    Preferences prefs(DefaultsStore::standard());
    qunsetenv(DefaultsStore::directoryVariable);
    prefs.setOnboardingDone(true);
    prefs.defaults().set(QStringLiteral("lastSeenVersion"), QStringLiteral("1.0"));
    prefs.setSaveFolderChosen(shots);
    prefs.setPlaySound(false);
    prefs.setSmartNames(true);
    // Must stay the same combination that openOverlay types below: F10 with Alt and Shift.
    prefs.setCombo(areaKey, HotkeyAction::captureArea);
  }

  QLabel window;
  // Kept on top so that other windows do not cover the text in the capture.
  window.setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
  window.setPixmap(report());
  window.setGeometry(120, 120, 760, 420);
  window.show();
  // The native window handle can still be null at first, and an unexposed window has nothing on
  // screen to capture.
  ASSERT_TRUE(test::waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));

  QProcess pictavo;
  test::startPictavo(pictavo, home.filePath(QStringLiteral("config")), runtime,
                     {QStringLiteral("--launched-at-login")},
                     {QStringLiteral("HOME=") + home.path(),
                      QStringLiteral("XDG_DATA_HOME=") + home.filePath(QStringLiteral(".local/share"))});
  ASSERT_TRUE(pictavo.waitForStarted());
  const test::RawClient client;
  ASSERT_TRUE(client.openOverlay(pictavo.processId(), XK_F10, {XK_Alt_L, XK_Shift_L}))
      << "the overlay never opened";
  // Leaves a margin of 20 pixels on each side. The text starts at x 40 and its last baseline is at
  // 328, so heading and body both lie within the drag.
  test::drag(window.mapToGlobal(QPoint(20, 20)), window.mapToGlobal(QPoint(740, 400)));

  // Declared outside the wait so that a failure can print the last listing.
  QStringList saved;
  const bool renamed = test::waitUntil([&] {
    saved = QDir(shots).entryList(QDir::Files);
    // Exactly one file means the capture was renamed, not copied beside the first. The space after
    // the heading requires that more follows it in the name.
    return saved.size() == 1 && saved.front().startsWith(QStringLiteral("Quarterly report "));
  });
  // Ended before the result is checked and before the temporary home is removed, so the
  // application no longer writes there.
  pictavo.kill();
  pictavo.waitForFinished();
  EXPECT_TRUE(renamed) << saved.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
}  // namespace tovi
