// The "--check-system-keys" self-check of the built application on the shared X server,
// with its configuration in a temporary folder: the four report lines, the scratch suite
// gone afterwards, a combination another program holds, and the recovery of a check that
// was cut short.
#include "Platform/DefaultsStore.h"
#include "Platform/X11Hotkeys.h"
#include "Support/PictavoProcess.h"
#include "Support/X11Helpers.h"
#include "ToviKit/Hotkeys/SystemScreenshotShortcuts.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tovi {
namespace {

namespace S = SystemScreenshotShortcuts;
using Dictionary = PlistValue::Dictionary;

const QString hotkeysKey = QStringLiteral("AppleSymbolicHotKeys");
const QString off = QStringLiteral("Optional(false)");
const QString on = QStringLiteral("Optional(true)");

QString list(const QStringList& items) {
  return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

class CheckSystemKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config_.isValid());
    // This process reads and prepares the suites the application uses.
    qputenv(DefaultsStore::directoryVariable, QFile::encodeName(suiteFolder()));
  }
  void TearDown() override { qunsetenv(DefaultsStore::directoryVariable); }

  QString suiteFolder() const { return config_.filePath(QStringLiteral("org.pictavo.Pictavo")); }
  QString scratchFile() const {
    return suiteFolder() + QStringLiteral("/org.pictavo.Pictavo.systemkeys-check.plist");
  }
  static std::shared_ptr<DefaultsStore> domain() {
    return DefaultsStore::suite(QStringLiteral("com.apple.symbolichotkeys"));
  }

  // Runs the check; its report's lines.
  QStringList runCheck() {
    const QString report = config_.filePath(QStringLiteral("report.txt"));
    QProcess process;
    test::startPictavo(process, config_.path(), QString(), {QStringLiteral("--check-system-keys"), report});
    EXPECT_TRUE(process.waitForFinished(test::eventBound));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    QFile file(report);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Every line ends with a line feed, the last too.
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n'))) << text.toStdString();
    return text.chopped(text.endsWith(QLatin1Char('\n')) ? 1 : 0).split(QLatin1Char('\n'));
  }

 private:
  QTemporaryDir config_;
};

TEST_F(CheckSystemKeys, TakesTheShortcutsOverAndGivesThemBack) {
  const QStringList lines = runCheck();
  const QString allOff = list(QStringList(6, off));
  EXPECT_EQ(lines,
            (QStringList{
                QStringLiteral("before: entries [false, false, false, false, false, false] live ") + allOff,
                QStringLiteral("take over: true; prefs off true; live ") + allOff,
                QStringLiteral("Ctrl+Shift+4 registered for Pictavo: true"),
                QStringLiteral("restore: true; prefs as before: true; live ") + allOff +
                    QStringLiteral("; live as before: true"),
            }));
  EXPECT_FALSE(QFile::exists(scratchFile()));
  // The stand-in settings are back to holding none of the six.
  const std::optional<Dictionary> hotkeys = domain()->get<Dictionary>(hotkeysKey);
  ASSERT_TRUE(hotkeys);
  EXPECT_TRUE(hotkeys->empty());
}

TEST_F(CheckSystemKeys, ACombinationAnotherProgramHoldsStaysInForce) {
  const std::unique_ptr<X11Hotkeys> other = X11Hotkeys::connect();
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->grab(KeyCombo::systemArea, 1));

  const QString live = list({off, off, on, off, off, off});
  EXPECT_EQ(runCheck(),
            (QStringList{
                QStringLiteral("before: entries [false, false, false, false, false, false] live ") + live,
                QStringLiteral("take over: false; prefs off true; live ") + live,
                QStringLiteral("Ctrl+Shift+4 registered for Pictavo: false"),
                QStringLiteral("restore: true; prefs as before: true; live ") + live +
                    QStringLiteral("; live as before: true"),
            }));
  EXPECT_FALSE(QFile::exists(scratchFile()));
}

TEST_F(CheckSystemKeys, ACheckCutShortIsPutRightBeforeTheNextOne) {
  // The user's settings before the interrupted check: 30 bound to another key, on.
  const Dictionary original{
      {QStringLiteral("30"),
       Dictionary{{QStringLiteral("enabled"), true},
                  {QStringLiteral("value"),
                   Dictionary{{QStringLiteral("parameters"), PlistValue::Array{52, 21, 0x40000}},
                              {QStringLiteral("type"), QStringLiteral("standard")}}}}},
      {QStringLiteral("60"), Dictionary{{QStringLiteral("enabled"), true}}}};
  // What it left: the shortcuts off and their backup in its scratch suite.
  ASSERT_TRUE(domain()->set(hotkeysKey, S::disabled(original)));
  const std::optional<QByteArray> backup = S::encode(S::backup(original));
  ASSERT_TRUE(backup);
  ASSERT_TRUE(DefaultsStore::suite(QStringLiteral("org.pictavo.Pictavo.systemkeys-check"))
                  ->set(QStringLiteral("systemScreenshotShortcutsBackup"), *backup));

  const QStringList lines = runCheck();
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(
      lines[0].startsWith(QStringLiteral("before: entries [false, false, true, false, false, false] live ")))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("restore: true; prefs as before: true; ")))
      << lines[3].toStdString();
  EXPECT_EQ(domain()->get<Dictionary>(hotkeysKey), original);
  EXPECT_FALSE(QFile::exists(scratchFile()));
}

}  // namespace
}  // namespace tovi
